/*
 * Turns the program's arguments into a Command using Qt's QCommandLineParser, and builds the usage
 * line and help text from the same option objects, so what is listed matches what is accepted.
 * parseCommandLine cuts the arguments at the engine marker, splits "--check=TITLE", and parses
 * them. It answers help and version first, refuses repeated options, allows at most one of
 * --check, --self-check and --import-csv, and hands the arguments to headlessCommand or
 * importCsvCommand. Otherwise it builds the window command, refusing anything that belongs to the
 * headless commands. Every refusal is a Command whose action is Refused and whose error is one
 * sentence.
 */
#include "cli/CommandLine.h"

#include "common/ProgramInfo.h"
#include "results/ResultsImport.h"

#include <QCommandLineParser>

#include <optional>

namespace bw::cli {

namespace {

// Written out here because the help and version text may be built before an application object
// exists to give the program's name.
const QString programName = QStringLiteral("brambleworx");

// Each option's names are listed short first, which optionName relies on to take the long one.
const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("Show this help and end."));
const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                       QStringLiteral("Show the program's version and end."));
// The title follows as an argument; --title and --titles give more.
const QCommandLineOption checkOption(
    QStringLiteral("check"),
    QStringLiteral("Search the sites for TITLE without a window and write one verdict per site as CSV; the "
                   "options below go with it."));
// Used both as the name of the positional argument in the help and in the check's usage form.
const QString checkTitleName = QStringLiteral("TITLE");

const QCommandLineOption selfCheckOption(
    QStringLiteral("self-check"),
    QStringLiteral("Search the sites for titles they are known to list and for a made-up term without a "
                   "window, and say which sites' searches work; --sites, --csv, --report and --shard go with it."));

// The value is the first file; any further files follow as plain words and are collected in
// importCsvCommand.
const QCommandLineOption importCsvOption(
    QStringLiteral("import-csv"),
    QStringLiteral("Merge the CSV files of checks run with --shard or several titles into the results history, "
                   "one run per title; the files follow it. A file over %1 is refused, and a run the history "
                   "holds already (the same title, sites and times) is left out.")
        .arg(results::mebibytes(results::largestImportFile)),
    QStringLiteral("FILE"));
const QCommandLineOption forceOption(
    QStringLiteral("force"),
    QStringLiteral("With --import-csv: import the runs the results history holds already once more."));

// How much the headless commands say on standard error.
const QCommandLineOption verboseOption(
    QStringLiteral("verbose"),
    QStringLiteral("With --check, --self-check or --import-csv: print the browser engine's diagnostics and the "
                   "pages' console messages on standard error too (they always go to the system journal)."));
const QCommandLineOption quietOption(
    QStringLiteral("quiet"),
    QStringLiteral("With --check, --self-check or --import-csv: print nothing on standard error but errors (no "
                   "progress, no summary)."));
// Names the commands that accept --verbose and --quiet, for the refusal given when either reaches
// the window.
const QString headlessNames = QStringLiteral("--check, --self-check or --import-csv");

// The options only the window reads. A new one is one entry here, and its lines
// in the manual page and the shell completions.
const QList<QCommandLineOption> windowOptions {
    QCommandLineOption(QStringLiteral("search-box"),
                       QStringLiteral("Open the main window with the cursor in its search box and the last "
                                      "title selected.")),
};
// A reference into windowOptions; it stays valid because that list is defined above it in this
// file, is const and is never changed.
const QCommandLineOption &searchBoxOption = windowOptions.at(0);

// The long name: names are given short first.
QString optionName(const QCommandLineOption &option)
{
    // For {"h", "help"} this gives "--help"; an option with one name, such as "check", gives
    // "--check".
    return QStringLiteral("--") + option.names().constLast();
}

QString optionForm(const QCommandLineOption &option)
{
    const QString name = optionName(option);
    // An option that takes a value gets its value name after it, for example "--import-csv FILE";
    // a switch gives just "--check".
    return option.valueName().isEmpty() ? name : name + QLatin1Char(' ') + option.valueName();
}

