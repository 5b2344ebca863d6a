#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

// Uploads the photos of a list that are still local files, all at once,
// and reports the list with the server addresses when the last one ends.
class PhotosUploadObject : public QObject
{
    Q_OBJECT
public:
    struct PhotosModel
    {
        int type = 0;       // owner's category (e.g. licence or qualification strip)
        QString title;      // caption shown with the photo
        QString path;       // local file path or web address
        QString url;        // server address after an upload
        bool isMain = false;    // owner's cover/first photo
        bool isNew = false;     // chosen in this session
        bool isDeleted = false; // marked for removal by the owner

        // Where the photo lives on the server: the upload's address, or
        // the location itself when it already was a web address.
        QString address() const { return url.isEmpty() && isWebAddress(path) ? path : url; }
    };

    explicit PhotosUploadObject(QObject *parent = nullptr);

    // Uploads every local photo of list to url (the "app/upphoto" string),
    // with the form fields given (e.g. {"type": "11"}).
    void upload(const QList<PhotosModel> &list, const QString &url, const QVariantMap &fields = QVariantMap());

    QList<PhotosModel> photos() const { return m_list; }
    int finishedCount() const { return m_finished; }
    int startedCount() const { return m_started; }

    // Empty, or holding one of the platform's image hosts or a scheme.
    static bool isWebAddress(const QString &location);
    static QStringList imageHosts();

signals:
    void photosUpFinish(QList<PhotosUploadObject::PhotosModel> list);
    void singlePhotoUpFinish(PhotosUploadObject::PhotosModel photo);

private:
    void oneFinished();
    void reportAll();

    QList<PhotosModel> m_list;
    int m_finished = 0;
    int m_started = 0;
    bool m_reported = false;
};

Q_DECLARE_METATYPE(PhotosUploadObject::PhotosModel)
Q_DECLARE_METATYPE(QList<PhotosUploadObject::PhotosModel>)
