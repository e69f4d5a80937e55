#include "common/FileDialogChooser.h"
#include "common/MessageBoxPrompt.h"
#include "common/ProgramInfo.h"
#include "shell/ApplicationName.h"
#include "shell/CheckArguments.h"
#include "shell/CommandSwitch.h"
#include "shell/HeadlessCheck.h"
#include "shell/RootSandbox.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/StartUp.h"

#include <QApplication>

using namespace bw;

int main(int argc, char *argv[])
{
    if (shell::refuseRootWithSandbox(argc, argv))
        return 1;
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == shell::checkSwitch)
        return shell::runCheckCommand(argc, argv);

    // Qt WebEngine asks for this before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    shell::nameApplication();

    // Messages, questions and file dialogs are shown on the screen. With
    // BRAMBLEWORX_PROMPTS=stderr, messages and questions keep the printing prompt:
    // they go to standard error and are answered at once (OK, No), for runs without
    // anyone at the screen.
    MessageBoxPrompt messageBoxPrompt;
    if (qEnvironmentVariable("BRAMBLEWORX_PROMPTS") != QLatin1String("stderr"))
        Prompt::install(&messageBoxPrompt);
    FileDialogChooser fileDialogChooser;
    FileChooser::install(&fileDialogChooser);

    shell::SingleInstanceGuard guard;
    shell::StartUp startUp(shell::commandLineOf(QApplication::arguments()), guard);
    if (startUp.begin() == shell::StartUp::Outcome::Refused)
        return 0;
    return QApplication::exec();
}