bool takes(const CheckOption &option, bool selfCheck)
{
    // An option for Both counts for either command; one for Check alone is refused when selfCheck
    // is true.
    return option.taker == CheckOption::For::Both
        || option.taker == (selfCheck ? CheckOption::For::SelfCheck : CheckOption::For::Check);
}

QString takerName(const CheckOption &option)
{
    switch (option.taker) {
    case CheckOption::For::Check:
        return QStringLiteral("--check");
    case CheckOption::For::SelfCheck:
        return QStringLiteral("--self-check");
    case CheckOption::For::Both:
        break;
    }
    // Reached by Both, which breaks out of the switch, and by any value the switch does not list.
    return QStringLiteral("--check or --self-check");
}

void describe(QCommandLineParser &parser)
{
    // This one registration is used both for parsing and for the help listing.
    parser.addOptions({helpOption, versionOption});
    parser.addOptions(windowOptions);
    parser.addOption(checkOption);
    parser.addOption(selfCheckOption);
    parser.addOption(importCsvOption);
    parser.addOption(forceOption);
    parser.addOptions({verboseOption, quietOption});
    for (const CheckOption &option : checkOptions())
        parser.addOption(option.option);
    // The parser only uses positional argument names for the help text; every plain word is read
    // by position from positionalArguments().
    parser.addPositionalArgument(
        QStringLiteral("true"),
        QStringLiteral("The start-up switch: a click ends the splash at once, and the main window keeps no "
                       "minimum size."),
        QStringLiteral("[true]"));
    parser.addPositionalArgument(checkTitleName, QStringLiteral("With --check: the title to search for."),
                                 QStringLiteral("[TITLE]"));
}

// The window's start, the check, the self-check, the import, and the two that only print.
QStringList usageForms()
{
    QStringList window;
    for (const QCommandLineOption &option : windowOptions)
        window << QLatin1Char('[') + optionForm(option) + QLatin1Char(']');
    // With the window option this gives "[--search-box] [true]".
    window << QStringLiteral("[true]");
    const QString verbosity = QStringLiteral("[%1 | %2]").arg(optionName(verboseOption), optionName(quietOption));
    QStringList check {optionForm(checkOption) + QStringLiteral(" [") + checkTitleName + QLatin1Char(']')};
    QStringList selfCheck {optionForm(selfCheckOption)};
    for (const CheckOption &option : checkOptions()) {
        // A repeatable option gets "..." after its brackets; an option for Both lands in both
        // forms.
        const QString form = QLatin1Char('[') + optionForm(option.option) + QLatin1Char(']')
            + (option.repeatable ? QStringLiteral("...") : QString());
        if (takes(option, false))
            check << form;
        if (takes(option, true))
            selfCheck << form;
    }
    check << verbosity;
    selfCheck << verbosity;
    // Five forms in a fixed order: window, check, self-check, import and help or version. helpText
    // puts the first one on its "Usage:" line.
    return {window.join(QLatin1Char(' ')), check.join(QLatin1Char(' ')), selfCheck.join(QLatin1Char(' ')),
            optionForm(importCsvOption) + QStringLiteral("... [") + optionName(forceOption) + QStringLiteral("] ")
                + verbosity,
            optionName(helpOption) + QStringLiteral(" | ") + optionName(versionOption)};
}

// "--check=TITLE", as the title was once given, is "--check TITLE".
QStringList withCheckTitleApart(const QStringList &arguments)
{
    // Only the long form "--check=" is split. "--check=Foo Bar" becomes "--check" and "Foo Bar"; a
    // bare "--check=" becomes "--check" and an empty title, which headlessCommand then refuses as
    // blank.
    const QString joined = optionName(checkOption) + QLatin1Char('=');
    QStringList apart;
    for (const QString &argument : arguments) {
        if (argument.startsWith(joined))
            apart << optionName(checkOption) << argument.mid(joined.size());
        else
            apart << argument;
    }
    return apart;
}

