#pragma once

#include <QtGlobal>

#include <functional>

namespace bw {

// Returns after that many seconds, running the program's events meanwhile (timers,
// clicks, browser events). 0 or less returns at once.
void WaitableTimerWait(int seconds);

// How many one-second waits WaitWithEvents makes: the wait lasts whole seconds, so
// 1 to 1000 ms wait one second and 1001 ms two; 0 or less none.
int oneSecondWaitsFor(qint64 milliseconds);

// Waits at least the given time in steps of one second, running events meanwhile.
void WaitWithEvents(qint64 milliseconds);

// Runs work on a thread of its own and returns once it is done, running the
// program's events meanwhile: a slow read or fetch holds up its caller, not the
// window. work must not touch widgets.
void runAside(const std::function<void()> &work);

} // namespace bw
