#pragma once

#include <QtGlobal>

// Waits that run an event loop of their own until they end. Nothing that drives
// a search or a dialog's work waits this way: that goes on from the application's
// own loop, on timers and signals.
namespace bw {

// Returns after that many seconds, running the program's events meanwhile (timers,
// clicks, browser events). 0 or less returns at once.
void WaitableTimerWait(int seconds);

// How many one-second waits WaitWithEvents makes: the wait lasts whole seconds, so
// 1 to 1000 ms wait one second and 1001 ms two; 0 or less none.
int oneSecondWaitsFor(qint64 milliseconds);

// Waits at least the given time in steps of one second, running events meanwhile.
void WaitWithEvents(qint64 milliseconds);

} // namespace bw
