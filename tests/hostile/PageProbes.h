#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

// Ticks every 10 ms on the GUI thread and records the longest stretch in
// which the thread itself was busy between two ticks (its own CPU time, so
// a loaded machine does not count as a stall) and the longest wall-clock gap
// (which also catches a thread blocked waiting, e.g. on a file).
class Heartbeat : public QObject
{
    Q_OBJECT
public:
    Heartbeat();
    void restart();
    qint64 worstBusyMs() const { return m_worstBusyNs / 1000000; }
    qint64 worstGapMs() const { return m_worstGapNs / 1000000; }

private:
    void tick();
    QTimer m_timer;
    QElapsedTimer m_wall;
    qint64 m_lastWall = 0;
    qint64 m_lastCpu = 0;
    qint64 m_worstBusyNs = 0;
    qint64 m_worstGapNs = 0;
};

// Reports whether anything opened or read a file (inotify).
class OpenWatch
{
public:
    explicit OpenWatch(const QString &path);
    ~OpenWatch();
    // True when the file was opened or read since construction or the last call.
    bool touched();

private:
    int m_fd = -1;
};
