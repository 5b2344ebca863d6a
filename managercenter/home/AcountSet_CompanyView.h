#pragma once

#include <QJsonValue>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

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

public slots:
    void download_companyData();
    void deal_companyData(QJsonValue resultValue);
    void deal_EditWidget();
    void downloadCompanyHeyan();
    void dealCompanyHeyanData(QJsonValue value);
    void showPhotos();

private:
    void fillStrip(QHBoxLayout *layout, const QStringList &photos);
    void openViewer(const QStringList &photos, int index);

    Ui::AcountSet_CompanyView *ui;
    QVariantMap m_companyData;
    QStringList m_licence;
    QStringList m_qualification;
    int m_state = -1;
};
