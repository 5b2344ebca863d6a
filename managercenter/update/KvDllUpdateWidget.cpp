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
#include <QSaveFile>
#include <QScreen>
#include <QTimer>

namespace {

QString &overrideDir()
{
    static QString dir;
    return dir;
}

const char *const kRepairButton = "点击修复";

// "save" is a folder below the application folder, written "/sub" or "".
bool isSafeFolder(const QString &save)
{
    QString s = save;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (s.isEmpty() || s == QLatin1String("/"))
        return true;
    while (s.startsWith(QLatin1Char('/')))
        s.remove(0, 1);
    return NetRequestObjecet::isSafeFileName(s);
}

bool isPlainFileName(const QString &name)
{
    return NetRequestObjecet::isSafeFileName(name) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String(".");
}

} // namespace

KvDllUpdateWidget::KvDllUpdateWidget(QString fileName)
    : QWidget(nullptr), ui(new Ui::KvDllUpdateWidget), m_fileName(std::move(fileName))
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->stackedWidget->setCurrentIndex(0);

    auto *shadow = new QGraphicsDropShadowEffect(ui->frameWidget);
    shadow->setColor(QColor(120, 120, 120));
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 0);
    ui->frameWidget->setGraphicsEffect(shadow);

    m_busy = new QProgressIndicator(this);
    m_busy->setColor(QColor(180, 180, 180));
    m_busy->resize(40, 40);
    m_busy->hide();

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
    hide();
    emit hasClosed();
    close();
}

void KvDllUpdateWidget::xiuFuClick()
{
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
    auto *req = new NetRequestObjecet(nullptr);
    req->disableAlert();
    m_busy->move(width() - m_busy->width() - 20, height() - m_busy->height() - 10);
    m_busy->show();
    m_busy->startAnimation();
    connect(req, &NetRequestObjecet::loadSuccess, this, &KvDllUpdateWidget::dealNewFiles);
    connect(req, &NetRequestObjecet::loadFinish, m_busy, [this] {
        m_busy->stopAnimation();
        m_busy->hide();
    });
    connect(req, &NetRequestObjecet::loadFinish, req, &QObject::deleteLater);
    req->postForm(Base_URL::upgrade_Corvan_UpdateInfot(), {{QStringLiteral("version"), version()}});
}

bool KvDllUpdateWidget::isRepairedFile(const QString &localPath) const
{
    const QString path = QDir::cleanPath(localPath);
    const QDir app(applicationDir());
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
    m_files.clear();
    const QJsonArray entries = data.toArray();
    for (const QJsonValue &v : entries) {
        if (!v.isObject())
            continue;
        const QVariantMap entry = v.toObject().toVariantMap();
        if (entry.value(QStringLiteral("version")).toString() != version())
            continue;
        const QString name = entry.value(QStringLiteral("name")).toString();
        const QString save = entry.value(QStringLiteral("save")).toString();
        // Names come from the server: one that would leave the application
        // folder stops the repair before anything is written.
        if (!isPlainFileName(name) || !isSafeFolder(save)) {
            m_files.clear();
            failRepair(QStringLiteral("文件路径不合法，已拒绝修复：%1/%2").arg(save, name));
            return;
        }
        const QString local = QStringLiteral("%1%2/%3").arg(applicationDir(), save, name);
        if (!QFileInfo::exists(local) || isRepairedFile(local))
            m_files.append(entry);
    }
    if (m_files.isEmpty()) {
        setStatus(QStringLiteral("不可修复文件！"));
        ui->pushButton->show();
        return;
    }
    setStatus(QStringLiteral("修复文件中..."));
    m_index = 0;
    startDownload();
}

void KvDllUpdateWidget::startDownload()
{
    if (m_index < m_files.size()) {
        const QVariantMap entry = m_files.at(m_index);
        const QString name = entry.value(QStringLiteral("name")).toString();
        ui->progressBar->reset();
        setStatus(QStringLiteral("修复文件[%1]中...").arg(name));
        downloadNewFile(entry.value(QStringLiteral("url")).toString(),
                        applicationDir() + QStringLiteral("/patch") + entry.value(QStringLiteral("save")).toString(),
                        name);
        return;
    }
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
    QDir().mkpath(saveAddress);

    auto *manager = new QNetworkAccessManager(this);
    NetRequestObjecet::acceptAllowedTlsErrors(manager);
    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    NetRequestObjecet::applyTransportPolicy(req);
    QNetworkReply *reply = manager->get(req);

    connect(reply, &QNetworkReply::downloadProgress, this, [this, fileName](qint64 received, qint64 total) {
        if (total <= 0)
            return;
        setStatus(QStringLiteral("修复文件[%1](%2%)中...").arg(fileName).arg(received * 100 / total));
        // The bar counts in KiB so large files fit its int range.
        ui->progressBar->setMaximum(int(total / 1024) + 1);
        ui->progressBar->setValue(int(received / 1024) + (received == total ? 1 : 0));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, manager, saveAddress, fileName] {
        reply->deleteLater();
        manager->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            failRepair(QStringLiteral("修复文件[%1]下载失败！").arg(fileName));
            return;
        }
        const QByteArray bytes = reply->readAll();
        // Module files are code: a file whose digest differs from the list
        // is thrown away and the repair does not complete.
        const QString expected = m_files.value(m_index).value(QStringLiteral("sha256")).toString().trimmed();
        if (!expected.isEmpty()) {
            const QString actual =
                QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
            if (actual.compare(expected, Qt::CaseInsensitive) != 0) {
                failRepair(QStringLiteral("文件[%1]校验失败，已丢弃！").arg(fileName));
                return;
            }
        }
        QSaveFile file(QStringLiteral("%1/%2").arg(saveAddress, fileName));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            failRepair(QStringLiteral("修复文件[%1]保存失败！").arg(fileName));
            return;
        }
        ++m_index;
        startDownload();
    });
}

void KvDllUpdateWidget::failRepair(const QString &text)
{
    setStatus(text);
    ui->pushButton->setText(QString::fromUtf8(kRepairButton));
    ui->pushButton->show();
}

void KvDllUpdateWidget::againLaunchSoft()
{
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
    DataCenter::CloseAppNeedUpdate = true;
    QApplication::closeAllWindows();
    QCoreApplication::exit(89);
}

void KvDllUpdateWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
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
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
