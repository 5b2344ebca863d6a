/*
 * Runs the module repair window from the first click to the restart. A click on the repair button
 * asks the platform for this client version's file list. dealNewFiles() keeps the entries that are
 * missing locally or are the file being repaired. startDownload() then fetches them one at a time
 * through downloadNewFile(), whose handler calls back into startDownload() with m_index advanced.
 * Each download is checked against its listed SHA-256 digest and committed under the staging
 * folder; after the last one the marker file is written and a timer counts down before the
 * application ends. Any refusal or failure goes through failRepair(), which puts the repair
 * caption back so a further click starts over.
 */
#include "KvDllUpdateWidget.h"
#include "ui_KvDllUpdateWidget.h"

#include "Base_URL.h"
#include "DataCenter.h"
#include "NetRequestObjecet.h"
#include "QProgressIndicator.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// One process-wide override of the application folder. The empty default makes applicationDir()
// fall back to the Qt application path, and setApplicationDir("") restores that default.
QString &overrideDir()
{
    static QString dir;
    return dir;
}

// xiuFuClick() compares the button text with this caption to choose between starting a repair and
// closing. failRepair() writes the caption back so that the next click retries.
const char *const kRepairButton = "点击修复";

// "save" is a folder below the application folder, written "/sub" or "";
// as a relative path ("sub", "" for the folder itself).
QString relativeFolder(const QString &save)
{
    // Backslashes become slashes and every leading slash is dropped. So "\\sub\\x" and "/sub/x"
    // both give "sub/x", and "/" gives the empty string, which stands for the folder itself.
    QString s = save;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (s.startsWith(QLatin1Char('/')))
        s.remove(0, 1);
    return s;
}

bool isSafeFolder(const QString &save)
{
    const QString s = relativeFolder(save);
    // An empty folder stands for the application folder itself and passes; anything else must also
    // pass NetRequestObjecet::isSafeFileName().
    return s.isEmpty() || NetRequestObjecet::isSafeFileName(s);
}

// "<root>/<folder>/<name>" joined as a path, or empty when it would not
// land inside root.
QString pathInside(const QString &root, const QString &folder, const QString &name)
{
    const QString base = QDir::cleanPath(root);
    QString joined = base;
    if (!folder.isEmpty())
        joined += QLatin1Char('/') + folder;
    if (!name.isEmpty())
        joined += QLatin1Char('/') + name;
    joined = QDir::cleanPath(joined);
    // Both paths are cleaned before the prefix test. With root "/app", folder "sub" and name
    // "a.so" the result is "/app/sub/a.so"; folder "../x" cleans to "/x" and gives empty.
    // Requiring base plus a slash also makes the root itself (empty folder and name) and a sibling
    // such as "/app2" come out empty.
    return joined.startsWith(base + QLatin1Char('/')) ? joined : QString();
}

// Module files are code: only an address the platform serves over HTTP(S)
// is fetched ("host/x" means http).
bool isFetchableUrl(const QString &url)
{
    const QString u = url.contains(QLatin1String("://")) ? url : QStringLiteral("http://%1").arg(url);
    const QUrl parsed(u, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !parsed.host().isEmpty();
}

bool isSha256Text(const QString &digest)
{
    // Exactly 64 hex digits after trimming, which is the text length of a SHA-256 digest. Case
    // does not matter, since the compare in downloadNewFile() ignores it.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return hex.match(digest.trimmed()).hasMatch();
}

bool isPlainFileName(const QString &name)
{
    // Beyond isSafeFileName(), the name may hold no separator of either kind and may not be ".",
    // so it names one entry directly in its folder.
    return NetRequestObjecet::isSafeFileName(name) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String(".");
}

} // namespace

