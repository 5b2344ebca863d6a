#include "ImageShowLabel.h"

#include "HostSettings.h"
#include "PhotoCompression.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

namespace {
QString userCacheRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}
} // namespace

ImageShowLabel::ImageShowLabel(QWidget *parent) : QLabel(parent), m_manager(new QNetworkAccessManager(this))
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(1, 1);
    connect(m_manager, &QNetworkAccessManager::finished, this, &ImageShowLabel::dealpicdownload);
    showDefault();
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
    m_picture = QPixmap(QStringLiteral(":/res/moren.png"));
    updatePixmap();
}

void ImageShowLabel::loadPicture(const QString &location)
{
    if (QFileInfo::exists(location))
        loadLocal(location);
    else
        loadUrl(location);
}

void ImageShowLabel::loadUrl(const QString &address)
{
    ++m_loadSerial;
    if (m_reply)
        m_reply->abort();
    QString url = address.trimmed();
    if (url.isEmpty()) {
        m_url.clear();
        showDefault();
        return;
    }
    if (!url.contains(QLatin1String("http://")) && !url.contains(QLatin1String("https://")))
        url = QStringLiteral("http://%1").arg(url);
    m_url = url;
    emit startLoad();

    const QString cached = imageCacheFolder() + QLatin1Char('/') + cacheFileName(url);
    if (QFileInfo(cached).size() > 0) {
        compressThenShow(cached);
        return;
    }
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("dump", "3");
    request.setTransferTimeout(HostSettings::RequestTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_manager->get(request);
    m_reply->setProperty("serial", m_loadSerial);
    m_reply->setProperty("target", cached);
}

void ImageShowLabel::loadLocal(const QString &path)
{
    ++m_loadSerial;
    if (m_reply)
        m_reply->abort();
    m_url.clear();
    emit startLoad();
    compressThenShow(path);
}

void ImageShowLabel::dealpicdownload(QNetworkReply *reply)
{
    reply->deleteLater();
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
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
        // Still show what arrived, just without caching it.
        emit downloadPicFinish();
        probe.setAutoTransform(true);
        showImage(probe.read(), QString());
        return;
    }
    emit downloadPicSuccess(target);
    emit downloadPicFinish();
    compressThenShow(target);
}

void ImageShowLabel::compressThenShow(const QString &path)
{
    const QFileInfo info(path);
    if (m_threshold <= 0 || info.size() <= m_threshold) {
        showFile(path);
        return;
    }
    const QString copy = temporaryFolder() + QStringLiteral("/again_%1").arg(info.fileName());
    if (QFileInfo(copy).size() > 0 && QFileInfo(copy).lastModified() >= info.lastModified()) {
        showFile(copy);
        return;
    }
    QDir().mkpath(temporaryFolder());
    auto *thread = new QThread;
    auto *job = new PhotoCompression;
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
    reader.setAutoTransform(true);
    showImage(reader.read(), path);
}

void ImageShowLabel::showImage(const QImage &image, const QString &path)
{
    if (image.isNull()) {
        showDefault();
        return;
    }
    m_imagePath = path;
    m_picture = QPixmap::fromImage(image);
    QLabel::setText(QString());
    updatePixmap();
    emit photoLoadFinish();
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
    if (m_mode != 2)
        updatePixmap();
}

void ImageShowLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    emit clickLabel();
    if (event->button() == Qt::LeftButton)
        emit leftClick();
}

void ImageShowLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLabel::mouseDoubleClickEvent(event);
    emit doubleClick();
}
