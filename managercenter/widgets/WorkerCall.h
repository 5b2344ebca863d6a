#pragma once

#include <QObject>
#include <QThread>

#include <memory>

// Carries "done" from a worker thread back to the thread of its context.
class WorkerRelay : public QObject
{
    Q_OBJECT
signals:
    void ready();
};

// Runs work() on a thread of its own and hands its result to done() on the
// context's thread (queued). When the context is gone by then, done() is not
// called: the connection goes with it. work() must touch nothing shared.
template <typename Result, typename Work, typename Done> void runOffThread(QObject *context, Work work, Done done)
{
    auto result = std::make_shared<Result>();
    auto *relay = new WorkerRelay;
    QObject::connect(relay, &WorkerRelay::ready, context, [result, done] { done(*result); });
    QThread *thread = QThread::create([relay, result, work] {
        *result = work();
        emit relay->ready();
    });
    QObject::connect(thread, &QThread::finished, relay, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
