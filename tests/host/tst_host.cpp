/*
 * Qt Test cases for the host side: settings from an ini file, the environment and the command
 * line; the login call and its failure reasons; the session it fills; the start-up connecting
 * dialog; the relogin dialog; and loading the manager module. Each case stands up its own server,
 * either a FakeServer with per-path handlers or the real kv_server binary, and then checks the
 * static state in DataCenter and HostSettings. That state is shared by all cases, so init() wipes
 * it before every case. Widgets are found by button text, echo mode or label style, not by object
 * names.
 */
#include "ConnectingDialog.h"
#include "CustomTabWidget.h"
#include "DataCenter.h"
#include "FakeServer.h"
#include "HostConfig.h"
#include "HostSettings.h"
#include "LoginClient.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "ManagerModule.h"
#include "NetRequestObjecet.h"

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// The host's own work: settings, the login and its reasons, the session it
// fills, and loading the module without ever crashing on a bad one.
class TestHost : public QObject
{
    Q_OBJECT

private:
    // Empty when the variable is unset, as when the binary is started by hand.
    static QString binDir() { return qEnvironmentVariable("KV_BIN_DIR"); }
    // A loopback port nobody listens on.
    static int closedPort()
    {
        // Listening on port 0 lets the system pick a free loopback port. Closing the probe
        // straight after leaves that port with no listener, so connections to it are refused until
        // a FakeServer is started on it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const int port = probe.serverPort();
        probe.close();
        return port;
    }
    // What the platform answers to a good login.
    static QJsonObject loginData(const QString &token)
    {
        // The token appears three times: as the token, inside the cookie and in the headers
        // object. Tests that check HttpHeadMap or CookieVar therefore see the same value.
        return QJsonObject{{"token", token},
                           {"cookie", "kvsession=" + token},
                           {"headers", QJsonObject{{"token", token}, {"companyid", "1001"}}},
                           {"companyid", "1001"},
                           {"yonghuid", "u7"},
                           {"phone", "13800000000"},
                           {"ismanager", true}};
    }
    // Returns the first button whose text matches exactly, or nullptr when no button has that
    // text.
    static QPushButton *button(QWidget *w, const QString &text)
    {
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // The password field is found by its Password echo mode, so the phone field is never returned
    // even though both are QLineEdits.
    static QLineEdit *passwordEdit(QWidget *w)
    {
        for (QLineEdit *e : w->findChildren<QLineEdit *>())
            if (e->echoMode() == QLineEdit::Password)
                return e;
        return nullptr;
    }
    // An error counts only while its label is visible and its style sheet contains that colour
    // value. It returns an empty string when no such label is found.
    static QString shownError(QWidget *w)
    {
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->isVisible() && l->styleSheet().contains("220,60,60"))
                return l->text();
        return QString();
    }

private slots:
    // QtTest calls this before every test function. It keeps session, settings and the password
    // variable from one case out of the next. The short delays let the connecting cases finish in
    // well under a second.
    void init()
    {
        DataCenter::resetSession();
        HostSettings::resetDefaults();
        qunsetenv("KV_CLIENT_PASSWORD");
        ConnectingDialog::RetryDelayMs = 200;
        ConnectingDialog::ShowAfterMs = 150;
    }