KvDllUpdateWidget::KvDllUpdateWidget(QString fileName)
    : QWidget(nullptr), ui(new Ui::KvDllUpdateWidget), m_fileName(std::move(fileName))
{
    ui->setupUi(this);
    // Frameless tool window kept on top, and with no parent it is its own top-level window.
    // Because of WA_DeleteOnClose, the object, including the pointer showRepair() returned, is
    // gone once close() runs.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // Page 0 shows the message; xiuFuClick() switches to page 1 when a repair starts.
    ui->stackedWidget->setCurrentIndex(0);

    // The background is transparent, so this shadow is what outlines the visible panel.
    auto *shadow = new QGraphicsDropShadowEffect(ui->frameWidget);
    shadow->setColor(QColor(120, 120, 120));
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 0);
    ui->frameWidget->setGraphicsEffect(shadow);

    m_busy = new QProgressIndicator(this);
    m_busy->setColor(QColor(180, 180, 180));
    m_busy->resize(40, 40);
    m_busy->hide();

    // Drives the restart countdown of againLaunchSoft() and tick(), one step per second.
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);

    connect(ui->closeBtn, &QPushButton::clicked, this, &KvDllUpdateWidget::closeWidget);
    connect(ui->pushButton, &QPushButton::clicked, this, &KvDllUpdateWidget::xiuFuClick);
    connect(m_timer, &QTimer::timeout, this, &KvDllUpdateWidget::tick);
}

KvDllUpdateWidget::~KvDllUpdateWidget()
{
    delete ui;
}

QString KvDllUpdateWidget::version()
{
    return QStringLiteral("4.2.0.1");
}

QString KvDllUpdateWidget::applicationDir()
{
    return overrideDir().isEmpty() ? QCoreApplication::applicationDirPath() : overrideDir();
}

void KvDllUpdateWidget::setApplicationDir(const QString &dir)
{
    overrideDir() = dir;
}