Command refused(const QString &error)
{
    Command command;
    command.action = Command::Action::Refused;
    command.error = error;
    return command;
}

// A refusal when one of the window's options is given to a command without it.
std::optional<Command> windowOptionRefused(const QCommandLineParser &parser, const QString &commandName)
{
    // Only the first window option that is set is named in the refusal.
    for (const QCommandLineOption &option : windowOptions) {
        if (parser.isSet(option))
            return refused(QStringLiteral("'%1' is for the window, not for %2.").arg(optionName(option), commandName));
    }
    return std::nullopt;
}

// A refusal when --verbose or --quiet is given to the window.
std::optional<Command> verbosityRefused(const QCommandLineParser &parser)
{
    for (const QCommandLineOption *option : {&verboseOption, &quietOption}) {
        if (parser.isSet(*option))
            return refused(QStringLiteral("'%1' goes only with %2.").arg(optionName(*option), headlessNames));
    }
    return std::nullopt;
}

// How much a headless command says; nothing when both --verbose and --quiet are given.
std::optional<Verbosity> verbosityOf(const QCommandLineParser &parser)
{
    // The caller turns nullopt into a refusal naming both options.
    if (parser.isSet(verboseOption) && parser.isSet(quietOption))
        return std::nullopt;
    return parser.isSet(verboseOption) ? Verbosity::Verbose
        : parser.isSet(quietOption)    ? Verbosity::Quiet
                                       : Verbosity::Normal;
}

// A refusal when --force is given without --import-csv.
std::optional<Command> forceRefused(const QCommandLineParser &parser)
{
    if (parser.isSet(forceOption) && !parser.isSet(importCsvOption))
        return refused(QStringLiteral("'%1' goes only with %2.").arg(optionName(forceOption), optionName(importCsvOption)));
    return std::nullopt;
}

// A refusal when an option of the check or the self-check is given without them.
std::optional<Command> checkOptionRefused(const QCommandLineParser &parser)
{
    // Used where neither --check nor --self-check is set, so any check option that is set is out
    // of place. The first one found is named with the command or commands that take it.
    for (const CheckOption &option : checkOptions()) {
        if (parser.isSet(option.option)) {
            return refused(QStringLiteral("'%1' goes only with %2.").arg(optionName(option.option), takerName(option)));
        }
    }
    return std::nullopt;
}