    // Each row picks how the server behaves, whether credentials are given, whether the user
    // cancels, and what run() and the login status should be. It also says whether the dialog must
    // have become visible.
    void connectingAtStart_data()
    {
        QTest::addColumn<QString>("server"); // up, late, down
        QTest::addColumn<bool>("withLogin");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("outcome"); // QDialog::Accepted / Rejected
        QTest::addColumn<int>("status");  // LoginResult status when accepted
        QTest::addColumn<bool>("shown");
        QTest::newRow("server answers at once")
            << "up" << true << false << int(QDialog::Accepted) << int(LoginResult::Ok) << false;
        QTest::newRow("wrong password at once")
            << "refuses" << true << false << int(QDialog::Accepted) << int(LoginResult::Refused) << false;
        QTest::newRow("server comes up later")
            << "late" << true << false << int(QDialog::Accepted) << int(LoginResult::Ok) << true;
        QTest::newRow("no credentials, server comes up later")
            << "late" << false << false << int(QDialog::Accepted) << int(LoginResult::Ok) << true;
        // No login result exists after a rejection, so the status of -1 is never compared.
        QTest::newRow("user gives up") << "down" << true << true << int(QDialog::Rejected) << -1 << true;
    }
    void connectingAtStart()
    {
        QFETCH(QString, server);
        QFETCH(bool, withLogin);
        QFETCH(bool, cancel);
        QFETCH(int, outcome);
        QFETCH(int, status);
        QFETCH(bool, shown);
        // Only the password "pw" is accepted. Anything else gets the 401 envelope, which the
        // refuses row turns into LoginResult::Refused.
        FakeServer fake;
        fake.on("host/login", [](const FakeServer::Request &r) {
            return QJsonDocument::fromJson(r.body).object().value("password").toString() == "pw"
                       ? FakeServer::envelope(loginData("t-start"))
                       : FakeServer::envelope(QJsonValue(), 401, QStringLiteral("账号或密码错误！"));
        });
        // Only the "up" and "refuses" rows listen at once. For "late" the probe starts the server,
        // and for "down" nothing ever listens.
        const int port = closedPort();
        if (server == "up" || server == "refuses")
            QVERIFY(fake.startOn(port));
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
        ConnectingDialog dialog(base, withLogin ? "13800000000" : QString(),
                                withLogin ? (server == "refuses" ? "bad" : "pw") : QString());

        // What the user sees while the server is away.
        bool visible = false;
        bool busy = false;
        QString statusLine;
        int triesSoFar = 0;
        // At 700 ms, with ShowAfterMs 150 and RetryDelayMs 200, a dialog still retrying has shown
        // itself and tried at least twice. This probe records what is on screen and then either
        // cancels or brings the server up.
        QTimer::singleShot(700, &dialog, [&] {
            visible = dialog.isVisible();
            const auto *bar = dialog.findChild<QProgressBar *>();
            // A progress bar with maximum 0 is the busy form, with no known end.
            busy = bar && bar->isVisible() && bar->maximum() == 0;
            statusLine = dialog.statusText();
            triesSoFar = dialog.attempts();
            if (cancel)
                button(&dialog, QStringLiteral("取消"))->click();
            else if (server == "late")
                fake.startOn(port);
        });
        QElapsedTimer t;
        t.start();
        // run() returns an int, so it is compared with the QDialog codes stored as ints in the
        // rows.
        QCOMPARE(dialog.run(), outcome);
        if (shown) {
            QVERIFY(visible);
            QVERIFY(busy);
            QVERIFY2(statusLine.contains(QStringLiteral("无法连接服务器")) &&
                         statusLine.contains(QStringLiteral("重试")),
                     qPrintable(statusLine));
            QVERIFY2(triesSoFar >= 2, qPrintable(QString::number(triesSoFar)));
        } else {
            // An answer at once never flashes the window.
            QVERIFY(t.elapsed() < 650);
            QCOMPARE(dialog.attempts(), 1);
        }
        QVERIFY(!dialog.isVisible());
        if (outcome == QDialog::Accepted) {
            QCOMPARE(int(dialog.loginResult().status), status);
            if (status == LoginResult::Ok && withLogin)
                QCOMPARE(dialog.loginResult().data.value("token").toString(), QStringLiteral("t-start"));
        } else {
            // No more tries after giving up.
            const int tries = dialog.attempts();
            // 600 ms covers three retry delays of 200 ms, so any retry still scheduled after
            // cancelling would raise the count.
            QTest::qWait(600);
            QCOMPARE(dialog.attempts(), tries);
        }
    }

    void lostLoginOffersLoginAgain()
    {
        // The data handler answers "fresh" only to the t-new token and cookie. The session is
        // first filled with t-old, so every data call fails with the lost-login message until the
        // relogin succeeds.
        FakeServer server;
        QVERIFY(server.start());
        server.useForAllBases();
        server.on("x/data", [](const FakeServer::Request &r) {
            return r.header("token") == "t-new" && r.header("cookie") == "kvsession=t-new"
                       ? FakeServer::envelope(QStringLiteral("fresh"))
                       : FakeServer::envelope(QJsonValue(), 400, QStringLiteral("登录已失效，请重新登录！"));
        });
        server.on("host/login", [](const FakeServer::Request &r) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            return body.value("phone").toString() == "13800000000" && body.value("password").toString() == "pw"
                       ? FakeServer::envelope(loginData("t-new"))
                       : FakeServer::envelope(QJsonValue(), 401, QStringLiteral("账号或密码错误！"));
        });
        LoginClient::applySession(loginData("t-old").toVariantMap(), server.baseUrl());

        // The page is added as a tab, and each request is parented to it, so the requests belong
        // to an open page and are deleted with it.
        MainWindow window;
        window.show();
        auto *page = new QWidget;
        window.tabs()->addTabWidget(QStringLiteral("管理中心"), page);
        QSignalSpy renewed(&window, &MainWindow::sessionRenewed);