QStringList KvDllUpdateWidget::platformFileNames(const QString &clientFileName)
{
    // Only the file part counts, and a trailing ".dll" in any case is dropped. So "kv_apps.DLL"
    // gives "kv_apps.dll" on Windows, "libkv_apps.dylib" then "kv_apps.dylib" on macOS, and
    // "libkv_apps.so" then "kv_apps.so" elsewhere.
    QString stem = QFileInfo(clientFileName).fileName();
    if (stem.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        stem.chop(4);
#if defined(Q_OS_WIN)
    return {stem + QLatin1String(".dll")};
#elif defined(Q_OS_MACOS)
    return {QLatin1String("lib") + stem + QLatin1String(".dylib"), stem + QLatin1String(".dylib")};
#else
    return {QLatin1String("lib") + stem + QLatin1String(".so"), stem + QLatin1String(".so")};
#endif
}

KvDllUpdateWidget *KvDllUpdateWidget::showRepair(QString fileName, QString text)
{
    auto *w = new KvDllUpdateWidget(fileName);
    w->ui->contentLabel->setText(text.isEmpty() ? QStringLiteral("缺少【%1】组件！").arg(fileName) : text);
    // The window is centred over the main window's frame when there is one, otherwise over the
    // primary screen's free area. With neither, the area stays invalid and the window keeps its
    // default position.
    QRect area;
    if (DataCenter::MainWindowWidget)
        area = DataCenter::MainWindowWidget->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        w->move(area.center() - w->rect().center());
    w->show();
    w->raise();
    return w;
}

QString KvDllUpdateWidget::statusText() const
{
    return ui->label_status->text();
}

QString KvDllUpdateWidget::messageText() const
{
    return ui->contentLabel->text();
}

void KvDllUpdateWidget::setStatus(const QString &text)
{
    ui->label_status->setText(text);
}

void KvDllUpdateWidget::closeWidget()
{
    // The window is hidden and hasClosed() is emitted while the object still exists, because
    // close() with WA_DeleteOnClose leads to its deletion.
    hide();
    emit hasClosed();
    close();
}

void KvDllUpdateWidget::xiuFuClick()
{
    // A click on the repair caption starts a repair and hides the button until the repair fails or
    // finds nothing. Any other caption just closes the window.
    if (ui->pushButton->text() == QString::fromUtf8(kRepairButton)) {
        ui->stackedWidget->setCurrentIndex(1);
        ui->pushButton->hide();
        downloadNewFiles();
    } else {
        closeWidget();
    }
}

void KvDllUpdateWidget::downloadNewFiles()
{
    setStatus(QStringLiteral("检查文件中..."));
    // The request has no parent; the deleteLater connection on loadFinish below removes it.
    auto *req = new NetRequestObjecet(nullptr);
    req->disableAlert();
    // Placed in the bottom-right corner, 20 px from the right and 10 px from the bottom, at the
    // window's size at this moment.
    m_busy->move(width() - m_busy->width() - 20, height() - m_busy->height() - 10);
    m_busy->show();
    m_busy->startAnimation();
    // Whether the list arrived, and whether the last failure was the
    // transfer's own (no reply, time-out, a page that is no envelope).
    auto listed = std::make_shared<bool>(false);
    auto transferFailed = std::make_shared<bool>(false);
    connect(req, &NetRequestObjecet::loadSuccess, this, [this, listed](QJsonValue data) {
        *listed = true;
        dealNewFiles(data);
    });
    connect(req, &NetRequestObjecet::loadFail, this,
            [transferFailed](int code, QString) { *transferFailed = code == 0; });
    connect(req, &NetRequestObjecet::loadFinish, this, [this, req, listed, transferFailed] {
        // A redirect page is followed: its reply is still to come.
        if (req->isFollowingRedirect())
            return;
        m_busy->stopAnimation();
        m_busy->hide();
        // A list that arrived was already handed to dealNewFiles(); only a transfer failure
        // without a list ends the repair here.
        if (!*listed && *transferFailed)
            failRepair(QStringLiteral("文件列表获取失败，请检查网络后重试！"));
    });
    connect(req, &NetRequestObjecet::loadFinish, req, &QObject::deleteLater);
    // The reply data reaches dealNewFiles(). Data that is not a JSON array yields an empty list
    // there and the cannot-repair status.
    req->postForm(Base_URL::upgrade_Corvan_UpdateInfot(), {{QStringLiteral("version"), version()}});
}

QString KvDllUpdateWidget::stagingFolder(const QString &save)
{
    // The staging root is "<app>/patch" cleaned. An empty folder returns that root directly,
    // because pathInside() rejects the root itself. "sub" gives "<app>/patch/sub", while "../x"
    // gives empty.
    const QString patch = QDir::cleanPath(applicationDir() + QStringLiteral("/patch"));
    const QString folder = relativeFolder(save);
    return folder.isEmpty() ? patch : pathInside(patch, folder, QString());
}

bool KvDllUpdateWidget::isRepairedFile(const QString &localPath) const
{
    const QString path = QDir::cleanPath(localPath);
    const QDir app(applicationDir());
    // The path is compared with the repaired file under its client name and under each platform
    // name. So repairing "kv_apps.dll" also covers "libkv_apps.so" on Linux.
    if (path == QDir::cleanPath(app.absoluteFilePath(m_fileName)))
        return true;
    for (const QString &n : platformFileNames(m_fileName)) {
        if (path == QDir::cleanPath(app.absoluteFilePath(n)))
            return true;
    }
    return false;
}

void KvDllUpdateWidget::dealNewFiles(QJsonValue data)
{
    // Rebuilt on each call, so a retried repair keeps no entries from an earlier run.
    m_files.clear();
    const QJsonArray entries = data.toArray();
    for (const QJsonValue &v : entries) {
        if (!v.isObject())
            continue;
        const QVariantMap entry = v.toObject().toVariantMap();
        // Entries for any other version are skipped, not refused.
        if (entry.value(QStringLiteral("version")).toString() != version())
            continue;
        const QString name = entry.value(QStringLiteral("name")).toString();
        const QString save = entry.value(QStringLiteral("save")).toString();
        // Names come from the server: one that would leave the application
        // folder, or the staging folder, stops the repair before anything
        // is written. Folders are joined as paths: "x" is "/x", never "patchx".
        const QString local = pathInside(applicationDir(), relativeFolder(save), name);
        const QString staged = pathInside(stagingFolder(QString()), relativeFolder(save), name);
        // One bad entry clears the list and stops the whole repair, including entries accepted
        // before it.
        if (!isPlainFileName(name) || !isSafeFolder(save) || local.isEmpty() || staged.isEmpty() ||
            stagingFolder(save).isEmpty()) {
            m_files.clear();
            failRepair(QStringLiteral("文件路径不合法，已拒绝修复：%1/%2").arg(save, name));
            return;
        }
        // A file that exists and is not the one being repaired is left alone, and its digest and
        // URL are never checked.
        if (QFileInfo::exists(local) && !isRepairedFile(local))
            continue;
        // A module file is fetched only from the platform and only with a
        // digest to check it against.
        if (!isSha256Text(entry.value(QStringLiteral("sha256")).toString())) {
            m_files.clear();
            failRepair(QStringLiteral("文件[%1]缺少校验值，已拒绝修复！").arg(name));
            return;
        }
        if (!isFetchableUrl(entry.value(QStringLiteral("url")).toString())) {
            m_files.clear();
            failRepair(QStringLiteral("文件[%1]下载地址不合法，已拒绝修复！").arg(name));
            return;
        }
        m_files.append(entry);
    }
    // Nothing to fetch: the button comes back with its caption unchanged.
    if (m_files.isEmpty()) {
        setStatus(QStringLiteral("不可修复文件！"));
        ui->pushButton->show();
        return;
    }
    setStatus(QStringLiteral("修复文件中..."));
    // m_index is shared by startDownload() and the finished handler in downloadNewFile(). It
    // advances only after a file is saved.
    m_index = 0;
    startDownload();
}

void KvDllUpdateWidget::startDownload()
{
    // While entries remain, the next one is downloaded. Its finished handler calls back here, so
    // files are fetched strictly one after another.
    if (m_index < m_files.size()) {
        const QVariantMap entry = m_files.at(m_index);
        const QString name = entry.value(QStringLiteral("name")).toString();
        ui->progressBar->reset();
        setStatus(QStringLiteral("修复文件[%1]中...").arg(name));
        downloadNewFile(entry.value(QStringLiteral("url")).toString(),
                        stagingFolder(entry.value(QStringLiteral("save")).toString()), name);
        return;
    }
    // Reached only after every entry was saved, so the marker holding version() is written only
    // when all files are staged.
    QDir().mkpath(applicationDir() + QStringLiteral("/patch"));
    QFile marker(applicationDir() + QStringLiteral("/patch/download_end.txt"));
    if (!marker.open(QIODevice::WriteOnly)) {
        failRepair(QStringLiteral("修复文件保存失败！"));
        return;
    }
    marker.write(version().toUtf8());
    marker.close();
    againLaunchSoft();
}

void KvDllUpdateWidget::downloadNewFile(QString url, QString saveAddress, QString fileName)
{
    if (!url.contains(QLatin1String("://")))
        url = QStringLiteral("http://%1").arg(url);
    // saveAddress is turned back into a path relative to the staging root and joined again, so a
    // target outside "<app>/patch" comes out empty and is refused. An empty saveAddress is what
    // stagingFolder() returned for a folder leading outside.
    const QString target =
        pathInside(stagingFolder(QString()), QDir(stagingFolder(QString())).relativeFilePath(saveAddress), fileName);
    if (saveAddress.isEmpty() || target.isEmpty() || !isFetchableUrl(url)) {
        failRepair(QStringLiteral("文件路径不合法，已拒绝修复：%1/%2").arg(saveAddress, fileName));
        return;
    }
    QDir().mkpath(saveAddress);

    // One manager per file; it is deleted together with its reply in the finished handler.
    auto *manager = new QNetworkAccessManager(this);
    NetRequestObjecet::acceptAllowedTlsErrors(manager);
    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    NetRequestObjecet::applyTransportPolicy(req);
    QNetworkReply *reply = manager->get(req);
    NetRequestObjecet::applyDeadline(reply);

    connect(reply, &QNetworkReply::downloadProgress, this, [this, fileName](qint64 received, qint64 total) {
        // Progress is ignored while the total size is unknown (0 or -1).
        if (total <= 0)
            return;
        setStatus(QStringLiteral("修复文件[%1](%2%)中...").arg(fileName).arg(received * 100 / total));
        // The bar counts in KiB so large files fit its int range.
        ui->progressBar->setMaximum(int(total / 1024) + 1);
        // For 10485760 bytes the maximum is 10241, and halfway shows 50% and 5120. The extra 1 on
        // completion makes the value 10241, so the bar ends full.
        ui->progressBar->setValue(int(received / 1024) + (received == total ? 1 : 0));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, manager, target, fileName] {
        // Both objects are deleted later in every branch, so the reply can still be read below.
        reply->deleteLater();
        manager->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            failRepair(QStringLiteral("修复文件[%1]下载失败！").arg(fileName));
            return;
        }
        const QByteArray bytes = reply->readAll();
        // Module files are code: a file whose digest differs from the list
        // (or that has none) is thrown away and the repair does not complete.
        const QString expected = m_files.value(m_index).value(QStringLiteral("sha256")).toString().trimmed();
        const QString actual = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        if (expected.isEmpty() || actual.compare(expected, Qt::CaseInsensitive) != 0) {
            failRepair(QStringLiteral("文件[%1]校验失败，已丢弃！").arg(fileName));
            return;
        }
        // QSaveFile writes to a temporary file and replaces the target only on commit(), so a
        // failed or short write leaves no partial file at the target.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            failRepair(QStringLiteral("修复文件[%1]保存失败！").arg(fileName));
            return;
        }
        // The file it replaces may be a program: the staged copy keeps its
        // executable bits.
        const QString replaced =
            pathInside(applicationDir(), QDir(stagingFolder(QString())).relativeFilePath(target), QString());
        const QFileDevice::Permissions exec =
            QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        if (!replaced.isEmpty() && QFileInfo::exists(replaced))
            QFile::setPermissions(target, QFile::permissions(target) | (QFile::permissions(replaced) & exec));
        ++m_index;
        startDownload();
    });
}

