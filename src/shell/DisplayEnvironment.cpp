/*
 * Judges from environment variables whether a display is named and which Qt platforms are asked
 * for. From that it decides whether a message box can be seen and whether windows can open, and it
 * probes an X display by connecting to it. It also builds the messages for a missing or
 * unreachable display.
 */
#include "shell/DisplayEnvironment.h"

#include "common/TerminalText.h"

#include <QStringList>

#include <xcb/xcb.h>

#include <algorithm>

namespace bw::shell {

namespace {

bool displayNamed(const QProcessEnvironment &environment)
{
    return !environment.value(QStringLiteral("DISPLAY")).isEmpty()
        || !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

// The platforms Qt is told to try in turn, "xcb" or "wayland;xcb" for instance.
QStringList platformsAskedFor(const QProcessEnvironment &environment)
{
    // "wayland;xcb" gives {"wayland", "xcb"}, and empty parts are skipped, so ";xcb" gives
    // {"xcb"}.
    return environment.value(QStringLiteral("QT_QPA_PLATFORM")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace

bool displayAvailable(const QProcessEnvironment &environment)
{
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    // A prefix test, so a platform name followed by its own arguments counts too.
    if (platform.startsWith(QStringLiteral("offscreen")) || platform.startsWith(QStringLiteral("minimal")))
        return false;
    return displayNamed(environment);
}

bool windowCanOpen(const QProcessEnvironment &environment)
{
    const QStringList platforms = platformsAskedFor(environment);
    // all_of is true for an empty list, so when no platform is asked for the answer rests on a
    // display being named. "offscreen" makes onlyDesktops false, so the result is true.
    const bool onlyDesktops = std::all_of(platforms.cbegin(), platforms.cend(), [](const QString &platform) {
        return platform.startsWith(QStringLiteral("xcb")) || platform.startsWith(QStringLiteral("wayland"));
    });
    return !onlyDesktops || displayNamed(environment);
}

std::optional<QString> unreachableDisplay(const QProcessEnvironment &environment)
{
    // Qt ends a program whose display it cannot reach with an abort and a page of
    // its own lines; a display it would try after a failed one is its business.
    const QStringList platforms = platformsAskedFor(environment);
    // With no list, Qt is taken to use X only when WAYLAND_DISPLAY is unset. With a list it must
    // be a single xcb entry, so "wayland;xcb" is never probed.
    const bool onlyX = platforms.isEmpty() ? environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
                                           : platforms.size() == 1 && platforms.first().startsWith(QStringLiteral("xcb"));
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    if (!onlyX || display.isEmpty())
        return std::nullopt;
    // xcb_connect returns a connection even when it fails, and the failure is read with
    // xcb_connection_has_error. The connection is released in both cases.
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (reached)
        return std::nullopt;
    return display;
}

QString noDisplayText()
{
    return QStringLiteral("brambleworx: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is "
                          "set); brambleworx --check searches without one.");
}

QString unreachableDisplayText(const QString &display)
{
    return QStringLiteral("brambleworx: the display %1 cannot be reached; brambleworx --check searches without one.")
        .arg(terminalText(display));
}

} // namespace bw::shell
