#include "common/ProgramInfo.h"
#include "common/Prompt.h"
#include "shell/CommandSwitch.h"
#include "shell/PrintingPrompt.h"
#include "shell/RootSandbox.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/StartUp.h"

#include <QApplication>
#include <QIcon>

using namespace bw;

int main(int argc, char *argv[])
{
    if (shell::refuseRootWithSandbox(argc, argv))
        return 1;
    // Qt WebEngine asks for this before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brambleworx"));
    QApplication::setApplicationDisplayName(program::productName);
    // The desktop entry and icon installed with the program.
    QGuiApplication::setDesktopFileName(QStringLiteral("brambleworx"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/brambleworx.png")));

    // BRAMBLEWORX_PROMPTS=stderr: messages and questions go to standard error and
    // are answered at once (OK, No), for runs without anyone at the screen.
    shell::PrintingPrompt printingPrompt;
    if (qEnvironmentVariable("BRAMBLEWORX_PROMPTS") == QLatin1String("stderr"))
        Prompt::install(&printingPrompt);

    shell::SingleInstanceGuard guard;
    shell::StartUp startUp(shell::commandLineOf(QApplication::arguments()), guard);
    if (startUp.begin() == shell::StartUp::Outcome::Refused)
        return 0;
    return QApplication::exec();
}
