#pragma once

#include "PhotosUploadObject.h"

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

class QHBoxLayout;
class QProgressIndicator;

namespace Ui {
class EditManagerMessageWidget;
}

// Edits the company record with its licence and qualification photos and
// submits it, which also asks the platform to verify the qualification.
class EditManagerMessageWidget : public QWidget
{
    Q_OBJECT
public:
    // Photo strips.
    enum PhotoType { LicencePhotos = 0, QualificationPhotos = 1 };

    explicit EditManagerMessageWidget(QWidget *parent = nullptr);
    ~EditManagerMessageWidget() override;

    QList<PhotosUploadObject::PhotosModel> photos(int type) const;
    // Compresses a picture file on a worker and adds it to a strip (what
    // choosePhoto does once the user picked a file).
    void addPhotoFile(const QString &path, int type);
    void removePhoto(int type, int index);
    bool isSubmitting() const { return m_submitting; }

    static QString capitalPattern();
    // Record values longer than these are cut when filled in.
    static constexpr int kLineLength = 200;
    static constexpr int kTextLength = 2000;
    static constexpr int kPhotosPerRow = 4;
    // The error state's message (empty while none is shown) and the note
    // about cut values or ignored photo addresses of the last load.
    QString loadErrorText() const;
    QString loadNote() const { return m_loadNote; }

signals:
    void editSuccess();

public slots:
    void downloadDetailData();
    void dealDataJson(QJsonValue value);
    void choosePhoto(int type);
    void compressionResult(QString path, QVariant v);
    void loadPhotos(int type);
    void deal_sureButtonClick();
    void dealUrlData(QList<PhotosUploadObject::PhotosModel> list, QVariantMap map);

private:
    QHBoxLayout *stripLayout(int type) const;
    void endSubmit();
    void showLoadError(const QString &message);

    Ui::EditManagerMessageWidget *ui;
    QList<PhotosUploadObject::PhotosModel> m_photos[2];
    QPointer<QProgressIndicator> m_compressOverlay;
    QPointer<QProgressIndicator> m_submitOverlay;
    int m_compressing = 0;
    bool m_submitting = false;
    bool m_loaded = false;
    bool m_photosPending = false;
    bool m_uploadFailReported = false;
    int m_loadSerial = 0;
    QString m_loadNote;
};
