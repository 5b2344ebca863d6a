/*
 * Heartbeat samples its thread on a precise 10 ms timer and keeps the largest wall-clock and
 * thread-CPU increase between consecutive ticks. OpenWatch drains a non-blocking inotify
 * descriptor to tell whether a file was opened or read.
 */
#include "PageProbes.h"

#include <QFile>

#include <ctime>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds are folded into one nanosecond count, so 2 s and 5 ns gives
    // 2000000005.
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
} // namespace

Heartbeat::Heartbeat()
{
    m_timer.setInterval(10);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Heartbeat::tick);
    restart();
    m_timer.start();
}

void Heartbeat::restart()
{
    m_wall.restart();
    m_lastWall = 0;
    m_lastCpu = threadCpuNs();
    m_worstBusyNs = 0;
    m_worstGapNs = 0;
}

void Heartbeat::tick()
{
    const qint64 wall = m_wall.nsecsElapsed();
    const qint64 cpu = threadCpuNs();
    m_worstGapNs = qMax(m_worstGapNs, wall - m_lastWall);
    m_worstBusyNs = qMax(m_worstBusyNs, cpu - m_lastCpu);
    m_lastWall = wall;
    m_lastCpu = cpu;
}

OpenWatch::OpenWatch(const QString &path)
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0)
        inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
}

OpenWatch::~OpenWatch()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool OpenWatch::touched()
{
    if (m_fd < 0)
        return true; // cannot tell: fail loudly rather than pass blindly
    char buffer[4096];
    bool any = false;
    // The descriptor is non-blocking, so read fails once the queue is empty. Draining it makes the
    // next call report only new events.
    while (read(m_fd, buffer, sizeof buffer) > 0)
        any = true;
    return any;
}
