#include "shell/DisplayEnvironment.h"

#include <QStringList>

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
    return environment.value(QStringLiteral("QT_QPA_PLATFORM")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace

bool displayAvailable(const QProcessEnvironment &environment)
{
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    if (platform.startsWith(QStringLiteral("offscreen")) || platform.startsWith(QStringLiteral("minimal")))
        return false;
    return displayNamed(environment);
}

bool windowCanOpen(const QProcessEnvironment &environment)
{
    const QStringList platforms = platformsAskedFor(environment);
    const bool onlyDesktops = std::all_of(platforms.cbegin(), platforms.cend(), [](const QString &platform) {
        return platform.startsWith(QStringLiteral("xcb")) || platform.startsWith(QStringLiteral("wayland"));
    });
    return !onlyDesktops || displayNamed(environment);
}

QString noDisplayText()
{
    return QStringLiteral("brambleworx: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is "
                          "set); brambleworx --check searches without one.");
}

} // namespace bw::shell
