/*
 * Makes the browser engine log only fatal messages by adding "--log-level=3" to its flags, unless
 * a log level is already set. When the variable form is present, only that string changes and the
 * arguments stay as they are. Otherwise the flag goes after engineArgumentsMarker in the
 * arguments.
 */
#include "cli/EngineFlags.h"

#include "cli/CommandLine.h"

#include <algorithm>

namespace bw::cli {

namespace {

// Chromium's levels: 0 info, 1 warning, 2 error, 3 fatal.
const QString fatalOnly = QStringLiteral("--log-level=3");

bool setsLevel(const QStringList &flags)
{
    return std::any_of(flags.cbegin(), flags.cend(),
                       [](const QString &flag) { return flag.startsWith(QStringLiteral("--log-level")); });
}

} // namespace

EngineFlags quietEngineLog(EngineFlags flags)
{
    if (flags.variable) {
        const QStringList given = flags.variable->split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!setsLevel(given))
            flags.variable = (given + QStringList {fatalOnly}).join(QLatin1Char(' '));
        return flags;
    }
    const qsizetype marker = flags.arguments.indexOf(engineArgumentsMarker);
    if (marker < 0)
        flags.arguments << engineArgumentsMarker << fatalOnly;
    else if (!setsLevel(flags.arguments.mid(marker + 1)))
        flags.arguments << fatalOnly;
    return flags;
}

} // namespace bw::cli
