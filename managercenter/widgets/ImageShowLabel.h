#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariant>

class QImage;
class QUrl;
class QNetworkAccessManager;
class QNetworkReply;

// Shows a picture from a URL or a local path. Downloads go to the user's
// cache folder "/cache/img"; pictures larger than the compression threshold
// are shrunk for display into "/cache/temporary" on a worker thread.
//
// All labels of a thread share one network manager (a manager per label is
// a network thread per label). Downloads carry the session headers and
// cookie, but only to the platform's own servers.
class ImageShowLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ImageShowLabel(QWidget *parent = nullptr);
    ~ImageShowLabel() override;

    // Image data above this many bytes is shown from a compressed copy
    // (0: never compress). The home page uses 307200.
    void setCompressionThreshold(qint64 bytes) { m_threshold = bytes; }
    qint64 compressionThreshold() const { return m_threshold; }
    // 0: the picture fills the label; 1: it keeps its aspect ratio inside
    // the label; 2: shown at its own size.
    void setMode(int mode);
    int mode() const { return m_mode; }

    // Loads from a web address (a missing scheme becomes "http://"). A local
    // path or another scheme is refused: the default picture stays and no
    // file is opened.
    void loadUrl(const QString &url);
    // Loads a local file (only for files this client chose or wrote).
    void loadLocal(const QString &path);
    // A web address goes to loadUrl; anything else is loaded as a local
    // file. Never pass a location from the server here.
    void loadPicture(const QString &location);
    // Lazy labels start a download only once they are first shown.
    void setLazy(bool lazy) { m_lazy = lazy; }
    bool isLazy() const { return m_lazy; }
    // A download is waiting for the label to be shown.
    bool isLoadPending() const { return !m_pendingUrl.isEmpty(); }

    // http(s), or a platform image host without a scheme.
    static bool isWebLocation(const QString &location);
    // The shared manager of the calling thread.
    static QNetworkAccessManager *sharedManager();
    // Whether the host of url is one of the platform's servers (the host's
    // base URLs), so the session may go with the request.
    static bool isPlatformHost(const QUrl &url);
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
    void showEvent(QShowEvent *event) override;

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
    // By value: the pending address it is often given is cleared here.
    void startDownload(QString url);
    void abortDownload();

    QPointer<QNetworkReply> m_reply;
    QString m_pendingUrl;
    bool m_lazy = false;
    QString m_url;
    QString m_imagePath;
    QPixmap m_picture;
    qint64 m_threshold = 0;
    int m_mode = 1;
    int m_loadSerial = 0;
};
