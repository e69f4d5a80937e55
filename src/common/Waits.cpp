#include "common/Waits.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <memory>

namespace bw {

void WaitableTimerWait(int seconds)
{
    if (seconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

int oneSecondWaitsFor(qint64 milliseconds)
{
    if (milliseconds <= 0)
        return 0;
    return static_cast<int>((milliseconds + 999) / 1000);
}

void WaitWithEvents(qint64 milliseconds)
{
    for (int wait = oneSecondWaitsFor(milliseconds); wait > 0; --wait) {
        WaitableTimerWait(1);
        QCoreApplication::processEvents();
    }
}

void runAside(const std::function<void()> &work)
{
    const std::unique_ptr<QThread> worker(QThread::create(work));
    QEventLoop loop;
    // Queued to this thread, so a worker that finishes at once still ends the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait(); // finished comes just before the thread ends
}

} // namespace bw