// The options of --check or --self-check (the one named by headless) read into the
// request; what only the window takes, or only the other command, is refused.
Command headlessCommand(const QCommandLineParser &parser, const QCommandLineOption &headless)
{
    // The reference always points at one of the option objects defined in this file, so comparing
    // addresses tells the two commands apart.
    const bool selfCheck = &headless == &selfCheckOption;
    if (const std::optional<Command> refusal = windowOptionRefused(parser, optionName(headless)))
        return *refusal;
    if (const std::optional<Command> refusal = forceRefused(parser))
        return *refusal;
    const QStringList arguments = parser.positionalArguments();
    // The self-check takes no plain word and the check takes at most one. For "--check Foo Bar"
    // the words are ["Foo", "Bar"], and the refusal names 'Bar' and suggests quotes.
    if (arguments.size() > (selfCheck ? 0 : 1)) {
        return refused(selfCheck ? QStringLiteral("Unexpected argument '%1' after --self-check.").arg(arguments.constFirst())
                                 : QStringLiteral("Unexpected argument '%1' after the title; a title of several "
                                                  "words goes in quotes.")
                                       .arg(arguments.at(1)));
    }
    Command command;
    command.action = selfCheck ? Command::Action::SelfCheck : Command::Action::Check;
    if (selfCheck)
        command.check.sites = CheckRequest::Sites::All;
    else if (!arguments.isEmpty() && arguments.constFirst().trimmed().isEmpty())
        return refused(QStringLiteral("The title after '--check' is blank."));
    else if (!arguments.isEmpty())
        command.check.titles << arguments.constFirst().trimmed();
    // Options are applied in the order of checkOptions(), not in the order they appeared on the
    // command line.
    for (const CheckOption &option : checkOptions()) {
        if (!parser.isSet(option.option))
            continue;
        if (!takes(option, selfCheck))
            return refused(QStringLiteral("'%1' goes only with %2.").arg(optionName(option.option), takerName(option)));
        // A switch without a value is read once, with an empty string; an option that takes a
        // value is read once for each time it was given.
        const QStringList values = option.option.valueName().isEmpty() ? QStringList {QString()}
                                                                        : parser.values(option.option);
        for (const QString &value : values) {
            // The read function fills the request and returns false for a value it rejects, which
            // turns the whole command into a refusal.
            if (!option.read(value, command.check)) {
                return refused(
                    QStringLiteral("Invalid value for '%1': '%2'.").arg(optionName(option.option), value));
            }
        }
    }
    // Only the presence of a title or a titles file is checked here; the titles file is not opened
    // at this point.
    if (!selfCheck && command.check.titles.isEmpty() && command.check.titlesFile.isEmpty())
        return refused(QStringLiteral("No title to check: give one after '--check', or use --title or --titles."));
    // Checked after the options because --sites may have set "checked".
    if (command.check.sites == CheckRequest::Sites::Checked && selfCheck)
        return refused(QStringLiteral("'--sites checked' goes only with --check."));
    return command;
}

// The files of --import-csv: its value and the words after it.
Command importCsvCommand(const QCommandLineParser &parser)
{
    const QString name = optionName(importCsvOption);
    if (const std::optional<Command> refusal = windowOptionRefused(parser, name))
        return *refusal;
    if (const std::optional<Command> refusal = checkOptionRefused(parser))
        return *refusal;
    Command command;
    command.action = Command::Action::ImportCsv;
    // The option's values come first, then the plain words. For "--import-csv a.csv b.csv" the
    // files are ["a.csv", "b.csv"], in the order given.
    command.files = parser.values(importCsvOption) + parser.positionalArguments();
    command.force = parser.isSet(forceOption);
    // Catches an empty word such as `--import-csv ""`, which the parser accepts as a value.
    if (command.files.contains(QString()))
        return refused(QStringLiteral("A file name after '%1' is empty.").arg(name));
    return command;
}

} // namespace

