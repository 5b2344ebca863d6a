#include "DataCenter.h"
#include "FakeServer.h"
#include "HostConfig.h"
#include "HostSettings.h"
#include "LoginClient.h"
#include "ManagerModule.h"

#include <QJsonObject>
#include <QProcess>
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
    static QString binDir() { return qEnvironmentVariable("KV_BIN_DIR"); }
    // A loopback port nobody listens on.
    static int closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const int port = probe.serverPort();
        probe.close();
        return port;
    }

private slots:
    void init()
    {
        DataCenter::resetSession();
        HostSettings::resetDefaults();
        qunsetenv("KV_CLIENT_PASSWORD");
    }

    void settingsFromIniAndCommandLine()
    {
        QTemporaryDir dir;
        QFile ini(dir.filePath("kv_client.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[servers]\napp=http://10.1.2.3:9000\napi=http://10.1.2.3:9001/\n"
                  "[security]\nscrambler_unlock=abc123\n[network]\ntimeout_ms=5000\n"
                  "[login]\nphone=13900000000\npassword=not-read\n");
        ini.close();
        qputenv("KV_CLIENT_PASSWORD", "from-env");

        HostConfig cfg;
        QString error;
        QVERIFY2(cfg.load({"kv_client"}, dir.path(), &error), qPrintable(error));
        QCOMPARE(HostSettings::AppServerBase, QStringLiteral("http://10.1.2.3:9000/"));
        QCOMPARE(HostSettings::ApiServerBase, QStringLiteral("http://10.1.2.3:9001/"));
        QCOMPARE(HostSettings::ScramblerUnlockValue, QStringLiteral("abc123"));
        QCOMPARE(HostSettings::RequestTimeoutMs, 5000);
        QCOMPARE(cfg.phone, QStringLiteral("13900000000"));
        QCOMPARE(cfg.password, QStringLiteral("from-env")); // never from the file
        QCOMPARE(cfg.moduleDir, dir.path());

        HostConfig over;
        QVERIFY(over.load({"kv_client", "--server", "http://127.0.0.1:1", "--phone", "13700000000", "--heyan-after", "50"},
                          dir.path(), &error));
        QCOMPARE(HostSettings::AppServerBase, QStringLiteral("http://127.0.0.1:1/"));
        QCOMPARE(HostSettings::CommunityServerBase, QStringLiteral("http://127.0.0.1:1/"));
        QCOMPARE(over.phone, QStringLiteral("13700000000"));
        QCOMPARE(over.heyanAfterMs, 50);

        HostConfig bad;
        QVERIFY(!bad.load({"kv_client", "--quit-after", "soon"}, dir.path(), &error));
        QVERIFY(error.contains("--quit-after"));
        QVERIFY(!bad.load({"kv_client", "--ini", dir.filePath("missing.ini")}, dir.path(), &error));
    }

    void loginReasons_data()
    {
        QTest::addColumn<int>("script"); // 0 wrong password, 1 not JSON, 2 nobody listening, 3 bad address, 4 silent server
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
        HostSettings::RequestTimeoutMs = 1500;

        const LoginResult r = LoginClient::login(base, "13800000000", "secret");
        QCOMPARE(int(r.status), status);
        QVERIFY2(r.message.contains(messagePart), qPrintable(r.message));
        QVERIFY(!r.message.contains("secret"));
        if (script < 2 || script == 4) {
            const FakeServer::Request req = server.requestsTo("host/login").value(0);
            QCOMPARE(req.method, QStringLiteral("POST"));
            QVERIFY(req.header("content-type").startsWith("application/json"));
            QCOMPARE(QJsonDocument::fromJson(req.body).object().value("phone").toString(), QStringLiteral("13800000000"));
        }
    }

    void loginAgainstThePlatformServerFillsTheSession()
    {
        QTemporaryDir data;
        QProcess server;
        server.setProgram(binDir() + "/kv_server");
        server.setArguments({"--port", "0", "--data-dir", data.path()});
        server.start();
        QVERIFY(server.waitForStarted());
        QString out;
        QRegularExpressionMatch m;
        QTRY_VERIFY_WITH_TIMEOUT((out += server.readAllStandardOutput(),
                                  m = QRegularExpression("listening on (http://127\\.0\\.0\\.1:\\d+/)").match(out),
                                  m.hasMatch()),
                                 120000);
        const QString base = m.captured(1);

        const LoginResult wrong = LoginClient::login(base, "13800000000", "1234567");
        QCOMPARE(int(wrong.status), int(LoginResult::Refused));
        QCOMPARE(wrong.message, QStringLiteral("账号或密码错误！"));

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
        QCOMPARE(DataCenter::CookieWeb.first().domain(), QStringLiteral("127.0.0.1"));
        QCOMPARE(DataCenter::KVFUCNTIONPASSWORD, QStringLiteral("unlock-from-settings"));
        QCOMPARE(DataCenter::CorvanCityId, r.data.value("corvanCityId").toString());

        server.terminate();
        server.waitForFinished(5000);
    }

    void moduleLoading_data()
    {
        QTest::addColumn<QString>("file"); // copied in as the module; empty: none
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("the module") << "kv_managercenter.so" << true << "";
        QTest::newRow("missing") << "" << false << "找不到管理中心模块";
        QTest::newRow("a library without the exports") << "libkv_base.so" << false << "缺少导出函数：init, getVersion, companyHeyan";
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

QTEST_MAIN(TestHost)
#include "tst_host.moc"
