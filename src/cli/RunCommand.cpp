#include "cli/RunCommand.h"

#include "cli/CheckCommand.h"
#include "cli/ImportCsvCommand.h"
#include "cli/SelfCheckCommand.h"
#include "common/OutputFile.h"
#include "common/TerminalText.h"

namespace bw::cli {

namespace {

// Prints the text on standard output, checked as every output is; 1 when it could not.
int printOut(const QString &text)
{
    const QString why = writeOutput(QStringLiteral("-"), (text + QLatin1Char('\n')).toLocal8Bit());
    if (why.isEmpty())
        return 0;
    printErrorLine(QStringLiteral("brambleworx: could not write standard output: ") + why);
    return 1;
}

} // namespace

std::optional<int> runCommand(const Command &command, int argc, char **argv)
{
    switch (command.action) {
    case Command::Action::Window:
        return std::nullopt;
    case Command::Action::Help:
        return printOut(helpText());
    case Command::Action::Version:
        return printOut(versionLine());
    case Command::Action::Refused:
        // The refusal quotes what was given, which may come from a file or a script.
        printErrorLine(QStringLiteral("brambleworx: ") + terminalText(command.error));
        printErrorLine(usageLine());
        return BadArguments;
    case Command::Action::Check:
        return CheckCommand(command.check, command.verbosity).run(argc, argv);
    case Command::Action::SelfCheck:
        return SelfCheckCommand(command.check, command.verbosity).run(argc, argv);
    case Command::Action::ImportCsv:
        return ImportCsvCommand(command.files, command.force, command.verbosity).run(argc, argv);
    }
    return std::nullopt;
}

} // namespace bw::cli
