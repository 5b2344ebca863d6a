/*
 * Starts kv_server from the binary folder as a child process, with port 0 and the temporary data
 * folder, then reads its merged output until a "listening on" line gives the base URL. stop() ends
 * the process and the destructor calls it.
 */
#include "PlatformServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

PlatformServer::~PlatformServer()
{
    stop();
}

// KV_BIN_DIR, when set, replaces the running executable's folder.
static QString binDir()
{
    const QString env = qEnvironmentVariable("KV_BIN_DIR");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() : env;
}

bool PlatformServer::start(int timeoutMs)
{
    const QString program = QDir(binDir()).filePath(QStringLiteral("kv_server"));
    if (!QFileInfo::exists(program))
        return false;
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_output.clear();
    m_base.clear();
    m_process.start(program, QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                                         m_data.path()} +
                                 m_extra);
    const QRegularExpression listening(QStringLiteral("listening on (http://127.0.0.1:\\d+/)"));
    QDeadlineTimer deadline(timeoutMs);
    // Output builds up across reads, so a listening line split over two reads still matches. The
    // loop also ends early once the process has exited.
    while (!deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(200) && m_process.state() == QProcess::NotRunning)
            break;
        m_output += QString::fromUtf8(m_process.readAll());
        const auto m = listening.match(m_output);
        if (m.hasMatch()) {
            m_base = m.captured(1);
            return true;
        }
    }
    return false;
}

// Terminates the process and waits up to 5 s, then kills it and waits up to 2 s more.
void PlatformServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}
