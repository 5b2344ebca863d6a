#pragma once

#include <QJsonValue>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace Ui {
class AcountSet_CompanyView;
}

// The company's own record with its licence and qualification photos and
// the state of the platform's verification; its edit button opens
// EditManagerMessageWidget.
class AcountSet_CompanyView : public QWidget
{
    Q_OBJECT
public:
    explicit AcountSet_CompanyView(QWidget *parent = nullptr);
    ~AcountSet_CompanyView() override;

    QVariantMap companyData() const { return m_companyData; }
    int verificationState() const { return m_state; }
    // Shown texts, for the owner and the tests.
    QString captionText(const QString &key) const;
    QString stateTagText() const;
    QString stateTagStyle() const;
    bool isReasonShown() const;
    QString reasonText() const;
    QStringList licencePhotos() const { return m_licence; }
    QStringList qualificationPhotos() const { return m_qualification; }

    // Tag text and style of a verification state (0 to 3).
    static QString stateText(int state);
    static QString stateStyle(int state);
    // A record value as shown: whole numbers without a decimal part.
    static QString valueText(const QVariant &value);
    // Photo addresses of a record value: a ","-joined text or a JSON array.
    static QStringList photoList(const QVariant &value);
    // The web addresses among photos; refused counts the others (local
    // paths and the like, which are never opened).
    static QStringList webPhotos(const QStringList &photos, int *refused = nullptr);
    // The web photos of the licence and qualification values, and how many
    // other entries were refused.
    struct PhotoLists
    {
        QStringList web[2];
        int refused[2] = {0, 0};
    };
    static PhotoLists readPhotoLists(const QVariant &licence, const QVariant &qualification);
    // Hands the lists to done: at once for short values, from a worker
    // thread (queued to context) for long ones.
    static void readPhotoListsThen(QObject *context, const QVariant &licence, const QVariant &qualification,
                                   const std::function<void(const PhotoLists &)> &done);
    // A strip shows at most this many thumbnails and counts the rest.
    static constexpr int kMaxShownPhotos = 50;
    static constexpr int kPhotosPerRow = 4;
    // Photo values longer than this are read on a worker thread.
    static constexpr int kSyncPhotoText = 64 * 1024;
    // Caption values are cut to this length (the whole value in the tool tip).
    static constexpr int kCaptionLength = 300;
    // The error state's message; empty while none is shown.
    QString loadErrorText() const;

public slots:
    void download_companyData();
    void deal_companyData(QJsonValue resultValue);
    void deal_EditWidget();
    void downloadCompanyHeyan();
    void dealCompanyHeyanData(QJsonValue value);
    void showPhotos();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLoadError(const QString &message);
    void fillStrip(QHBoxLayout *layout, const QStringList &photos, int refused);
    void openViewer(const QStringList &photos, int index);

    Ui::AcountSet_CompanyView *ui;
    QVariantMap m_companyData;
    QStringList m_licence;
    QStringList m_qualification;
    int m_state = -1;
    int m_loadSerial = 0;
    int m_refused[2] = {0, 0};
};
