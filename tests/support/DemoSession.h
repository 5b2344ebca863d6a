#pragma once

#include <QString>

// For the shots programs (bin/*_shots): logs in to a running platform server
// as the demo user the way the host does and fills DataCenter with the
// session, so pages built afterwards talk to that server.
namespace DemoSession {

// Points every base URL at base and logs in with phone and the password from
// KV_CLIENT_PASSWORD (default "123456"). Prints the reason and returns false
// when the login fails.
bool login(const QString &base, const QString &phone = QStringLiteral("13800000000"));

// Runs the event loop for ms.
void wait(int ms);

} // namespace DemoSession
