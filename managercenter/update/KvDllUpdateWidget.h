#pragma once

#include <QJsonValue>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class QTimer;
class QNetworkAccessManager;
class QProgressIndicator;

namespace Ui {
class KvDllUpdateWidget;
}

// The module repair window: fetches this client version's file list, downloads
// the missing module files (or the one being repaired) into "<app>/patch",
// writes "patch/download_end.txt", counts down and ends the application with
// exit code 89 so the host applies the staged files on its next start.
class KvDllUpdateWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KvDllUpdateWidget(QString fileName);
    ~KvDllUpdateWidget() override;

    // Builds the window for fileName and shows it with text (default
    // "缺少【<fileName>】组件！").
    static KvDllUpdateWidget *showRepair(QString fileName, QString text = QString());
    static QString version(); // "4.2.0.1"

    // The application folder files are staged under; defaults to
    // QCoreApplication::applicationDirPath() (tests point it elsewhere).
    static QString applicationDir();
    static void setApplicationDir(const QString &dir);
    // The files that stand for a client file name on this platform,
    // preferred first: "kv_apps.dll" -> "libkv_apps.so", "kv_apps.so".
    static QStringList platformFileNames(const QString &clientFileName);
    // "<app>/patch/<save>" joined as a path; empty when save would lead
    // out of the staging folder.
    static QString stagingFolder(const QString &save);

    QString fileName() const { return m_fileName; }
    QString statusText() const;
    QString messageText() const;
    QList<QVariantMap> downloadList() const { return m_files; }
    int countdown() const { return m_countdown; }

signals:
    void hasClosed();

public slots:
    void closeWidget();
    void xiuFuClick();
    void downloadNewFiles();
    void dealNewFiles(QJsonValue data);
    void startDownload();
    void downloadNewFile(QString url, QString saveAddress, QString fileName);
    void againLaunchSoft();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setStatus(const QString &text);
    void failRepair(const QString &text);
    void tick();
    bool isRepairedFile(const QString &localPath) const;

    Ui::KvDllUpdateWidget *ui;
    QString m_fileName;
    QList<QVariantMap> m_files;
    int m_index = 0;
    int m_countdown = 3;
    QTimer *m_timer = nullptr;
    QProgressIndicator *m_busy = nullptr;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
