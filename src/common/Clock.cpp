/*
 * A single file-level fixed time, when valid, overrides the system clock for every caller.
 */
#include "common/Clock.h"

namespace bw {

namespace {
QDateTime fixedNow;
}

QDateTime Clock::now()
{
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
}

void Clock::set(const QDateTime &fixed)
{
    fixedNow = fixed;
}

} // namespace bw
