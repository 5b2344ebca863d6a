#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariant>

class QImage;
class QNetworkAccessManager;
class QNetworkReply;

// Shows a picture from a URL or a local path. Downloads go to the user's
// cache folder "/cache/img"; pictures larger than the compression threshold
// are shrunk for display into "/cache/temporary" on a worker thread.
class ImageShowLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ImageShowLabel(QWidget *parent = nullptr);

    // Image data above this many bytes is shown from a compressed copy
    // (0: never compress). The home page uses 307200.
    void setCompressionThreshold(qint64 bytes) { m_threshold = bytes; }
    qint64 compressionThreshold() const { return m_threshold; }
    // 0: the picture fills the label; 1: it keeps its aspect ratio inside
    // the label; 2: shown at its own size.
    void setMode(int mode);
    int mode() const { return m_mode; }

    // Loads from a web address (a missing scheme becomes "http://").
    void loadUrl(const QString &url);
    // Loads a local file.
    void loadLocal(const QString &path);
    // Either of the two, decided by the text.
    void loadPicture(const QString &location);
    // Back to the default picture.
    void showDefault();

    QString url() const { return m_url; }
    // File the shown picture came from (empty for the default picture).
    QString imagePath() const { return m_imagePath; }
    QPixmap picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }

    static QString imageCacheFolder();
    static QString temporaryFolder();
    // Cache file name for a URL: never leaves the cache folder.
    static QString cacheFileName(const QString &url);

signals:
    void startLoad();
    void photoLoadFinish();
    void backImgSize(QSize size);
    void downloadPicSuccess(QString path);
    void downloadPicFinish();
    void clickLabel();
    void leftClick();
    void doubleClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void dealpicdownload(QNetworkReply *reply);
    void dealPhotosCompression(QString path);
    void dealDownloadPhotosCompression(QString path, QVariant value);

private:
    void showFile(const QString &path);
    // path is empty for a picture shown without a file behind it.
    void showImage(const QImage &image, const QString &path);
    void compressThenShow(const QString &path);
    void updatePixmap();

    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QString m_url;
    QString m_imagePath;
    QPixmap m_picture;
    qint64 m_threshold = 0;
    int m_mode = 1;
    int m_loadSerial = 0;
};
