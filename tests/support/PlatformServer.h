#pragma once

#include <QProcess>
#include <QString>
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

private:
    QTemporaryDir m_data;
    QProcess m_process;
    QString m_base;
    QString m_output;
};