        // Two calls of an open page fail at once: one dialog.
        for (int i = 0; i < 2; ++i)
            (new NetRequestObjecet(page))->postForm(server.baseUrl() + "x/data", {});
        QTRY_VERIFY(window.reloginDialog() && window.reloginDialog()->isVisible());
        // The wait gives the second failure time to arrive, so a second dialog would be counted if
        // one were opened.
        QTest::qWait(150);
        QCOMPARE(window.findChildren<LoginDialog *>().size(), 1);
        QVERIFY(!DataCenter::UserOnline);
        LoginDialog *dialog = window.reloginDialog();
        QCOMPARE(dialog->phone(), QStringLiteral("13800000000"));
        // The phone comes from the old session and cannot be edited, so only the password is asked
        // for.
        QVERIFY(dialog->findChildren<QLineEdit *>().first()->isReadOnly());
        QCOMPARE(shownError(dialog), QStringLiteral("登录已失效，请重新登录！"));

        // Giving up leaves the old session; the next lost login asks again.
        dialog->reject();
        QTRY_VERIFY(!window.reloginDialog());
        QCOMPARE(DataCenter::HttpHeadMap.value("token").toString(), QStringLiteral("t-old"));
        QCOMPARE(renewed.count(), 0);
        (new NetRequestObjecet(page))->postForm(server.baseUrl() + "x/data", {});
        QTRY_VERIFY(window.reloginDialog() && window.reloginDialog()->isVisible());
        dialog = window.reloginDialog();

        // A wrong password keeps the dialog; the right one renews the session.
        passwordEdit(dialog)->setText("nope");
        button(dialog, QStringLiteral("登录"))->click();
        QCOMPARE(shownError(dialog), QStringLiteral("账号或密码错误！"));
        QVERIFY(dialog->isVisible());
        passwordEdit(dialog)->setText("pw");
        button(dialog, QStringLiteral("登录"))->click();
        QTRY_COMPARE(renewed.count(), 1);
        QTRY_VERIFY(!window.reloginDialog());
        QVERIFY(DataCenter::UserOnline);
        QCOMPARE(DataCenter::HttpHeadMap.value("token").toString(), QStringLiteral("t-new"));

