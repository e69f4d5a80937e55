#include "cli/RunCommand.h"
#include "common/FileDialogChooser.h"
#include "common/MessageBoxPrompt.h"
#include "common/TerminalText.h"
#include "shell/ApplicationName.h"
#include "shell/DisplayEnvironment.h"
#include "shell/RootSandbox.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/StartUp.h"

#include <QApplication>

using namespace bw;

int main(int argc, char *argv[])
{
    printLogMessagesEscaped();
    // Read before anything needs a display, so that help, version, mistakes and
    // the headless commands are answered from a cron job or an ssh session too.
    QStringList arguments;
    for (int at = 0; at < argc; ++at)
        arguments << QString::fromLocal8Bit(argv[at]);
    const cli::Command command = cli::parseCommandLine(arguments);
    if (const std::optional<int> status = cli::runCommand(command, argc, argv))
        return *status;

    if (shell::refuseRootWithSandbox(argc, argv))
        return 1;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!shell::windowCanOpen(environment)) {
        printErrorLine(shell::noDisplayText());
        return 1;
    }
    if (const std::optional<QString> display = shell::unreachableDisplay(environment)) {
        printErrorLine(shell::unreachableDisplayText(*display));
        return 1;
    }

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
    shell::StartUp startUp(command.switchLine, guard, command.onSearchBox);
    if (startUp.begin() == shell::StartUp::Outcome::Refused)
        return 0;
    return QApplication::exec();
}
