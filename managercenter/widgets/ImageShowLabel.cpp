/*
 * Turns a location into a shown picture. loadUrl normalizes a web address and reuses a cached file
 * under the cache folder; if there is none, it sends a GET on the thread's shared manager right
 * away, or once a lazy label is first shown. dealpicdownload keeps the reply only if its bytes can
 * be read as an image, writes them atomically to the cache and hands the file on. compressThenShow
 * shows the file directly, or runs a PhotoCompression job on a new thread when the file exceeds
 * the threshold, reusing an up-to-date copy when one exists. m_loadSerial is bumped by every load
 * and stamped on replies and compression jobs, so results of a superseded load are dropped.
 */
#include "ImageShowLabel.h"

#include "DataCenter.h"
#include "HostSettings.h"
#include "NetRequestObjecet.h"
#include "PhotoCompression.h"
#include "PhotosUploadObject.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QThreadStorage>
#include <QUrl>

namespace {
QString userCacheRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

// Every header name and value copied from DataCenter into a request is checked with this first.
bool hasLineBreak(const QByteArray &v)
{
    return v.contains('\r') || v.contains('\n');
}

// The session the request object sends with every call.
void addSession(QNetworkRequest &req)
{
    // Each entry of DataCenter::HttpHeadMap becomes a raw header with its value taken through
    // QVariant::toString; an empty name is skipped as well.
    for (auto it = DataCenter::HttpHeadMap.cbegin(); it != DataCenter::HttpHeadMap.cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const QByteArray value = it.value().toString().toUtf8();
        if (name.isEmpty() || hasLineBreak(name) || hasLineBreak(value))
            continue; // would add a header of its own on the wire
        req.setRawHeader(name, value);
    }
    const QVariant &cookie = DataCenter::CookieVar;
    // The cookie may be stored as a cookie list, a single cookie or plain text. The first two go
    // through Qt's cookie header, a single cookie wrapped in a one-element list, while text is
    // sent as a raw Cookie header. An invalid or empty variant adds no cookie.
    if (cookie.userType() == qMetaTypeId<QList<QNetworkCookie>>()) {
        req.setHeader(QNetworkRequest::CookieHeader, cookie);
    } else if (cookie.userType() == qMetaTypeId<QNetworkCookie>()) {
        req.setHeader(QNetworkRequest::CookieHeader,
                      QVariant::fromValue(QList<QNetworkCookie>{cookie.value<QNetworkCookie>()}));
    } else if (cookie.isValid() && !cookie.toString().isEmpty() && !hasLineBreak(cookie.toString().toUtf8())) {
        req.setRawHeader("Cookie", cookie.toString().toUtf8());
    }
}
} // namespace

ImageShowLabel::ImageShowLabel(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(1, 1);
    showDefault();
}

ImageShowLabel::~ImageShowLabel()
{
    abortDownload();
}

QNetworkAccessManager *ImageShowLabel::sharedManager()
{
    // One per thread: a manager may only be used on its own thread. It
    // lives until the thread's storage goes.
    static QThreadStorage<QNetworkAccessManager *> managers;
    // The first call on each thread creates that thread's manager and passes it to
    // NetRequestObjecet::acceptAllowedTlsErrors before storing it.
    if (!managers.hasLocalData()) {
        auto *manager = new QNetworkAccessManager;
        NetRequestObjecet::acceptAllowedTlsErrors(manager);
        managers.setLocalData(manager);
    }
    return managers.localData();
}

bool ImageShowLabel::isWebLocation(const QString &location)
{
    // Called for every photo of a record, so no copies here.
    const QStringView l = QStringView(location).trimmed();
    if (l.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        l.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return true;
    // The host list is read once, at the first call, and kept for the rest of the process.
    static const QStringList hosts = PhotosUploadObject::imageHosts();
    for (const QString &host : hosts) {
        // A location without a scheme counts only if a host is followed directly by a slash: with
        // host "img.example", "img.example/a.png" matches, but "img.example2/a.png" and the bare
        // "img.example" do not.
        if (l.startsWith(host) && l.size() > host.size() && l.at(host.size()) == QLatin1Char('/'))
            return true;
    }
    return false;
}

bool ImageShowLabel::isPlatformHost(const QUrl &url)
{
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    for (const QString &base : {HostSettings::AppServerBase, HostSettings::SoftServerBase, HostSettings::ApiServerBase,
                                HostSettings::HelpServerBase, HostSettings::CommunityServerBase}) {
        const QUrl b(base);
        if (!base.isEmpty() && b.host().toLower() == host && b.port(-1) == url.port(-1))
            return true;
    }
    return false;
}

QString ImageShowLabel::imageCacheFolder()
{
    return userCacheRoot() + QStringLiteral("/cache/img");
}

QString ImageShowLabel::temporaryFolder()
{
    return userCacheRoot() + QStringLiteral("/cache/temporary");
}

QString ImageShowLabel::cacheFileName(const QString &url)
{
    // The name is a digest of the address plus a short alphanumeric
    // extension: nothing of the URL's path can climb out of the folder.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex());
    const QString segment = QUrl(url).path().section(QLatin1Char('/'), -1);
    const QString suffix = QFileInfo(segment).suffix().toLower();
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,5}$"));
    if (plain.match(suffix).hasMatch())
        return digest + QLatin1Char('.') + suffix;
    return digest;
}

