#pragma once

#include <QDateTime>

namespace bw {

// The program's idea of "now". Tests set it to walk through date rules without
// waiting for the calendar.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }

    // A valid value fixes the clock; an invalid one returns it to the system time.
    static void set(const QDateTime &fixed);
};

} // namespace bw
