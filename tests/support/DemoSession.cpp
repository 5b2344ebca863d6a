/*
 * Logs in to a running platform server through the host's LoginClient and runs the event loop for
 * a fixed time; used by the shots programs.
 */
#include "DemoSession.h"

#include "HostSettings.h"
#include "LoginClient.h"

#include <QEventLoop>
#include <QTimer>
#include <cstdio>

namespace DemoSession {

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool login(const QString &base, const QString &phone)
{
    // Bases are set before the login, so the login request and every page built later go to the
    // same server.
    HostSettings::setAllBases(base);
    // An unset or empty KV_CLIENT_PASSWORD falls back to the built-in default.
    QString password = QString::fromUtf8(qgetenv("KV_CLIENT_PASSWORD"));
    if (password.isEmpty())
        password = QStringLiteral("123456");
    // The host's own login, so the session is filled exactly as in the client.
    const LoginResult result = LoginClient::login(base, phone, password);
    if (result.status != LoginResult::Ok) {
        std::fprintf(stderr, "demo login as %s failed: %s\n", qPrintable(phone), qPrintable(result.message));
        return false;
    }
    LoginClient::applySession(result.data, base);
    return true;
}

} // namespace DemoSession