Command parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    describe(parser);
    // Everything from the marker on is left out of parsing. For ["brambleworx", "--check", "X",
    // "--webEngineArgs", "--foo"], only the first three are parsed.
    const qsizetype engineArguments = arguments.indexOf(engineArgumentsMarker);
    // Unknown options and options missing their value fail here, and Qt's own error text is used
    // as the sentence.
    if (!parser.parse(withCheckTitleApart(engineArguments < 0 ? arguments : arguments.first(engineArguments))))
        return refused(parser.errorText());

    Command command;
    // Help is answered before version and before any other check, so "--help --check" only prints
    // the help.
    if (parser.isSet(helpOption)) {
        command.action = Command::Action::Help;
        return command;
    }
    if (parser.isSet(versionOption)) {
        command.action = Command::Action::Version;
        return command;
    }
    // --check takes no value, so values() cannot count it; optionNames() lists every occurrence,
    // so a count above 1 means it was repeated.
    if (parser.optionNames().count(checkOption.names().constFirst()) > 1)
        return refused(QStringLiteral("'%1' is given more than once.").arg(optionName(checkOption)));
    for (const CheckOption &option : checkOptions()) {
        // values() gives one entry for each time an option that takes a value was given.
        if (!option.repeatable && parser.values(option.option).size() > 1)
            return refused(QStringLiteral("'%1' is given more than once.").arg(optionName(option.option)));
    }
    QStringList commands;
    // Fixed order, so the refusal always names them in this order, for example "'--check' and
    // '--import-csv' cannot be given together".
    for (const QCommandLineOption *option : {&checkOption, &selfCheckOption, &importCsvOption}) {
        if (parser.isSet(*option))
            commands << optionName(*option);
    }
    if (commands.size() > 1)
        return refused(QStringLiteral("'%1' and '%2' cannot be given together.").arg(commands.at(0), commands.at(1)));
    if (!commands.isEmpty()) {
        // The verbosity conflict is refused before any command-specific check is made.
        const std::optional<Verbosity> verbosity = verbosityOf(parser);
        if (!verbosity) {
            return refused(QStringLiteral("'%1' and '%2' cannot be given together.")
                               .arg(optionName(verboseOption), optionName(quietOption)));
        }
        command = parser.isSet(importCsvOption) ? importCsvCommand(parser)
            : parser.isSet(checkOption)         ? headlessCommand(parser, checkOption)
                                                : headlessCommand(parser, selfCheckOption);
        // A refused command keeps the default verbosity; only an accepted one gets the one given.
        if (command.action != Command::Action::Refused)
            command.verbosity = *verbosity;
        return command;
    }

    // On the window path, leftover check options, then --force, then --verbose or --quiet are
    // refused, in that order.
    if (const std::optional<Command> refusal = checkOptionRefused(parser))
        return *refusal;
    if (const std::optional<Command> refusal = forceRefused(parser))
        return *refusal;
    if (const std::optional<Command> refusal = verbosityRefused(parser))
        return *refusal;
    // Plain words are kept, not refused: ["true"] gives "true", from which the start-up switch is
    // read.
    command.switchLine = parser.positionalArguments().join(QLatin1Char(' '));
    command.onSearchBox = parser.isSet(searchBoxOption);
    return command;
}

QString usageLine()
{
    // All the forms on one line, separated by " | ", for the refusal message on standard error.
    return QStringLiteral("usage: ") + programName + QLatin1Char(' ') + usageForms().join(QStringLiteral(" | "));
}

QString helpText()
{
    QStringList forms = usageForms();
    // The remaining forms go on their own lines, indented seven blanks to line up under the text
    // after "Usage: ".
    QString text = QStringLiteral("Usage: ") + programName + QLatin1Char(' ') + forms.takeFirst();
    for (const QString &form : std::as_const(forms))
        text += QStringLiteral("\n       ") + programName + QLatin1Char(' ') + form;
    text += QStringLiteral("\n\nSearches many software download sites at once for a product title: in a\n"
                           "window with one browser tab per site or, with --check, for one or more titles\n"
                           "without a window. With --self-check it tells which sites' searches still work;\n"
                           "with --import-csv it merges the CSV files of checks run on several machines\n"
                           "into its history.\n\n");
    // Qt's listing of the options and the argument; its own usage line above them
    // cannot name the program before an application object exists.
    QCommandLineParser parser;
    describe(parser);
    const QString listing = parser.helpText();
    // Keeps Qt's listing from "Options:" on and drops Qt's own usage line above it.
    text += listing.mid(listing.indexOf(QStringLiteral("Options:")));
    return text + QStringLiteral("\n--check exits with 0 when every site got a verdict and none changed since the\n"
                                 "previous run of its title, 1 when a site ended in error or the check could\n"
                                 "not run, 2 for a mistake on the command line, and 3 when no site ended in\n"
                                 "error but a verdict changed (newly listed, no longer listed, newly blocked).\n"
                                 "\nThe manual page brambleworx(1) gives the exit statuses, files and environment.");
}

QString versionLine()
{
    // versionText comes from ProgramInfo; only the program's name is put in front of it here.
    return programName + QLatin1Char(' ') + program::versionText();
}

} // namespace bw::cli
