/*
 * Decides from the effective user id, the environment and the arguments whether the engine would
 * refuse to start, and reports that refusal before any application object of the program exists.
 */
#include "shell/RootSandbox.h"

#include "browser/EngineSandbox.h"
#include "common/MessageBoxPrompt.h"
#include "common/ProgramInfo.h"
#include "common/TerminalText.h"
#include "shell/DisplayEnvironment.h"

#include <QApplication>

#include <unistd.h>

namespace bw::shell {

bool refuseRootWithSandbox(int &argc, char **argv)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (!browser::engineRefusesRoot(geteuid(), environment, arguments))
        return false;

    // Standard error first: it needs no display and is there even where Qt cannot start.
    const QString text = browser::rootRefusalText();
    printErrorLine(text);
    if (displayAvailable(environment) && !unreachableDisplay(environment)) {
        // A short-lived QApplication just for the message box; it is destroyed at the end of the
        // block, before the function returns.
        QApplication application(argc, argv);
        MessageBoxPrompt().ask(text, program::productName, Prompt::Buttons::Ok, Prompt::Icon::Critical);
    }
    return true;
}

} // namespace bw::shell
