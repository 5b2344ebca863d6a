// kv_client: logs in to the platform, fills the session of kv_base, shows
// the main window and loads the administration module beside it.
#include "CommonSignalTool.h"
#include "ConnectingDialog.h"
#include "DataCenter.h"
#include "HostConfig.h"
#include "HostSettings.h"
#include "LoginClient.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "ManagerModule.h"
#include "StagedUpdate.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace {

const int kRestartForUpdate = 89;

void say(const QString &text)
{
    std::fprintf(stderr, "kv_client: %s\n", qPrintable(text));
}

// Logs in with the configured credentials, or asks for them. Returns false
// when the user gives up.
bool logIn(const HostConfig &cfg, QVariantMap *data)
{
    const QString base = HostSettings::AppServerBase;
    QString firstError;
    // Until the server answers, the user sees that we are connecting and
    // may give up; never a blank screen.
    ConnectingDialog connecting(base, cfg.hasCredentials() ? cfg.phone : QString(),
                                cfg.hasCredentials() ? cfg.password : QString());
    if (connecting.run() != QDialog::Accepted)
        return false;
    if (cfg.hasCredentials()) {
        const LoginResult r = connecting.loginResult();
        if (r.status == LoginResult::Ok) {
            *data = r.data;
            return true;
        }
        firstError = r.message;
        say(QStringLiteral("login failed: %1").arg(r.message));
    }
    LoginDialog dialog(base, cfg.phone);
    if (!firstError.isEmpty())
        dialog.showError(firstError);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *data = dialog.loginData();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kv_client"));
    QApplication::setFont(QFont(QStringLiteral("微软雅黑"), 10));
    const QString appDir = QCoreApplication::applicationDirPath();

    HostConfig cfg;
    QString error;
    if (!cfg.load(QCoreApplication::arguments(), appDir, &error)) {
        say(error);
        return 2;
    }

    // Files staged by the module update replace the old ones before the
    // module is loaded.
    if (!applyStagedUpdate(appDir, &error)) {
        say(error);
        QMessageBox::warning(nullptr, QStringLiteral("模块更新"), QStringLiteral("更新文件未能应用：%1").arg(error));
    }

    if (HostSettings::AppServerBase.isEmpty()) {
        const QString text = QStringLiteral("未配置服务器地址：请在 kv_client.ini 的 [servers] 中设置，或使用 --server。");
        say(text);
        QMessageBox::critical(nullptr, QStringLiteral("登录"), text);
        return 2;
    }

    DataCenter::CurrentWindow = QStringLiteral("Login");
    QVariantMap session;
    if (!logIn(cfg, &session))
        return 1;
    LoginClient::applySession(session, HostSettings::AppServerBase);
    DataCenter::CurrentWindow = QStringLiteral("main");

    MainWindow window;
    window.show();

    ManagerModule module(cfg.moduleDir);
    if (module.load(&error)) {
        module.init(&window);
        window.setModule(&module);
        window.openManagerCenter();
    } else {
        say(error);
        QMessageBox::critical(&window, QStringLiteral("管理中心"), error);
    }

    if (cfg.heyanAfterMs >= 0)
        QTimer::singleShot(cfg.heyanAfterMs, &window, &MainWindow::openCompanyHeyan);
    if (cfg.quitAfterMs >= 0)
        QTimer::singleShot(cfg.quitAfterMs, &app, &QApplication::quit);

    const int code = app.exec();
    LoginClient::logout(HostSettings::AppServerBase);
    if (code == kRestartForUpdate) {
        // The module staged new files and asked for a restart: the next
        // start applies them.
        QStringList args = QCoreApplication::arguments();
        args.removeFirst();
        QProcess::startDetached(QCoreApplication::applicationFilePath(), args);
    }
    return code;
}
