#pragma once

#include "common/Clock.h"

#include <QDateTime>

namespace bw::test {

// Fixes the program's clock for its lifetime and gives it back to the system time
// when it ends, so that a failing check cannot leave later tests on a fixed clock.
class ScopedTestClock
{
public:
    explicit ScopedTestClock(const QDateTime &now) { Clock::set(now); }
    ~ScopedTestClock() { Clock::set({}); }
    ScopedTestClock(const ScopedTestClock &) = delete;
    ScopedTestClock &operator=(const ScopedTestClock &) = delete;
};

} // namespace bw::test
