#include "shell/RootSandbox.h"

#include "common/ProgramInfo.h"
#include "common/MessageBoxPrompt.h"
#include "shell/DisplayEnvironment.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

namespace bw::shell {

namespace {

const QString noSandboxFlag = QStringLiteral("--no-sandbox");

} // namespace

bool engineRefusesRoot(uint userId, const QProcessEnvironment &environment, const QStringList &arguments)
{
    if (userId != 0 || environment.contains(disableSandboxVariable) || arguments.contains(noSandboxFlag))
        return false;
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

bool refuseRootWithSandbox(int &argc, char **argv)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (!engineRefusesRoot(geteuid(), environment, arguments))
        return false;

    // Standard error first: it needs no display and is there even where Qt cannot start.
    const QString text = rootRefusalText();
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    if (displayAvailable(environment) && !unreachableDisplay(environment)) {
        QApplication application(argc, argv);
        MessageBoxPrompt().ask(text, program::productName, Prompt::Buttons::Ok, Prompt::Icon::Critical);
    }
    return true;
}

} // namespace bw::shell
