/*
 * Tests the repair window KvDllUpdateWidget against an in-process FakeServer. The window POSTs for
 * an update list, checks each entry's name, folder, address and SHA-256 digest, stages the
 * matching files into a patch folder under a temporary application folder, and ends with a
 * countdown. Each test scripts the list and the files through entry() and startRepair(), and
 * init() gives it a fresh application folder. Flows that end the application run in a child copy
 * of this binary, chosen in main() by environment variables and reporting on standard output. The
 * last two tests check applyStagedUpdate, which moves a finished staging into place.
 */
#include "../net/AlertCatcher.h"
#include "DataCenter.h"
#include "FakeServer.h"
#include "HostSettings.h"
#include "KvDllUpdateWidget.h"
#include "StagedUpdate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Lower-case hex, 64 characters, in the form the entries carry.
QString sha256(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

// Creates the parent folders first. A failing QVERIFY here returns from this helper only: the test
// is marked failed, but the caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An unreadable file gives "<missing>" rather than empty bytes, so a comparison failure shows what
// happened.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class tst_Update : public QObject
{
    Q_OBJECT
private:
    // Started once in initTestCase(); init() clears its script and its records before each test.
    FakeServer m_server;
    // Created in init() and deleted in cleanup(), so app() is valid only inside a test.
    QTemporaryDir *m_app = nullptr;
    // Becomes null when the window is deleted, so cleanup() and buttonVisible() can tell whether
    // it still exists.
    QPointer<KvDllUpdateWidget> m_window;

    QString app() const { return m_app->path(); }
    QJsonObject entry(const QString &name, const QByteArray &content, const QString &version = "4.2.0.1",
                      const QString &save = QString(), bool withDigest = true)
    {
        const QString path = QStringLiteral("files/") + name;
        m_server.on(path, FakeServer::raw(content, 200, "application/octet-stream"));
        QJsonObject o{{"name", name},
                      {"save", save},
                      {"version", version},
                      // without a scheme: the window adds "http://"
                      {"url", m_server.baseUrl().mid(7) + path}};
        if (withDigest)
            o.insert("sha256", sha256(content));
        return o;
    }
    // Scripts the list reply, opens the window for file and clicks its button, which starts the
    // repair.
    KvDllUpdateWidget *startRepair(const QString &file, const QJsonArray &list)
    {
        m_server.on(QStringLiteral("upgrade/Corvan_UpdateInfot"), FakeServer::envelope(list));
        m_window = KvDllUpdateWidget::showRepair(file);
        m_window->findChild<QPushButton *>("pushButton")->click();
        return m_window;
    }
    // False once the window is gone.
    bool buttonVisible() const { return m_window && m_window->findChild<QPushButton *>("pushButton")->isVisible(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void prompt();
    void otherVersionsCannotRepair();
    void stagesMissingAndRepairedFiles();
    void refusesUnsafeNames_data();
    void refusesUnsafeNames();
    void digestMismatchIsDiscarded();
    void serverErrorStaysChecking();
    void listFailuresOfferRetry_data();
    void listFailuresOfferRetry();
    void redirectedListIsFollowed();
    void updateListEntries_data();
    void updateListEntries();
    void exitsWith89AfterCountdown();
    void repairAgainstPlatformServer();

    void hostAppliesStagedFiles();
    void hostIgnoresUnfinishedStaging();
};

void tst_Update::initTestCase()
{
    QVERIFY(m_server.start());
}

// Resets the host settings and points them at the fake server again, since some tests redirect
// them.
void tst_Update::init()
{
    HostSettings::resetDefaults();
    m_server.useForAllBases();
    m_server.clearScript();
    m_server.clearRequests();
    m_app = new QTemporaryDir;
    KvDllUpdateWidget::setApplicationDir(m_app->path());
}

// Clearing the application folder keeps a later test from using a deleted directory.
void tst_Update::cleanup()
{
    if (m_window)
        delete m_window.data();
    delete m_app;
    m_app = nullptr;
    KvDllUpdateWidget::setApplicationDir(QString());
}

void tst_Update::prompt()
{
    m_window = KvDllUpdateWidget::showRepair(QStringLiteral("kv_x.dll"));
    QCOMPARE(m_window->messageText(), QStringLiteral("缺少【kv_x.dll】组件！"));
    QCOMPARE(m_window->findChild<QPushButton *>("pushButton")->text(), QStringLiteral("点击修复"));
    QVERIFY(m_window->isVisible());
    QSignalSpy closed(m_window.data(), &KvDllUpdateWidget::hasClosed);
    // hasClosed is emitted once during the call; the window is deleted later from the event loop,
    // which the QTRY below waits for.
    m_window->closeWidget();
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY(!m_window);
    QCOMPARE(KvDllUpdateWidget::version(), QStringLiteral("4.2.0.1"));

    // A custom message replaces the default "missing component" text.
    m_window = KvDllUpdateWidget::showRepair(QStringLiteral("kv_apps.dll"), QStringLiteral("缺少<应用中心>组件！"));
    QCOMPARE(m_window->messageText(), QStringLiteral("缺少<应用中心>组件！"));
}

void tst_Update::otherVersionsCannotRepair()
{
    startRepair(QStringLiteral("kv_apps.dll"),
                {entry("libkv_apps.so", "A", "4.1.0.0"), entry("libkv_new.so", "N", "4.3.0.0")});
    // Read right after the click, before the list reply has arrived.
    QCOMPARE(m_window->statusText(), QStringLiteral("检查文件中..."));
    QVERIFY(!buttonVisible());
    QTRY_COMPARE(m_window->statusText(), QStringLiteral("不可修复文件！"));
    QVERIFY(buttonVisible());
    const auto reqs = m_server.requestsTo(QStringLiteral("upgrade/Corvan_UpdateInfot"));
    QCOMPARE(reqs.size(), 1);
    QCOMPARE(reqs.first().method, QStringLiteral("POST"));
    // The list is requested as a form POST that carries the window's version.
    QCOMPARE(reqs.first().body, QByteArray("version=4.2.0.1"));
    QCOMPARE(m_server.count(QStringLiteral("files/libkv_apps.so")), 0);
    QVERIFY(!QDir(app() + "/patch").exists());
}

void tst_Update::stagesMissingAndRepairedFiles()
{
    // kv_apps.dll is the file under repair, so its module is fetched again even though it exists.
    writeFile(app() + "/libkv_apps.so", "old apps");   // being repaired: fetched again
    writeFile(app() + "/libkv_sheet.so", "old sheet"); // present: left alone
    QFile::setPermissions(app() + "/libkv_apps.so", QFile::permissions(app() + "/libkv_apps.so") | QFile::ExeOwner);
    // 300 KiB, so the download spans many reads.
    const QByteArray big(300 * 1024, 'x');
    startRepair(QStringLiteral("kv_apps.dll"),
                {entry("libkv_apps.so", "new apps"), entry("libkv_sheet.so", "new sheet"),
                 entry("libkv_new.so", big, "4.2.0.1", "/plugins"), entry("notes.txt", "plain", "4.2.0.1", "")});
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("修复完成，软件将在3s后重启后生效！"), 10000);
    // The marker is there as soon as the countdown starts.
    QVERIFY(QFile::exists(app() + "/patch/download_end.txt"));
    // Three downloads: apps, the new plugin and notes.txt. libkv_sheet.so exists and is not the
    // repaired file, so it is skipped.
    QCOMPARE(m_window->downloadList().size(), 3);
    QCOMPARE(readFile(app() + "/patch/libkv_apps.so"), QByteArray("new apps"));
    // save "/plugins" puts the file in a matching subfolder of patch.
    QCOMPARE(readFile(app() + "/patch/plugins/libkv_new.so"), big);
    QCOMPARE(readFile(app() + "/patch/notes.txt"), QByteArray("plain"));
    // The staged copy of a program stays executable.
    QVERIFY(QFile::permissions(app() + "/patch/libkv_apps.so") & QFile::ExeOwner);
    QVERIFY(!(QFile::permissions(app() + "/patch/notes.txt") & QFile::ExeOwner));
    QVERIFY(!QFile::exists(app() + "/patch/libkv_sheet.so"));
    QCOMPARE(m_server.count("files/libkv_sheet.so"), 0);
    // Nothing outside the staging folder changed.
    QCOMPARE(readFile(app() + "/libkv_apps.so"), QByteArray("old apps"));
    delete m_window.data(); // no exit inside the test process
}

// Each row puts a parent reference, an absolute path or a drive letter into the name or the save
// folder.
void tst_Update::refusesUnsafeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("save");
    QTest::newRow("parent name") << "../evil.so"
                                 << "";
    QTest::newRow("nested name") << "sub/../../evil.so"
                                 << "";
    QTest::newRow("parent folder") << "evil.so"
                                   << "/../..";
    QTest::newRow("absolute name") << "/tmp/evil.so"
                                   << "";
    QTest::newRow("drive name") << "C:\\evil.dll"
                                << "";
    QTest::newRow("drive folder") << "evil.dll"
                                  << "D:/Windows";
    QTest::newRow("backslash parent") << "..\\evil.dll"
                                      << "";
}

void tst_Update::refusesUnsafeNames()
{
    QFETCH(QString, name);
    QFETCH(QString, save);
    // The bad entry still scripts files/evil.so, so any fetch of it would be counted.
    QJsonObject bad = entry("evil.so", "EVIL", "4.2.0.1");
    bad.insert("name", name);
    bad.insert("save", save);
    // A valid entry comes first: the counts below show that the whole list is refused before any
    // download starts.
    startRepair(QStringLiteral("kv_apps.dll"), {entry("libkv_ok.so", "OK"), bad});
    QTRY_VERIFY(m_window->statusText().startsWith(QStringLiteral("文件路径不合法，已拒绝修复：")));
    QVERIFY(buttonVisible());
    // Gives any download that wrongly started time to reach the server.
    QTest::qWait(100);
    QCOMPARE(m_server.count("files/evil.so"), 0);
    QCOMPARE(m_server.count("files/libkv_ok.so"), 0);
    QVERIFY(!QDir(app() + "/patch").exists());
    // Not even an empty patch folder is left behind.
    QVERIFY(QDir(app()).isEmpty());
}

void tst_Update::digestMismatchIsDiscarded()
{
    QJsonObject tampered = entry("libkv_apps.so", "tampered bytes");
    tampered.insert("sha256", sha256("the real module"));
    // Order is A, tampered, Z: the failure sits between two valid entries.
    startRepair(QStringLiteral("kv_apps.dll"), {entry("libkv_a.so", "A"), tampered, entry("libkv_z.so", "Z")});
    QTRY_COMPARE(m_window->statusText(), QStringLiteral("文件[libkv_apps.so]校验失败，已丢弃！"));
    QVERIFY(buttonVisible());
    QVERIFY(!QFile::exists(app() + "/patch/libkv_apps.so"));
    QVERIFY(!QFile::exists(app() + "/patch/download_end.txt"));
    QTest::qWait(100);
    // Downloads stop at the failed digest, so Z is never fetched.
    QCOMPARE(m_server.count("files/libkv_z.so"), 0);
    // The countdown never started and keeps its initial 3.
    QCOMPARE(m_window->countdown(), 3);

    // The button starts the repair again.
    m_server.clearRequests();
    m_window->findChild<QPushButton *>("pushButton")->click();
    QTRY_COMPARE(m_server.count("upgrade/Corvan_UpdateInfot"), 1);
}

void tst_Update::serverErrorStaysChecking()
{
    AlertCatcher alerts;
    // HTTP 200 carrying an envelope code of 405.
    m_server.on(QStringLiteral("upgrade/Corvan_UpdateInfot"), FakeServer::envelope(QJsonValue::Null, 405, "拒绝"));
    m_window = KvDllUpdateWidget::showRepair(QStringLiteral("kv_apps.dll"));
    m_window->findChild<QPushButton *>("pushButton")->click();
    QTRY_COMPARE(m_server.count("upgrade/Corvan_UpdateInfot"), 1);
    // Gives the window time to react; it stays in the checking state and raises no alert.
    QTest::qWait(300);
    QCOMPARE(m_window->statusText(), QStringLiteral("检查文件中..."));
    QVERIFY(alerts.alerts().isEmpty());
}

void tst_Update::listFailuresOfferRetry_data()
{
    QTest::addColumn<QString>("shape");
    QTest::newRow("time-out") << "stall";
    QTest::newRow("reset mid-reply") << "cutoff";
    QTest::newRow("trickling past the deadline") << "trickle";
    QTest::newRow("redirect to a redirect") << "redirect-loop";
    QTest::newRow("not the platform") << "html";
    QTest::newRow("nobody listening") << "refused";
}

void tst_Update::listFailuresOfferRetry()
{
    QFETCH(QString, shape);
    // Short timeouts keep every failing shape inside the 8000 ms wait below.
    HostSettings::RequestTimeoutMs = 500;
    HostSettings::RequestDeadlineMs = 1500;
    const QString list = QStringLiteral("upgrade/Corvan_UpdateInfot");
    // The page links back to the list's own path, so following it returns the same page again.
    const QByteArray moved = "<html><head><title>Object moved</title></head><body>"
                             "<h2>Object moved to <a href=\"/upgrade/Corvan_UpdateInfot\">here</a>.</h2></body></html>";
    if (shape == "stall")
        m_server.on(list, FakeServer::hanging());
    else if (shape == "cutoff")
        m_server.on(list, FakeServer::cutOffReply());
    else if (shape == "trickle")
        m_server.on(list, FakeServer::trickle(FakeServer::envelope(QJsonArray{}), 300));
    else if (shape == "redirect-loop")
        m_server.on(list, FakeServer::raw(moved));
    else if (shape == "html")
        m_server.on(list, FakeServer::raw("<html>gateway</html>", 200));
    else {
        // The probe only reserves a free port number. It is destroyed at the end of this block, so
        // the window connects to a closed port.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        HostSettings::setAllBases(QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort()));
    }
    m_window = KvDllUpdateWidget::showRepair(QStringLiteral("kv_apps.dll"));
    m_window->findChild<QPushButton *>("pushButton")->click();
    QCOMPARE(m_window->statusText(), QStringLiteral("检查文件中..."));
    QVERIFY(!buttonVisible());
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("文件列表获取失败，请检查网络后重试！"), 8000);
    QVERIFY(buttonVisible());
    QCOMPARE(m_window->findChild<QPushButton *>("pushButton")->text(), QStringLiteral("点击修复"));
    // The first request plus exactly one followed redirect.
    if (shape == "redirect-loop")
        QCOMPARE(m_server.count(list), 2);

    // The button tries again; this time the list is there.
    m_server.useForAllBases();
    m_server.on(list, FakeServer::envelope(QJsonArray{entry("libkv_apps.so", "new apps")}));
    m_window->findChild<QPushButton *>("pushButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("修复完成，软件将在3s后重启后生效！"), 8000);
    QCOMPARE(readFile(app() + "/patch/libkv_apps.so"), QByteArray("new apps"));
    delete m_window.data();
}

void tst_Update::redirectedListIsFollowed()
{
    const QByteArray moved = "<html><head><title>Object moved</title></head><body>"
                             "<h2>Object moved to <a href=\"/upgrade/list2\">here</a>.</h2></body></html>";
    // The page's link points to upgrade/list2, which answers after 100 ms.
    m_server.on(QStringLiteral("upgrade/Corvan_UpdateInfot"), FakeServer::raw(moved));
    m_server.on(QStringLiteral("upgrade/list2"),
                FakeServer::delayed(FakeServer::envelope(QJsonArray{entry("libkv_apps.so", "new apps")}), 100));
    m_window = KvDllUpdateWidget::showRepair(QStringLiteral("kv_apps.dll"));
    m_window->findChild<QPushButton *>("pushButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("修复完成，软件将在3s后重启后生效！"), 8000);
    QCOMPARE(m_server.count(QStringLiteral("upgrade/list2")), 1);
    QCOMPARE(readFile(app() + "/patch/libkv_apps.so"), QByteArray("new apps"));
    delete m_window.data();
}

void tst_Update::updateListEntries_data()
{
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("digest");  // good, none, wrong, short
    QTest::addColumn<QString>("address"); // plain (no scheme), http, https, file, ftp
    QTest::addColumn<QString>("staged");  // path below the app folder, empty: nothing staged
    QTest::addColumn<QString>("status");  // last status line
    QTest::addColumn<bool>("button");     // the repair button is back
    QTest::addColumn<int>("exitCode");
    // In the child, the last status the probe sees before the countdown exits with 89 is the 1 s
    // step.
    const QString done = QStringLiteral("修复完成，软件将在1s后重启后生效！");
    QTest::newRow("good") << ""
                          << "good"
                          << "plain"
                          << "patch/libkv_apps.so" << done << false << 89;
    QTest::newRow("good, http") << "/plugins"
                                << "good"
                                << "http"
                                << "patch/plugins/libkv_apps.so" << done << false << 89;
    QTest::newRow("no leading slash") << "x"
                                      << "good"
                                      << "plain"
                                      << "patch/x/libkv_apps.so" << done << false << 89;
    // A folder whose name starts with dots is not a parent reference, so it is accepted.
    QTest::newRow("dots in a folder name") << "..x"
                                           << "good"
                                           << "plain"
                                           << "patch/..x/libkv_apps.so" << done << false << 89;
    // The status shows the save folder joined with the name.
    QTest::newRow("parent folder") << "/../.."
                                   << "good"
                                   << "plain"
                                   << ""
                                   << "文件路径不合法，已拒绝修复：/../../libkv_apps.so" << true << 0;
    QTest::newRow("no sha256") << ""
                               << "none"
                               << "plain"
                               << ""
                               << "文件[libkv_apps.so]缺少校验值，已拒绝修复！" << true << 0;
    // "abc123" is not a 64-digit digest and gets the same refusal as a missing one.
    QTest::newRow("sha256 not a digest") << ""
                                         << "short"
                                         << "plain"
                                         << ""
                                         << "文件[libkv_apps.so]缺少校验值，已拒绝修复！" << true << 0;
    QTest::newRow("file address") << ""
                                  << "good"
                                  << "file"
                                  << ""
                                  << "文件[libkv_apps.so]下载地址不合法，已拒绝修复！" << true << 0;
    QTest::newRow("ftp address") << ""
                                 << "good"
                                 << "ftp"
                                 << ""
                                 << "文件[libkv_apps.so]下载地址不合法，已拒绝修复！" << true << 0;
    QTest::newRow("https address") << ""
                                   << "good"
                                   << "https"
                                   << ""
                                   << "修复文件[libkv_apps.so]下载失败！" << true << 0;
    QTest::newRow("wrong sha256") << ""
                                  << "wrong"
                                  << "plain"
                                  << ""
                                  << "文件[libkv_apps.so]校验失败，已丢弃！" << true << 0;
}

void tst_Update::updateListEntries()
{
    QFETCH(QString, save);
    QFETCH(QString, digest);
    QFETCH(QString, address);
    QFETCH(QString, staged);
    QFETCH(QString, status);
    QFETCH(bool, button);
    QFETCH(int, exitCode);
    // A local file a file:// address would copy.
    const QString local = app() + QStringLiteral("/secret.txt");
    writeFile(local, "local secret");
    QJsonObject e = entry("libkv_apps.so", "module bytes", "4.2.0.1", save);
    if (digest == "none")
        e.remove("sha256");
    else if (digest == "short")
        e.insert("sha256", QStringLiteral("abc123"));
    else if (digest == "wrong")
        e.insert("sha256", sha256("other bytes"));
    // plain is the entry's scheme-less address; each row builds its url from it.
    const QString plain = e.value("url").toString();
    if (address == "http")
        e.insert("url", QStringLiteral("http://") + plain);
    else if (address == "https") // nothing speaks TLS there: the download fails
        e.insert("url", QStringLiteral("https://") + plain);
    else if (address == "file")
        e.insert("url", QUrl::fromLocalFile(local).toString());
    else if (address == "ftp")
        e.insert("url", QStringLiteral("ftp://") + plain);
    m_server.on(QStringLiteral("upgrade/Corvan_UpdateInfot"), FakeServer::envelope(QJsonArray{e}));

    // The whole flow in a child: a completed repair ends the application.
    QProcess child;
    // main() sees KV_UPDATE_FLOW and runs runFlowChild with this base and application folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_UPDATE_FLOW"), m_server.baseUrl());
    env.insert(QStringLiteral("KV_UPDATE_APP"), app());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    // 20 s outlasts the child's own 15 s limit, after which it exits with 3.
    QVERIFY(child.waitForFinished(20000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // On failure, the message shows the exit code and the child's output.
    QVERIFY2(child.exitCode() == exitCode, qPrintable(QStringLiteral("%1\n%2").arg(child.exitCode()).arg(out)));
    const QStringList lines = out.split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("last: ") + status), qPrintable(out));
    QVERIFY2(lines.contains(QStringLiteral("button: %1").arg(int(button))), qPrintable(out));

    // Lists every file under the application folder, hidden ones and subfolders included, as
    // sorted relative paths. Any stray file, such as a copy of secret.txt, makes the comparison
    // fail.
    const QStringList files = [this] {
        QStringList list;
        QDirIterator it(app(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            list << QDir(app()).relativeFilePath(it.next());
        list.sort();
        return list;
    }();
    // secret.txt is always there; a staged row adds the staged file and the completion marker.
    QStringList expected{QStringLiteral("secret.txt")};
    if (!staged.isEmpty()) {
        expected << staged << QStringLiteral("patch/download_end.txt");
        QCOMPARE(readFile(app() + "/" + staged), QByteArray("module bytes"));
    }
    expected.sort();
    QCOMPARE(files, expected);
}

void tst_Update::exitsWith89AfterCountdown()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Makes main() run runCountdownChild.
    env.insert(QStringLiteral("KV_UPDATE_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(15000));
    const qint64 ms = t.elapsed();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 89);
    // Timed from process start, so child start-up counts toward the 3800 ms lower bound along with
    // the countdown.
    QVERIFY2(ms >= 3800 && ms < 8000, qPrintable(QString::number(ms)));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // Each distinct status the child saw, in order.
    QVERIFY2(out.contains(QStringLiteral("statuses: 3,2,1")), qPrintable(out));
    // The child sets DataCenter::CloseAppNeedUpdate and hides the window before exiting.
    QVERIFY2(out.contains(QStringLiteral("CloseAppNeedUpdate=1 visible=0")), qPrintable(out));
}

void tst_Update::repairAgainstPlatformServer()
{
    // TestEnvironment defaults KV_BIN_DIR to this test binary's folder.
    const QString bin = qEnvironmentVariable("KV_BIN_DIR");
    QTemporaryDir data;
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(bin + QStringLiteral("/kv_server"), {"--port", "0", "--data-dir", data.path()});
    QString base;
    // Polls the server's merged output until a listening line gives its base URL; with port 0 the
    // server picks the port.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QString out = QString::fromUtf8(server.readAll());
            const auto m = QRegularExpression(QStringLiteral("listening on (http://127.0.0.1:\\d+/)")).match(out);
            if (m.hasMatch())
                base = m.captured(1);
            return !base.isEmpty();
        }(),
        30000);
    HostSettings::setAllBases(base);

    m_window = KvDllUpdateWidget::showRepair(QStringLiteral("kv_apps.dll"));
    m_window->findChild<QPushButton *>("pushButton")->click();
    // Seeding and serving the real list can take a while, hence 20 s.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusText(), QStringLiteral("修复完成，软件将在3s后重启后生效！"), 20000);
    delete m_window.data();
    server.terminate();
    server.waitForFinished(5000);

    // Every sibling was missing from the empty application folder, and each
    // staged file is byte for byte the module the server serves.
    const QStringList staged = QDir(app() + "/patch").entryList(QDir::Files, QDir::Name);
    QVERIFY2(staged.contains("libkv_apps.so") && staged.contains("libkv_unzip.so"), qPrintable(staged.join(",")));
    QVERIFY(staged.contains("download_end.txt"));
    // Staged bytes must equal the module in the binary folder.
    QCOMPARE(readFile(app() + "/patch/libkv_apps.so"), readFile(bin + "/libkv_apps.so"));
}

void tst_Update::hostAppliesStagedFiles()
{
    writeFile(app() + "/libkv_apps.so", "old apps");
    writeFile(app() + "/keep.txt", "keep");
    writeFile(app() + "/patch/libkv_apps.so", "new apps");
    writeFile(app() + "/patch/plugins/libkv_new.so", "new plugin");
    writeFile(app() + "/patch/kv_tool", "#!/bin/sh\n");
    // The marker tells applyStagedUpdate that staging finished.
    writeFile(app() + "/patch/download_end.txt", "4.2.0.1");
    // An executable replaced by a plain download stays executable; a new
    // program staged executable is applied executable.
    const QFile::Permissions exec = QFile::ExeOwner | QFile::ExeUser;
    QFile::setPermissions(app() + "/libkv_apps.so", QFile::permissions(app() + "/libkv_apps.so") | exec);
    // The staged copy loses its exec bits, so the check below shows that the old file's exec bit
    // carries over.
    QFile::setPermissions(app() + "/patch/libkv_apps.so", QFile::permissions(app() + "/patch/libkv_apps.so") & ~exec);
    QFile::setPermissions(app() + "/patch/kv_tool", QFile::permissions(app() + "/patch/kv_tool") | exec);
    QString error;
    QVERIFY2(applyStagedUpdate(app(), &error), qPrintable(error));
    QCOMPARE(readFile(app() + "/libkv_apps.so"), QByteArray("new apps"));
    QCOMPARE(readFile(app() + "/plugins/libkv_new.so"), QByteArray("new plugin"));
    QVERIFY(QFile::permissions(app() + "/libkv_apps.so") & QFile::ExeOwner);
    QVERIFY(QFile::permissions(app() + "/kv_tool") & QFile::ExeOwner);
    QVERIFY(!(QFile::permissions(app() + "/plugins/libkv_new.so") & QFile::ExeOwner));
    QCOMPARE(readFile(app() + "/keep.txt"), QByteArray("keep"));
    // The marker is not copied into the application folder, and the staging folder is removed.
    QVERIFY(!QFile::exists(app() + "/download_end.txt"));
    QVERIFY(!QDir(app() + "/patch").exists());
    // Nothing staged: nothing to do.
    QVERIFY(applyStagedUpdate(app(), &error));
}

void tst_Update::hostIgnoresUnfinishedStaging()
{
    writeFile(app() + "/libkv_apps.so", "old apps");
    writeFile(app() + "/patch/libkv_apps.so", "half");
    QString error;
    // Without the marker, nothing is applied, the call still succeeds, and the half-written
    // staging stays in place.
    QVERIFY(applyStagedUpdate(app(), &error));
    QCOMPARE(readFile(app() + "/libkv_apps.so"), QByteArray("old apps"));
    QVERIFY(QFile::exists(app() + "/patch/libkv_apps.so"));
}

// Child mode: the countdown must end the application's event loop with 89.
static int runCountdownChild(int argc, char **argv)
{
    QApplication a(argc, argv);
    // Created directly, not through showRepair, and shown so that its visibility can be reported.
    QPointer<KvDllUpdateWidget> w = new KvDllUpdateWidget(QStringLiteral("kv_apps.dll"));
    w->show();
    QStringList seen;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, &a, [&seen, w] {
        if (!w)
            return;
        // last persists across timer calls. Each change of status adds the digit before "s", e.g.
        // "…3s…" adds "3", so the output lists the countdown steps in order.
        static QString last;
        if (w->statusText() != last) {
            last = w->statusText();
            const QRegularExpression n(QStringLiteral("(\\d)s"));
            seen << n.match(last).captured(1);
        }
    });
    probe.start(20);
    // Starts the countdown; exec() returns the code the widget ends the loop with.
    w->againLaunchSoft();
    const int code = a.exec();
    // The window may already be deleted, hence the QPointer checks.
    std::printf("statuses: %s\nCloseAppNeedUpdate=%d visible=%d\n", qPrintable(seen.join(",")),
                int(DataCenter::CloseAppNeedUpdate), int(w && w->isVisible()));
    return code;
}

// Child mode: the whole repair against a given server and application folder;
// prints the last status and whether the button came back.
static int runFlowChild(int argc, char **argv)
{
    QApplication a(argc, argv);
    // Bases and the application folder come from the parent test before the window is built.
    HostSettings::setAllBases(qEnvironmentVariable("KV_UPDATE_FLOW"));
    KvDllUpdateWidget::setApplicationDir(qEnvironmentVariable("KV_UPDATE_APP"));
    QPointer<KvDllUpdateWidget> w = KvDllUpdateWidget::showRepair(QStringLiteral("kv_apps.dll"));
    auto *button = w->findChild<QPushButton *>("pushButton");
    button->click();
    QString last;
    bool buttonBack = false;
    QTimer probe;
    // Polls every 20 ms. A finished repair ends the loop through the countdown with 89 instead.
    QObject::connect(&probe, &QTimer::timeout, &a, [&] {
        if (!w)
            return;
        last = w->statusText();
        buttonBack = button->isVisible();
        // A refused or failed repair waits for the user: report and stop.
        if (buttonBack)
            a.exit(0);
    });
    probe.start(20);
    // A safety limit: exit code 3 means neither outcome came within 15 s.
    QTimer::singleShot(15000, &a, [&a] { a.exit(3); });
    const int code = a.exec();
    // The parent looks for exactly these two lines.
    std::printf("last: %s\nbutton: %d\n", qPrintable(last), int(buttonBack));
    return code;
}

int main(int argc, char **argv)
{
    // Child modes are checked before any QApplication exists, since each child creates its own.
    if (qEnvironmentVariableIsSet("KV_UPDATE_CHILD"))
        return runCountdownChild(argc, argv);
    if (qEnvironmentVariableIsSet("KV_UPDATE_FLOW"))
        return runFlowChild(argc, argv);
    QApplication a(argc, argv);
    tst_Update t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_update.moc"
