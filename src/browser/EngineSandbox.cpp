/*
 * Decides, from the user id, environment and arguments the caller passes, whether the browser
 * engine would refuse to run as root, and words that refusal.
 */
#include "browser/EngineSandbox.h"

#include "common/ProgramInfo.h"

namespace bw::browser {

namespace {

const QString noSandboxFlag = QStringLiteral("--no-sandbox");

} // namespace

bool engineRefusesRoot(uint userId, const QProcessEnvironment &environment, const QStringList &arguments)
{
    // A non-root user, the variable present with any value, or --no-sandbox among the arguments
    // each rule out a refusal.
    if (userId != 0 || environment.contains(disableSandboxVariable) || arguments.contains(noSandboxFlag))
        return false;
    // The flags are split on spaces and must equal --no-sandbox exactly, so "--no-sandbox --foo"
    // counts and "--no-sandbox=1" does not.
    const QStringList engineFlags =
        environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return !engineFlags.contains(noSandboxFlag);
}

QString rootRefusalText()
{
    return program::productName
        + QStringLiteral(" cannot start as root: its browser engine refuses to run as root with its sandbox on. "
                         "Start it as an ordinary user, or, where running as root is meant (in a container), "
                         "set ")
        + disableSandboxVariable + QStringLiteral("=1 in its environment.");
}

} // namespace bw::browser