void KvDllUpdateWidget::failRepair(const QString &text)
{
    // The download list is left as it is. The caption reset makes the next click run
    // downloadNewFiles() again from the start.
    setStatus(text);
    ui->pushButton->setText(QString::fromUtf8(kRepairButton));
    ui->pushButton->show();
}

void KvDllUpdateWidget::againLaunchSoft()
{
    // With 3, the status shows 3 at once and again on the first tick, then 2 and 1. The fourth
    // tick, about 4 s after the start, finds 0 and ends the application.
    m_countdown = 3;
    setStatus(QStringLiteral("修复完成，软件将在%1s后重启后生效！").arg(m_countdown));
    m_timer->start();
}

void KvDllUpdateWidget::tick()
{
    if (m_countdown != 0) {
        setStatus(QStringLiteral("修复完成，软件将在%1s后重启后生效！").arg(m_countdown));
        --m_countdown;
        return;
    }
    m_timer->stop();
    // Order: the shared flag first, then all windows, then the event loop exits with 89, which the
    // header names as the host's cue to apply staged files.
    DataCenter::CloseAppNeedUpdate = true;
    QApplication::closeAllWindows();
    QCoreApplication::exit(89);
}

void KvDllUpdateWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // The offset from the window's top-left corner to the cursor keeps the same point under
        // the cursor while the frameless window is dragged.
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(event);
}

void KvDllUpdateWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPos() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void KvDllUpdateWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Any button's release ends the drag.
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