void ImageShowLabel::setMode(int mode)
{
    m_mode = mode;
    updatePixmap();
}

void ImageShowLabel::showDefault()
{
    m_imagePath.clear();
    // Clearing m_imagePath keeps imagePath() empty while the default picture shows.
    m_picture = QPixmap(QStringLiteral(":/res/moren.png"));
    updatePixmap();
}

void ImageShowLabel::loadPicture(const QString &location)
{
    if (isWebLocation(location))
        loadUrl(location);
    else
        loadLocal(location);
}

void ImageShowLabel::abortDownload()
{
    m_pendingUrl.clear();
    // disconnect(this) removes the finished lambda set in startDownload, so a finished() emitted
    // by abort() never reaches dealpicdownload. m_reply is nulled first so nothing later touches
    // the dying reply.
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void ImageShowLabel::loadUrl(const QString &address)
{
    // Bumping the serial first makes every earlier reply and compression job stale, including a
    // compression that abortDownload cannot stop.
    ++m_loadSerial;
    abortDownload();
    QString url = address.trimmed();
    // A bare host name of the platform gets a scheme; anything else that is
    // not a web address (a path, file:, data:) is refused without a look
    // at the disk.
    const bool hasScheme = url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                           url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (!url.isEmpty() && !hasScheme) {
        const QString scheme = QUrl(url).scheme();
        const bool bareHost = scheme.isEmpty() && !url.startsWith(QLatin1Char('/')) &&
                              !url.startsWith(QLatin1Char('\\')) && !url.startsWith(QLatin1Char('.')) &&
                              !url.startsWith(QLatin1Char('~'));
        if (!bareHost)
            url.clear();
        else
            url = QStringLiteral("http://%1").arg(url);
    }
    const QUrl parsed(url);
    if (url.isEmpty() || !parsed.isValid() || parsed.host().isEmpty()) {
        m_url.clear();
        showDefault();
        return;
    }
    m_url = url;
    emit startLoad();

    const QString cached = imageCacheFolder() + QLatin1Char('/') + cacheFileName(url);
    // A missing or zero-size cache file counts as absent, so an empty file is downloaded again.
    if (QFileInfo(cached).size() > 0) {
        compressThenShow(cached);
        return;
    }
    // A hidden lazy label only records the address. The serial is already bumped, so the download
    // that showEvent starts later carries the current one.
    if (m_lazy && !isVisible()) {
        m_pendingUrl = url;
        return;
    }
    startDownload(url);
}

void ImageShowLabel::startDownload(QString url)
{
    m_pendingUrl.clear();
    const QUrl target(url);
    QNetworkRequest request{target};
    request.setRawHeader("dump", "3");
    // Pictures of the platform are served to the company's session only.
    if (isPlatformHost(target))
        addSession(request);
    request.setTransferTimeout(HostSettings::RequestTimeoutMs);
    NetRequestObjecet::applyTransportPolicy(request);
    // Redirects are followed except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = sharedManager()->get(request);
    // The serial and cache path travel with the reply, so dealpicdownload checks staleness and
    // writes to the right file even if a later load has changed the members.
    reply->setProperty("serial", m_loadSerial);
    reply->setProperty("target", imageCacheFolder() + QLatin1Char('/') + cacheFileName(url));
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { dealpicdownload(reply); });
}

void ImageShowLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    // startDownload clears m_pendingUrl, so only the first show after a deferred load starts a
    // download.
    if (!m_pendingUrl.isEmpty())
        startDownload(m_pendingUrl);
}

void ImageShowLabel::loadLocal(const QString &path)
{
    ++m_loadSerial;
    abortDownload();
    m_url.clear();
    emit startLoad();
    compressThenShow(path);
}

