/*
 * Waits while keeping the program's events running. WaitWithEvents splits a wait into one-second
 * timer waits, with extra event processing after each one.
 */
#include "common/Waits.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace bw {

void WaitableTimerWait(int seconds)
{
    if (seconds <= 0)
        return;
    QEventLoop loop;
    // The nested event loop runs events until the single-shot timer quits it.
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

int oneSecondWaitsFor(qint64 milliseconds)
{
    if (milliseconds <= 0)
        return 0;
    // Rounds up to whole seconds: 1 ms gives 1 wait, 1000 ms gives 1, and 1500 ms gives 2.
    return static_cast<int>((milliseconds + 999) / 1000);
}

void WaitWithEvents(qint64 milliseconds)
{
    for (int wait = oneSecondWaitsFor(milliseconds); wait > 0; --wait) {
        WaitableTimerWait(1);
        QCoreApplication::processEvents();
    }
}

} // namespace bw
