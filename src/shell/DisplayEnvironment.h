#pragma once

#include <optional>

#include <QProcessEnvironment>
#include <QString>

namespace bw::shell {

// Whether a message box can be seen: a display is named and Qt is not told to draw
// off the screen.
bool displayAvailable(const QProcessEnvironment &environment);

// Whether the windows can be opened: a display is named, or Qt is told to use a
// platform of its own that needs none (offscreen, a frame buffer, VNC...), which
// says for itself when it fails.
bool windowCanOpen(const QProcessEnvironment &environment);

// The X display that Qt would open the windows on, when it cannot be reached; nothing
// when it can, or when Qt would use another platform.
std::optional<QString> unreachableDisplay(const QProcessEnvironment &environment);

// What the program says when it has no display to open its windows on.
QString noDisplayText();
QString unreachableDisplayText(const QString &display);

} // namespace bw::shell