void ImageShowLabel::dealpicdownload(QNetworkReply *reply)
{
    // The reply is deleted later on every path; m_reply is cleared only if it still points at this
    // reply.
    reply->deleteLater();
    if (m_reply == reply)
        m_reply = nullptr;
    if (reply->property("serial").toInt() != m_loadSerial)
        return; // a newer load replaced this one
    const QString target = reply->property("target").toString();
    QByteArray data;
    if (reply->error() == QNetworkReply::NoError)
        data = reply->readAll();

    // Only real pictures reach the cache; an error page stays out of it.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader probe(&buffer);
    if (data.isEmpty() || !probe.canRead()) {
        showDefault();
        emit downloadPicFinish();
        return;
    }
    // QSaveFile writes a temporary file and renames it on commit, so a failed write never leaves a
    // truncated file that loadUrl's size check would take as cached.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
        // Still show what arrived, just without caching it.
        emit downloadPicFinish();
        probe.setAutoTransform(true);
        // The probed reader decodes straight from the in-memory buffer; the empty path leaves
        // imagePath() empty.
        showImage(probe.read(), QString());
        return;
    }
    // The cache path is reported before the picture is shown, and that may happen through a
    // compressed copy.
    emit downloadPicSuccess(target);
    emit downloadPicFinish();
    compressThenShow(target);
}

void ImageShowLabel::compressThenShow(const QString &path)
{
    const QFileInfo info(path);
    // With threshold 307200, a 200 KB file shows as is and a 500 KB one is compressed. A threshold
    // of 0 or less shows every file directly, and a missing file (size 0) also goes to showFile,
    // which ends at the default picture.
    if (m_threshold <= 0 || info.size() <= m_threshold) {
        showFile(path);
        return;
    }
    // The copy is named after the source's file name, e.g. "<digest>.jpg" gives
    // "again_<digest>.jpg". It is reused only while it is non-empty and not older than its source.
    const QString copy = temporaryFolder() + QStringLiteral("/again_%1").arg(info.fileName());
    if (QFileInfo(copy).size() > 0 && QFileInfo(copy).lastModified() >= info.lastModified()) {
        showFile(copy);
        return;
    }
    QDir().mkpath(temporaryFolder());
    // The thread and the job delete themselves when the thread finishes. It quits when the job
    // reports its result or when this label is destroyed, and in that case stopCompresssion is
    // called directly on the destroying thread.
    auto *thread = new QThread;
    auto *job = new PhotoCompression;
    // The serial given here is what dealDownloadPhotosCompression compares the returned QVariant
    // against.
    job->setParameters(path, m_loadSerial, m_threshold, copy, 1.0);
    job->moveToThread(thread);
    connect(thread, &QThread::started, job, &PhotoCompression::startCompression);
    connect(job, &PhotoCompression::compression_address, this, &ImageShowLabel::dealDownloadPhotosCompression);
    connect(job, &PhotoCompression::compression_address, thread, &QThread::quit);
    connect(this, &QObject::destroyed, job, &PhotoCompression::stopCompresssion, Qt::DirectConnection);
    connect(this, &QObject::destroyed, thread, &QThread::quit);
    connect(thread, &QThread::finished, job, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void ImageShowLabel::dealDownloadPhotosCompression(QString path, QVariant value)
{
    // A result for an older load is dropped, so a slow compression cannot replace a newer picture.
    if (value.toInt() != m_loadSerial)
        return;
    dealPhotosCompression(path);
}

void ImageShowLabel::dealPhotosCompression(QString path)
{
    showFile(path);
}

void ImageShowLabel::showFile(const QString &path)
{
    QImageReader reader(path);
    // Auto-transform applies the image's orientation metadata, so rotated camera photos show
    // upright.
    reader.setAutoTransform(true);
    showImage(reader.read(), path);
}

void ImageShowLabel::showImage(const QImage &image, const QString &path)
{
    // A failed decode shows the default picture and emits neither photoLoadFinish nor backImgSize.
    if (image.isNull()) {
        showDefault();
        return;
    }
    m_imagePath = path;
    m_picture = QPixmap::fromImage(image);
    // The text must be cleared first, because updatePixmap does nothing while the label has text.
    QLabel::setText(QString());
    updatePixmap();
    emit photoLoadFinish();
    // The size reported is the picture's own size, not the scaled one on screen.
    emit backImgSize(m_picture.size());
}

void ImageShowLabel::updatePixmap()
{
    // Used as a caption (tab labels): the text stays until a picture loads.
    if (!QLabel::text().isEmpty())
        return;
    if (m_picture.isNull()) {
        QLabel::setPixmap(QPixmap());
        return;
    }
    // Each scaled copy is made from the stored original, so repeated resizes never add up loss of
    // quality; any mode other than 0 or 1 shows the picture unscaled.
    switch (m_mode) {
    case 0:
        QLabel::setPixmap(m_picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        break;
    case 1:
        QLabel::setPixmap(m_picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        break;
    default:
        QLabel::setPixmap(m_picture);
        break;
    }
}

void ImageShowLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Only mode 2 skips the rescale, since its pixmap does not depend on the label's size.
    if (m_mode != 2)
        updatePixmap();
}

void ImageShowLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    // clickLabel fires for any button, leftClick only for the left one.
    emit clickLabel();
    if (event->button() == Qt::LeftButton)
        emit leftClick();
}

void ImageShowLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLabel::mouseDoubleClickEvent(event);
    emit doubleClick();
}
