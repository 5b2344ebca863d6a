#pragma once

#include <QString>
#include <QStringList>

// What the host was told to do: kv_client.ini beside the program, then the
// command line on top. The password is never read from a file: it comes
// from the environment (KV_CLIENT_PASSWORD) or the login dialog.
struct HostConfig
{
    QString iniPath;
    QString server;     // one base URL for every server (command line only)
    QString phone;
    QString password;
    QString moduleDir;  // folder of kv_managercenter; default: the program's
    int heyanAfterMs = -1; // open the verification dialog after this long (demo)
    int quitAfterMs = -1;

    // Reads the ini file (servers, security, network into HostSettings;
    // [login] phone) and then the arguments. Returns false with a message
    // on a bad argument.
    bool load(const QStringList &arguments, const QString &appDir, QString *error);
    bool hasCredentials() const { return !phone.isEmpty() && !password.isEmpty(); }
};
