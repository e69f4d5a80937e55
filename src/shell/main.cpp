#include "cli/CommandLine.h"
#include "cli/CsvImport.h"
#include "cli/HeadlessCheck.h"
#include "cli/SelfCheck.h"
#include "common/FileDialogChooser.h"
#include "common/MessageBoxPrompt.h"
#include "common/OutputFile.h"
#include "common/TerminalText.h"
#include "shell/ApplicationName.h"
#include "shell/DisplayEnvironment.h"
#include "shell/RootSandbox.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/StartUp.h"

#include <QApplication>

#include <cstdio>

using namespace bw;

namespace {

void printLine(std::FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

// Prints the text on standard output, checked as every output is; 1 when it could not.
int printOut(const QString &text)
{
    const QString why = writeOutput(QStringLiteral("-"), (text + QLatin1Char('\n')).toLocal8Bit());
    if (why.isEmpty())
        return 0;
    printLine(stderr, QStringLiteral("brambleworx: could not write standard output: ") + why);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    printLogMessagesEscaped();
    // Read before anything needs a display, so that help, version and mistakes
    // are answered from a cron job or an ssh session too.
    QStringList arguments;
    for (int at = 0; at < argc; ++at)
        arguments << QString::fromLocal8Bit(argv[at]);
    const cli::Command command = cli::parseCommandLine(arguments);
    switch (command.action) {
    case cli::Command::Action::Help:
        return printOut(cli::helpText());
    case cli::Command::Action::Version:
        return printOut(cli::versionLine());
    case cli::Command::Action::Refused:
        // The refusal quotes what was given, which may come from a file or a script.
        printLine(stderr, QStringLiteral("brambleworx: ") + terminalText(command.error));
        printLine(stderr, cli::usageLine());
        return cli::BadArguments;
    case cli::Command::Action::ImportCsv:
        return cli::runImportCsvCommand(command.files, command.force, argc, argv);
    case cli::Command::Action::Check:
    case cli::Command::Action::SelfCheck:
    case cli::Command::Action::Window:
        break;
    }

    if (shell::refuseRootWithSandbox(argc, argv))
        return 1;
    if (command.action == cli::Command::Action::Check)
        return cli::runCheckCommand(command.check, argc, argv);
    if (command.action == cli::Command::Action::SelfCheck)
        return cli::runSelfCheckCommand(command.check, argc, argv);
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!shell::windowCanOpen(environment)) {
        printLine(stderr, shell::noDisplayText());
        return 1;
    }
    if (const std::optional<QString> display = shell::unreachableDisplay(environment)) {
        printLine(stderr, shell::unreachableDisplayText(*display));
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
