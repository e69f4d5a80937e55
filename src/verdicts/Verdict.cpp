/*
 * Maps each Verdict to its stored name and back through one shared table, so both directions
 * always agree.
 */
#include "verdicts/Verdict.h"

#include <array>
#include <utility>

namespace bw::verdicts {

namespace {

const std::array<std::pair<Verdict, QString>, 6> names {{
    {Verdict::Pending, QStringLiteral("pending")},
    {Verdict::Listed, QStringLiteral("listed")},
    {Verdict::NotListed, QStringLiteral("not listed")},
    {Verdict::Blocked, QStringLiteral("blocked")},
    {Verdict::Error, QStringLiteral("error")},
    {Verdict::Unknown, QStringLiteral("unknown")},
}};

} // namespace

// A value that is not in the table gives an empty text.
QString verdictName(Verdict verdict)
{
    for (const auto &[value, name] : names) {
        if (value == verdict)
            return name;
    }
    return {};
}

// The match is exact and case-sensitive: "Listed" or "not-listed" gives nullopt.
std::optional<Verdict> verdictFromName(const QString &name)
{
    for (const auto &[value, text] : names) {
        if (text == name)
            return value;
    }
    return std::nullopt;
}

} // namespace bw::verdicts
