#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The real platform server (bin/kv_server) on a free loopback port with a
// fresh data folder, for end-to-end tests. Stops with the object.
class PlatformServer
{
public:
    PlatformServer() = default;
    ~PlatformServer();

    // Starts and waits until it listens (seeding takes a few seconds);
    // false when it did not come up within timeoutMs.
    bool start(int timeoutMs = 60000);
    void stop();
    // "http://127.0.0.1:<port>/"
    QString baseUrl() const { return m_base; }
    QString output() const { return m_output; }
    // The data folder (database, files); kept across stop() and start().
    QString dataDir() const { return m_data.path(); }
    // Further command-line options for the next start().
    void setExtraArguments(const QStringList &args) { m_extra = args; }

private:
    QTemporaryDir m_data;
    QProcess m_process;
    QString m_base;
    QString m_output;
    QStringList m_extra;
};