        // The open tab is still there and its next call goes with the new session.
        QCOMPARE(window.tabs()->count(), 1);
        // The tab was not rebuilt, yet its new request is sent with t-new and so gets the "fresh"
        // payload through loadSuccess.
        auto *again = new NetRequestObjecet(page);
        QSignalSpy ok(again, &NetRequestObjecet::loadSuccess);
        again->postForm(server.baseUrl() + "x/data", {});
        QTRY_COMPARE(ok.count(), 1);
        QCOMPARE(ok.at(0).at(0).value<QJsonValue>().toString(), QStringLiteral("fresh"));
    }

    void settingsFromIniAndCommandLine()
    {
        QTemporaryDir dir;
        QFile ini(dir.filePath("kv_client.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The password in the file is there to show that it is ignored. The password comes from
        // KV_CLIENT_PASSWORD instead.
        ini.write("[servers]\napp=http://10.1.2.3:9000\napi=http://10.1.2.3:9001/\n"
                  "[security]\nscrambler_unlock=abc123\n[network]\ntimeout_ms=5000\ndeadline_ms=90000\n"
                  "[login]\nphone=13900000000\npassword=not-read\n");
        ini.close();
        qputenv("KV_CLIENT_PASSWORD", "from-env");

        // A whole exchange may take two minutes unless the settings say otherwise.
        QCOMPARE(HostSettings::RequestDeadlineMs, 120000);
        HostConfig cfg;
        QString error;
        QVERIFY2(cfg.load({"kv_client"}, dir.path(), &error), qPrintable(error));
        QCOMPARE(HostSettings::AppServerBase, QStringLiteral("http://10.1.2.3:9000/"));
        QCOMPARE(HostSettings::ApiServerBase, QStringLiteral("http://10.1.2.3:9001/"));
        QCOMPARE(HostSettings::ScramblerUnlockValue, QStringLiteral("abc123"));
        QCOMPARE(HostSettings::RequestTimeoutMs, 5000);
        QCOMPARE(HostSettings::RequestDeadlineMs, 90000);
        QCOMPARE(cfg.phone, QStringLiteral("13900000000"));
        QCOMPARE(cfg.password, QStringLiteral("from-env")); // never from the file
        QCOMPARE(cfg.moduleDir, dir.path());

        // Settings are static, so this second load overwrites the values from the first. The
        // --server option sets the app and community bases together.
        HostConfig over;
        QVERIFY(
            over.load({"kv_client", "--server", "http://127.0.0.1:1", "--phone", "13700000000", "--heyan-after", "50"},
                      dir.path(), &error));
        QCOMPARE(HostSettings::AppServerBase, QStringLiteral("http://127.0.0.1:1/"));
        QCOMPARE(HostSettings::CommunityServerBase, QStringLiteral("http://127.0.0.1:1/"));
        QCOMPARE(over.phone, QStringLiteral("13700000000"));
        QCOMPARE(over.heyanAfterMs, 50);

        HostConfig bad;
        // A value that is not a number makes load() fail with an error naming the option. A
        // missing --ini file also fails.
        QVERIFY(!bad.load({"kv_client", "--quit-after", "soon"}, dir.path(), &error));
        QVERIFY(error.contains("--quit-after"));
        QVERIFY(!bad.load({"kv_client", "--ini", dir.filePath("missing.ini")}, dir.path(), &error));
    }

    void loginReasons_data()
    {
        // Scripts 2 and 3 never reach the fake server. Script 2 uses a port with no listener and
        // script 3 uses an address that is not a URL.
        QTest::addColumn<int>(
            "script"); // 0 wrong password, 1 not JSON, 2 nobody listening, 3 bad address, 4 silent server
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("wrong password") << 0 << int(LoginResult::Refused) << "账号或密码错误！";
        QTest::newRow("not the platform") << 1 << int(LoginResult::BadReply) << "无法识别";
        QTest::newRow("server unreachable") << 2 << int(LoginResult::Unreachable) << "无法连接服务器";
        QTest::newRow("no address") << 3 << int(LoginResult::Unreachable) << "服务器地址无效";
        QTest::newRow("server never answers") << 4 << int(LoginResult::Unreachable) << "超时";
    }
    void loginReasons()
    {
        QFETCH(int, script);
        QFETCH(int, status);
        QFETCH(QString, messagePart);
        FakeServer server;
        QVERIFY(server.start());
        QString base = server.baseUrl();
        if (script == 0)
            server.on("host/login", FakeServer::envelope(QJsonValue(), 401, QStringLiteral("账号或密码错误！")));
        else if (script == 1)
            server.on("host/login", FakeServer::raw("<html>gateway</html>"));
        else if (script == 2)
            base = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
        else if (script == 3)
            base = QStringLiteral("not a url");
        else
            server.on("host/login", FakeServer::hanging());
        // A short timeout keeps the hanging-server row quick; that row's message must then mention
        // the timeout.
        HostSettings::RequestTimeoutMs = 1500;

        const LoginResult r = LoginClient::login(base, "13800000000", "secret");
        QCOMPARE(int(r.status), status);
        QVERIFY2(r.message.contains(messagePart), qPrintable(r.message));
        // No failure message may echo the password back.
        QVERIFY(!r.message.contains("secret"));
        // Only the scripts that reach the fake server recorded a request. It must be a JSON POST
        // carrying the phone in its body.
        if (script < 2 || script == 4) {
            const FakeServer::Request req = server.requestsTo("host/login").value(0);
            QCOMPARE(req.method, QStringLiteral("POST"));
            QVERIFY(req.header("content-type").startsWith("application/json"));
            QCOMPARE(QJsonDocument::fromJson(req.body).object().value("phone").toString(),
                     QStringLiteral("13800000000"));
        }
    }

    void loginAgainstThePlatformServerFillsTheSession()
    {
        QTemporaryDir data;
        QProcess server;
        // The platform server is started from KV_BIN_DIR with port 0 and an empty data directory.
        // It prints the address it chose.
        server.setProgram(binDir() + "/kv_server");
        server.setArguments({"--port", "0", "--data-dir", data.path()});
        server.start();
        QVERIFY(server.waitForStarted());
        QString out;
        QRegularExpressionMatch m;
        // Output arrives in pieces, so it is collected across polls until the "listening on" line
        // with the base URL appears, for up to two minutes.
        QTRY_VERIFY_WITH_TIMEOUT((out += server.readAllStandardOutput(),
                                  m = QRegularExpression("listening on (http://127\\.0\\.0\\.1:\\d+/)").match(out),
                                  m.hasMatch()),
                                 120000);
        const QString base = m.captured(1);

        const LoginResult wrong = LoginClient::login(base, "13800000000", "1234567");
        QCOMPARE(int(wrong.status), int(LoginResult::Refused));
        QCOMPARE(wrong.message, QStringLiteral("账号或密码错误！"));

        // Set before login: the session's KVFUCNTIONPASSWORD is expected to come from this
        // setting, not from the server's reply.
        HostSettings::ScramblerUnlockValue = QStringLiteral("unlock-from-settings");
        const LoginResult r = LoginClient::login(base, "13800000000", "123456");
        QCOMPARE(int(r.status), int(LoginResult::Ok));
        LoginClient::applySession(r.data, base);
        QCOMPARE(DataCenter::CompanyID, QStringLiteral("1001"));
        QCOMPARE(DataCenter::UserPhoneNumber, QStringLiteral("13800000000"));
        QVERIFY(!DataCenter::YongHuID.isEmpty());
        QVERIFY(DataCenter::isManager);
        QVERIFY(DataCenter::UserOnline);
        QCOMPARE(DataCenter::HttpHeadMap.value("token").toString(), r.data.value("token").toString());
        QCOMPARE(DataCenter::HttpHeadMap.value("companyid").toString(), QStringLiteral("1001"));
        QCOMPARE(DataCenter::CookieVar.toString(), r.data.value("cookie").toString());
        QCOMPARE(DataCenter::CookieWeb.size(), 1);
        // The single web cookie is scoped to the host of the base URL, 127.0.0.1.
        QCOMPARE(DataCenter::CookieWeb.first().domain(), QStringLiteral("127.0.0.1"));
        QCOMPARE(DataCenter::KVFUCNTIONPASSWORD, QStringLiteral("unlock-from-settings"));
        QCOMPARE(DataCenter::CorvanCityId, r.data.value("corvanCityId").toString());

        server.terminate();
        server.waitForFinished(5000);
    }

    void runsByHandOutsideCTest()
    {
        // Started from a shell: none of the variables CTest sets.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removing these leaves the child without KV_BIN_DIR, so binDir() returns empty there, and
        // without the display and runtime variables the CTest run provides.
        for (const char *name :
             {"KV_BIN_DIR", "KV_SOURCE_DIR", "QT_QPA_PLATFORM", "FONTCONFIG_FILE", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(name));
        env.remove(QStringLiteral("DISPLAY"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The child runs this same test binary with only moduleLoading. Merged channels put its
        // stdout and stderr into one readAll().
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("moduleLoading")});
        QVERIFY(child.waitForFinished(60000));
        const QString out = QString::fromUtf8(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(out));
        // The "the module" row must still pass in that bare environment, not only the failure
        // rows.
        QVERIFY2(out.contains(QStringLiteral("PASS   : TestHost::moduleLoading(the module)")), qPrintable(out));
    }

    void moduleLoading_data()
    {
        // Every file is copied in under the module's own file name. "text" is written as plain
        // bytes rather than copied.
        QTest::addColumn<QString>("file"); // copied in as the module; empty: none
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("the module") << "kv_managercenter.so" << true << "";
        QTest::newRow("missing") << "" << false << "找不到管理中心模块";
        QTest::newRow("a library without the exports")
            << "libtst_host_plainlib.so" << false << "缺少导出函数：init, getVersion, companyHeyan";
        QTest::newRow("not a library") << "text" << false << "无法加载管理中心模块";
    }
    void moduleLoading()
    {
        QFETCH(QString, file);
        QFETCH(bool, loads);
        QFETCH(QString, messagePart);
        QTemporaryDir dir;
        const QString target = dir.filePath(ManagerModule::fileName());
        if (file == "text") {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a shared object");
        } else if (!file.isEmpty()) {
            QVERIFY(QFile::copy(binDir() + "/" + file, target));
        }
        // The module is looked up in the temporary directory alone, so only the file copied there,
        // or none, can be found.
        ManagerModule module(dir.path());
        QString error;
        QCOMPARE(module.load(&error), loads);
        QCOMPARE(module.isLoaded(), loads);
        if (loads) {
            QCOMPARE(module.version(), 1);
        } else {
            QVERIFY2(error.contains(messagePart), qPrintable(error));
            // Calls on a module that did not load do nothing.
            module.init(nullptr);
            module.companyHeyan(nullptr);
            QCOMPARE(module.version(), 0);
        }
    }
};

// QTEST_MAIN builds the application object the widget tests need. The moc include is required
// because TestHost is a Q_OBJECT declared in this .cpp file.
QTEST_MAIN(TestHost)
#include "tst_host.moc"
