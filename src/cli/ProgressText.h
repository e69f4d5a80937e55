#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace bw::cli {

// Where a headless command is: what it works on (a title, a term), how many of
// that one's items are done and of how many, and the time left for the whole
// command when it can be told.
struct Progress
{
    QString subject;
    QString stage; // where the subject stands among others: "title 2 of 3"; may be empty
    qsizetype done = 0;
    qsizetype total = 0;
    QString items; // the plural: "sites", "searches"
    std::optional<std::chrono::seconds> left;
};

// The progress line: "“Cafe Notes”: 12 of 47 sites, about 2 min left", or
// "“Grain Mill” (title 2 of 3): 12 of 47 sites, about 5 min left".
QString progressText(const Progress &progress);

// The time left when done of total items took elapsed, at the same pace; nothing
// before the first item is done or after the last.
std::optional<std::chrono::seconds> timeLeft(std::chrono::milliseconds elapsed, qsizetype done, qsizetype total);

// A time left in words, rounded up: "about 40 s", "about 3 min", "about 1 h 5 min".
QString durationText(std::chrono::seconds duration);

} // namespace bw::cli
