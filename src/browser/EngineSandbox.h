#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace bw::browser {

inline const QString disableSandboxVariable = QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX");

// Whether the browser engine would refuse to start and end the program without a
// word: it does for the user id 0 (root) while its sandbox is on, that is unless
// QTWEBENGINE_DISABLE_SANDBOX is set or --no-sandbox is among the engine's flags
// (QTWEBENGINE_CHROMIUM_FLAGS, or the program's arguments after --webEngineArgs,
// the only place the command line accepts it).
bool engineRefusesRoot(uint userId, const QProcessEnvironment &environment, const QStringList &arguments);

// What the program says when it does not start for that reason.
QString rootRefusalText();

} // namespace bw::browser
