/*
 * Tests how the program's command line is parsed, what the usage and help texts say, whether a
 * window can open in a given environment, and what the built program prints when it has no
 * display. Parsing is checked through described, which turns each parsed Command into one text, so
 * a table row states either the whole result or the exact refusal. The help text is scanned with a
 * regular expression for its long options, and each one must then appear in the manual page and in
 * every shell's completion file. withoutADisplay starts the built program as a child process with
 * the display variables removed, then compares its exit code, standard output and standard error.
 */
#include "cli/CommandLine.h"
#include "common/ProgramInfo.h"
#include "shell/CommandSwitch.h"
#include "shell/DisplayEnvironment.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace bw;
using namespace bw::cli;
using namespace bw::shell;
using bw::test::TestEnvironment;

namespace {

// The verbosity and format of a headless command, when not the defaults.
QString manner(const Command &command)
{
    // Only values that differ from the defaults add words, each led by a blank so it can follow
    // the rest directly.
    QString said;
    if (command.verbosity != Verbosity::Normal)
        said += command.verbosity == Verbosity::Verbose ? u" verbose"_qs : u" quiet"_qs;
    // CSV is the default and adds nothing; only JSON lines is named.
    if (command.check.format == results::TableFormat::JsonLines)
        said += u" as JSON"_qs;
    return said;
}

// A parsed command as one text, so that a table row says all of it.
QString described(const Command &command)
{
    // Each action has its own form, and a row checks only the fields that form names.
    switch (command.action) {
    case Command::Action::Window:
        // The switch is shown as on or off by passing the joined words to commandSwitchFrom, so a
        // row checks both the words kept and how the switch reads them.
        return QStringLiteral("window '%1' switch %2%3")
            .arg(command.switchLine, commandSwitchFrom(command.switchLine) ? u"on"_qs : u"off"_qs,
                 command.onSearchBox ? u", search box"_qs : QString());
    case Command::Action::Check:
    // A self-check carries the same request as a check, so both are described from the same
    // fields.
    case Command::Action::SelfCheck: {
        const CheckRequest &check = command.check;
        QStringList ids;
        for (const qint64 id : check.ids)
            ids << QString::number(id);
        // A kind of sites is named by word; otherwise the ids are joined with commas in their
        // stored order, as in 7,3.
        const QString sites = check.sites == CheckRequest::Sites::Checked ? u"checked"_qs
            : check.sites == CheckRequest::Sites::All                    ? u"all"_qs
            : check.sites == CheckRequest::Sites::Mine                   ? u"mine"_qs
                                                                          : ids.join(QLatin1Char(','));
        // The shard appears only when one was given, written as index/count.
        const QString shard =
            check.shard ? u" shard %1/%2"_qs.arg(check.shard->index).arg(check.shard->count) : QString();
        // A self-check shows its csv and report names as stored, even when empty, as in csv ''.
        if (command.action == Command::Action::SelfCheck) {
            return QStringLiteral("self-check sites %1 csv '%2' report '%3'")
                       .arg(sites, check.csvFile, check.reportFile)
                + shard + manner(command);
        }
        // A check's extras appear only when set: a titles file, a parallel count other than
        // defaultParallelPages, changes only, and a report.
        QString extras;
        if (!check.titlesFile.isEmpty())
            extras += u" titles from '"_qs + check.titlesFile + QLatin1Char('\'');
        if (check.parallelPages != defaultParallelPages)
            extras += u" parallel %1"_qs.arg(check.parallelPages);
        if (check.changesOnly)
            extras += u" changes only"_qs;
        if (!check.reportFile.isEmpty())
            extras += u" report '"_qs + check.reportFile + QLatin1Char('\'');
        // Titles are joined as 'a' 'b'; an empty CSV name and - are both described as standard
        // output.
        return QStringLiteral("check '%1' sites %2 to %3%4")
                   .arg(check.titles.join(u"' '"_qs), sites,
                        check.csvFile.isEmpty() || check.csvFile == u"-"_qs ? u"standard output"_qs : check.csvFile,
                        extras)
            + shard + manner(command);
    }
    case Command::Action::ImportCsv:
        // Files keep the order given, and again marks --force.
        return u"import '"_qs + command.files.join(u"' '"_qs) + QLatin1Char('\'')
            + (command.force ? u" again"_qs : QString()) + manner(command);
    case Command::Action::Help:
        return u"help"_qs;
    case Command::Action::Version:
        return u"version"_qs;
    // A refusal carries the parser's own message, so rows compare its exact wording.
    case Command::Action::Refused:
        return u"refused: "_qs + command.error;
    }
    // Reached only if action holds a value outside the listed cases.
    return {};
}

QString readText(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty text, which the caller checks with isEmpty.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}


} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("command");

        // The start-up switch reads the words that are not options, as before.
        QTest::newRow("nothing") << QStringList {} << u"window '' switch off"_qs;
        // The lone word true turns the switch on whatever its case and surrounding blanks, while
        // yes, or true followed by another word, leaves it off.
        QTest::newRow("true") << QStringList {u"true"_qs} << u"window 'true' switch on"_qs;
        QTest::newRow("TRUE with blanks") << QStringList {u" TRUE "_qs} << u"window ' TRUE ' switch on"_qs;
        QTest::newRow("true and more") << QStringList {u"true"_qs, u"x"_qs} << u"window 'true x' switch off"_qs;
        QTest::newRow("yes") << QStringList {u"yes"_qs} << u"window 'yes' switch off"_qs;
        QTest::newRow("search box") << QStringList {u"--search-box"_qs} << u"window '' switch off, search box"_qs;
        QTest::newRow("switch and search box")
            << QStringList {u"true"_qs, u"--search-box"_qs} << u"window 'true' switch on, search box"_qs;
        // Everything after --webEngineArgs belongs to the engine, so --no-sandbox and x there
        // neither fail the parse nor join the switch words.
        QTest::newRow("engine flags are the engine's")
            << QStringList {u"true"_qs, u"--webEngineArgs"_qs, u"--no-sandbox"_qs, u"x"_qs}
            << u"window 'true' switch on"_qs;

        QTest::newRow("--help") << QStringList {u"--help"_qs} << u"help"_qs;
        QTest::newRow("-h with a word") << QStringList {u"-h"_qs, u"true"_qs} << u"help"_qs;
        QTest::newRow("--version") << QStringList {u"--version"_qs} << u"version"_qs;
        QTest::newRow("-v") << QStringList {u"-v"_qs} << u"version"_qs;
        // When both are given, help wins whatever the order.
        QTest::newRow("help before version") << QStringList {u"--version"_qs, u"--help"_qs} << u"help"_qs;

        // An unknown option is named without its dashes, and the refusal replaces whatever command
        // the other words would make.
        QTest::newRow("mistyped --check") << QStringList {u"--chek"_qs, u"Foo"_qs}
                                          << u"refused: Unknown option 'chek'."_qs;
        // A mistake is refused even beside --help, so help does not hide an error.
        QTest::newRow("a mistake beside --help") << QStringList {u"--help"_qs, u"--chek"_qs}
                                                 << u"refused: Unknown option 'chek'."_qs;
        // Engine flags are accepted only after their marker.
        QTest::newRow("engine flag without its marker") << QStringList {u"--no-sandbox"_qs}
                                                        << u"refused: Unknown option 'no-sandbox'."_qs;
        // A word with a single dash is read as a run of short options, so each unknown letter is
        // listed.
        QTest::newRow("Qt's own option") << QStringList {u"-platform"_qs, u"offscreen"_qs}
                                         << u"refused: Unknown options: p, l, a, t, f, o, r, m."_qs;
        // Options of the headless commands are refused unless one of those commands is given.
        QTest::newRow("check option without --check") << QStringList {u"--sites"_qs, u"all"_qs}
                                                       << u"refused: '--sites' goes only with --check or --self-check."_qs;
        QTest::newRow("report without --self-check") << QStringList {u"--report"_qs, u"r.html"_qs}
                                                     << u"refused: '--report' goes only with --check or --self-check."_qs;

        // With no --sites, a self-check takes all sites, while a check takes the ticked ones.
        QTest::newRow("self-check: all sites by default")
            << QStringList {u"--self-check"_qs} << u"self-check sites all csv '' report ''"_qs;
        QTest::newRow("self-check: mine, csv and report")
            << QStringList {u"--self-check"_qs, u"--sites"_qs, u"mine"_qs, u"--csv=h.csv"_qs, u"--report"_qs,
                            u"h.html"_qs}
            << u"self-check sites mine csv 'h.csv' report 'h.html'"_qs;
        // Options may come before the command, and ids keep the order given.
        QTest::newRow("self-check: ids") << QStringList {u"--sites=4,2"_qs, u"--self-check"_qs}
                                         << u"self-check sites 4,2 csv '' report ''"_qs;
        // checked names the sites ticked for a check, so a self-check refuses it.
        QTest::newRow("self-check: the ticked sites are the check's")
            << QStringList {u"--self-check"_qs, u"--sites"_qs, u"checked"_qs}
            << u"refused: '--sites checked' goes only with --check."_qs;
        // A self-check takes no bare words, unlike the window, which would read them as the
        // switch.
        QTest::newRow("self-check: with a word") << QStringList {u"--self-check"_qs, u"true"_qs}
                                                 << u"refused: Unexpected argument 'true' after --self-check."_qs;
        // Two headless commands in one run are refused, whatever the order.
        QTest::newRow("self-check: with --check") << QStringList {u"--self-check"_qs, u"--check"_qs, u"x"_qs}
                                                  << u"refused: '--check' and '--self-check' cannot be given together."_qs;
        QTest::newRow("self-check: the window's option")
            << QStringList {u"--self-check"_qs, u"--search-box"_qs}
            << u"refused: '--search-box' is for the window, not for --self-check."_qs;
        // For a self-check, - is kept as the CSV name as written, while a report cannot go to
        // standard output.
        QTest::newRow("self-check: CSV to standard output")
            << QStringList {u"--self-check"_qs, u"--csv"_qs, u"-"_qs} << u"self-check sites all csv '-' report ''"_qs;
        QTest::newRow("self-check: report to standard output")
            << QStringList {u"--self-check"_qs, u"--report"_qs, u"-"_qs}
            << u"refused: Invalid value for '--report': '-'."_qs;
        // A check's report is listed among its extras.
        QTest::newRow("check: a report") << QStringList {u"--check"_qs, u"x"_qs, u"--report"_qs, u"r.html"_qs}
                                         << u"check 'x' sites checked to standard output report 'r.html'"_qs;
        // --title, --titles and --changes belong to a check alone.
        QTest::newRow("self-check: titles") << QStringList {u"--self-check"_qs, u"--title"_qs, u"x"_qs}
                                            << u"refused: '--title' goes only with --check."_qs;
        QTest::newRow("self-check: changes") << QStringList {u"--self-check"_qs, u"--changes"_qs}
                                             << u"refused: '--changes' goes only with --check."_qs;

        // The title after --check is trimmed, and with no --sites the check takes the ticked
        // sites.
        QTest::newRow("check: title only, the ticked sites")
            << QStringList {u"--check"_qs, u" Café Notes "_qs}
            << u"check 'Café Notes' sites checked to standard output"_qs;
        // A CSV name other than - is shown as the destination.
        QTest::newRow("check: all, to a file")
            << QStringList {u"--check"_qs, u"x"_qs, u"--sites"_qs, u"all"_qs, u"--csv"_qs, u"out.csv"_qs}
            << u"check 'x' sites all to out.csv"_qs;
        QTest::newRow("check: the user's own sites") << QStringList {u"--check"_qs, u"x"_qs, u"--sites"_qs, u"mine"_qs}
                                                     << u"check 'x' sites mine to standard output"_qs;
        // Blanks around ids are allowed, and a repeated id keeps its first place: 7, 3,7 gives
        // 7,3.
        QTest::newRow("check: ids kept in order without repeats")
            << QStringList {u"--check"_qs, u"x"_qs, u"--csv"_qs, u"a.csv"_qs, u"--sites"_qs, u"7, 3,7"_qs}
            << u"check 'x' sites 7,3 to a.csv"_qs;
        // --check=x takes its title after the equals sign, so the options before it still apply.
        QTest::newRow("check: options first, title after =")
            << QStringList {u"--sites"_qs, u"1"_qs, u"--check=x"_qs} << u"check 'x' sites 1 to standard output"_qs;
        QTest::newRow("check: - is standard output")
            << QStringList {u"--check"_qs, u"x"_qs, u"--csv"_qs, u"-"_qs}
            << u"check 'x' sites checked to standard output"_qs;

        // The --check title comes first, then the --title values in the order given; ' a ' trims
        // to a repeat of a and is dropped.
        QTest::newRow("check: several titles, in order without repeats")
            << QStringList {u"--title"_qs, u"b"_qs, u"--check"_qs, u"a"_qs, u"--title"_qs, u" a "_qs, u"--title"_qs,
                            u"c"_qs}
            << u"check 'a' 'b' 'c' sites checked to standard output"_qs;
        // With --titles, a check needs no title of its own, shown as ''; 16 is an accepted
        // parallel count.
        QTest::newRow("check: titles from a file only")
            << QStringList {u"--check"_qs, u"--titles"_qs, u"t.txt"_qs, u"--parallel"_qs, u"16"_qs, u"--changes"_qs}
            << u"check '' sites checked to standard output titles from 't.txt' parallel 16 changes only"_qs;
        // The parallel count must be a whole number, and 0 and 17 fall outside the accepted range;
        // an empty value is refused as well.
        for (const char *bad : {"0", "17", "x", ""}) {
            QTest::newRow(qPrintable(u"check: parallel '%1'"_qs.arg(QLatin1String(bad))))
                << QStringList {u"--check"_qs, u"x"_qs, u"--parallel"_qs, QLatin1String(bad)}
                << u"refused: Invalid value for '--parallel': '%1'."_qs.arg(QLatin1String(bad));
        }
        // A title made only of blanks is refused rather than trimmed to nothing.
        QTest::newRow("check: a blank title") << QStringList {u"--check"_qs, u"x"_qs, u"--title"_qs, u" "_qs}
                                              << u"refused: Invalid value for '--title': ' '."_qs;
        // Single-valued options may appear only once, which also holds for --titles.
        QTest::newRow("check: repeated titles file")
            << QStringList {u"--check"_qs, u"--titles"_qs, u"a"_qs, u"--titles"_qs, u"b"_qs}
            << u"refused: '--titles' is given more than once."_qs;
        // A check needs at least one title from --check, --title or --titles.
        QTest::newRow("check: no title") << QStringList {u"--check"_qs}
                                         << u"refused: No title to check: give one after '--check', or use --title "
                                            u"or --titles."_qs;
        // The --check title is trimmed before the blank test, so two blanks count as none.
        QTest::newRow("check: blank title") << QStringList {u"--check"_qs, u"  "_qs}
                                            << u"refused: The title after '--check' is blank."_qs;
        // A second word after the title is treated as a stray argument, not as part of the title.
        QTest::newRow("check: title in two words")
            << QStringList {u"--check"_qs, u"Café"_qs, u"Notes"_qs}
            << u"refused: Unexpected argument 'Notes' after the title; a title of several words goes in quotes."_qs;
        // An option that takes a value is refused when nothing follows it.
        QTest::newRow("check: option without value") << QStringList {u"--check"_qs, u"x"_qs, u"--sites"_qs}
                                                     << u"refused: Missing value after '--sites'."_qs;
        QTest::newRow("check: repeated option")
            << QStringList {u"--check"_qs, u"x"_qs, u"--sites"_qs, u"all"_qs, u"--sites"_qs, u"checked"_qs}
            << u"refused: '--sites' is given more than once."_qs;
        // A second --check is refused as a repeat, not read as a second title.
        QTest::newRow("check: two titles") << QStringList {u"--check"_qs, u"x"_qs, u"--check"_qs, u"y"_qs}
                                           << u"refused: '--check' is given more than once."_qs;
        QTest::newRow("check: unknown option") << QStringList {u"--check"_qs, u"x"_qs, u"--all"_qs}
                                               << u"refused: Unknown option 'all'."_qs;
        // The window's own option is refused with any headless command.
        QTest::newRow("check: the window's option")
            << QStringList {u"--check"_qs, u"x"_qs, u"--search-box"_qs}
            << u"refused: '--search-box' is for the window, not for --check."_qs;
        // An empty CSV name is refused, even though an unset one means standard output.
        QTest::newRow("check: empty file name") << QStringList {u"--check"_qs, u"x"_qs, u"--csv"_qs, QString()}
                                                << u"refused: Invalid value for '--csv': ''."_qs;
        // Site ids must be positive whole numbers in a comma list with no empty items.
        for (const char *bad : {"1,,2", "0", "-3", "2.5", "some", ""}) {
            QTest::newRow(qPrintable(u"check: site list '%1'"_qs.arg(QLatin1String(bad))))
                << QStringList {u"--check"_qs, u"x"_qs, u"--sites"_qs, QLatin1String(bad)}
                << u"refused: Invalid value for '--sites': '%1'."_qs.arg(QLatin1String(bad));
        }

        QTest::newRow("check: a shard") << QStringList {u"--check"_qs, u"x"_qs, u"--shard"_qs, u"2/3"_qs}
                                        << u"check 'x' sites checked to standard output shard 2/3"_qs;
        // One shard of one covers the whole run and is still accepted.
        QTest::newRow("check: the whole as one shard") << QStringList {u"--check=x"_qs, u"--shard=1/1"_qs}
                                                       << u"check 'x' sites checked to standard output shard 1/1"_qs;
        // 1000 is the largest shard count accepted; 1/1001 is refused below.
        QTest::newRow("check: the last of the most shards")
            << QStringList {u"--check"_qs, u"x"_qs, u"--shard"_qs, u"1000/1000"_qs}
            << u"check 'x' sites checked to standard output shard 1000/1000"_qs;
        // A self-check can be split into shards as a check can.
        QTest::newRow("self-check: a shard") << QStringList {u"--self-check"_qs, u"--shard"_qs, u"1/2"_qs}
                                             << u"self-check sites all csv '' report '' shard 1/2"_qs;
        QTest::newRow("shard without a command") << QStringList {u"--shard"_qs, u"1/2"_qs}
                                                 << u"refused: '--shard' goes only with --check or --self-check."_qs;
        // --shard may be given only once.
        QTest::newRow("check: two shards") << QStringList {u"--check=x"_qs, u"--shard=1/2"_qs, u"--shard=2/2"_qs}
                                           << u"refused: '--shard' is given more than once."_qs;
        // A shard must be K/N with 1 ≤ K ≤ N ≤ 1000, written in plain digits with no signs, blanks
        // or extra parts.
        for (const char *bad : {"0/3", "4/3", "1/0", "1/1001", "-1/3", "1/3/5", "1", "a/b", "1 /3", "+1/3", ""}) {
            QTest::newRow(qPrintable(u"check: shard '%1'"_qs.arg(QLatin1String(bad))))
                << QStringList {u"--check"_qs, u"x"_qs, u"--shard"_qs, QLatin1String(bad)}
                << u"refused: Invalid value for '--shard': '%1'."_qs.arg(QLatin1String(bad));
        }

        // JSON lines adds as JSON to the description, while the destination still follows --csv.
        QTest::newRow("check: JSON lines") << QStringList {u"--check"_qs, u"x"_qs, u"--format"_qs, u"json"_qs}
                                           << u"check 'x' sites checked to standard output as JSON"_qs;
        // Naming csv is allowed and is the same as leaving --format out.
        QTest::newRow("check: CSV, said") << QStringList {u"--check=x"_qs, u"--format=csv"_qs, u"--csv=a.csv"_qs}
                                          << u"check 'x' sites checked to a.csv"_qs;
        QTest::newRow("self-check: JSON lines to a file")
            << QStringList {u"--self-check"_qs, u"--csv"_qs, u"h.json"_qs, u"--format"_qs, u"json"_qs}
            << u"self-check sites all csv 'h.json' report '' as JSON"_qs;
        // Format names are lower case, and only one can be given.
        for (const char *bad : {"JSON", "xml", "csv,json", ""}) {
            QTest::newRow(qPrintable(u"check: format '%1'"_qs.arg(QLatin1String(bad))))
                << QStringList {u"--check"_qs, u"x"_qs, u"--format"_qs, QLatin1String(bad)}
                << u"refused: Invalid value for '--format': '%1'."_qs.arg(QLatin1String(bad));
        }
        QTest::newRow("format without a command") << QStringList {u"--format"_qs, u"json"_qs}
                                                  << u"refused: '--format' goes only with --check or --self-check."_qs;
        // --format is refused with an import, since only the two check commands write results.
        QTest::newRow("format with the import") << QStringList {u"--import-csv"_qs, u"a.csv"_qs, u"--format=json"_qs}
                                                << u"refused: '--format' goes only with --check or --self-check."_qs;

        QTest::newRow("check: verbose") << QStringList {u"--verbose"_qs, u"--check"_qs, u"x"_qs}
                                        << u"check 'x' sites checked to standard output verbose"_qs;
        // Verbosity applies to all three headless commands.
        QTest::newRow("self-check: quiet") << QStringList {u"--self-check"_qs, u"--quiet"_qs}
                                           << u"self-check sites all csv '' report '' quiet"_qs;
        QTest::newRow("import: quiet") << QStringList {u"--import-csv"_qs, u"a.csv"_qs, u"--quiet"_qs}
                                       << u"import 'a.csv' quiet"_qs;
        // --verbose and --quiet exclude each other.
        QTest::newRow("verbose and quiet") << QStringList {u"--check"_qs, u"x"_qs, u"--verbose"_qs, u"--quiet"_qs}
                                           << u"refused: '--verbose' and '--quiet' cannot be given together."_qs;
        // The window takes neither verbosity option.
        QTest::newRow("verbose for the window") << QStringList {u"--verbose"_qs}
                                                << u"refused: '--verbose' goes only with --check, --self-check or "
                                                   u"--import-csv."_qs;
        QTest::newRow("quiet for the window") << QStringList {u"true"_qs, u"--quiet"_qs}
                                              << u"refused: '--quiet' goes only with --check, --self-check or "
                                                 u"--import-csv."_qs;

        QTest::newRow("import: one file") << QStringList {u"--import-csv"_qs, u"a.csv"_qs} << u"import 'a.csv'"_qs;
        // Every word after --import-csv is a file name, even true, and the order is kept.
        QTest::newRow("import: files in order")
            << QStringList {u"--import-csv"_qs, u"shard-2.csv"_qs, u"shard-1.csv"_qs, u"true"_qs}
            << u"import 'shard-2.csv' 'shard-1.csv' 'true'"_qs;
        // Unlike other options, --import-csv may be repeated, and the later files are appended.
        QTest::newRow("import: given twice") << QStringList {u"--import-csv=a.csv"_qs, u"--import-csv"_qs, u"b.csv"_qs}
                                             << u"import 'a.csv' 'b.csv'"_qs;
        QTest::newRow("import: no file") << QStringList {u"--import-csv"_qs}
                                         << u"refused: Missing value after '--import-csv'."_qs;
        // An empty name among the files has its own message, not the generic invalid value.
        QTest::newRow("import: an empty name") << QStringList {u"--import-csv"_qs, u"a.csv"_qs, QString()}
                                               << u"refused: A file name after '--import-csv' is empty."_qs;
        // An import cannot be combined with a check.
        QTest::newRow("import: with a check") << QStringList {u"--check"_qs, u"x"_qs, u"--import-csv"_qs, u"a.csv"_qs}
                                              << u"refused: '--check' and '--import-csv' cannot be given together."_qs;
        QTest::newRow("import: a check's option")
            << QStringList {u"--import-csv"_qs, u"a.csv"_qs, u"--shard"_qs, u"1/2"_qs}
            << u"refused: '--shard' goes only with --check or --self-check."_qs;
        // --force may come before --import-csv.
        QTest::newRow("import: again") << QStringList {u"--force"_qs, u"--import-csv"_qs, u"a.csv"_qs}
                                       << u"import 'a.csv' again"_qs;
        QTest::newRow("force: with a check") << QStringList {u"--check"_qs, u"x"_qs, u"--force"_qs}
                                             << u"refused: '--force' goes only with --import-csv."_qs;
        QTest::newRow("force: with the self-check") << QStringList {u"--self-check"_qs, u"--force"_qs}
                                                    << u"refused: '--force' goes only with --import-csv."_qs;
        QTest::newRow("force: alone") << QStringList {u"--force"_qs}
                                      << u"refused: '--force' goes only with --import-csv."_qs;
        QTest::newRow("import: the window's option")
            << QStringList {u"--import-csv"_qs, u"a.csv"_qs, u"--search-box"_qs}
            << u"refused: '--search-box' is for the window, not for --import-csv."_qs;
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        // The first element stands for the program's path, so each row's arguments begin after it,
        // as in a real argument list.
        QTEST(described(parseCommandLine(QStringList {u"/usr/bin/brambleworx"_qs} + arguments)), "command");
    }

    void usageAndHelpNameEveryWayToStart()
    {
        const QString usage = usageLine();
        // The usage line must be a single line, since it is printed after an error message.
        QVERIFY(!usage.contains(QLatin1Char('\n')));
        const QString help = helpText();
        // Help starts with the usage, including the program name.
        QVERIFY2(help.startsWith(u"Usage: brambleworx "_qs), qPrintable(help));
        // Each way to start must appear both in the usage line and on its own line of the help,
        // after the program name.
        for (const QString &form : {u"[--search-box] [true]"_qs,
                                    u"--check [TITLE] [--sites checked|all|mine|ID,ID,...] [--csv FILE] "
                                    u"[--format csv|json] [--report FILE.html] [--title TITLE]... [--titles FILE] "
                                    u"[--parallel N] [--changes] [--shard K/N] [--verbose | --quiet]"_qs,
                                    u"--self-check [--sites checked|all|mine|ID,ID,...] [--csv FILE] "
                                    u"[--format csv|json] [--report FILE.html] [--shard K/N] [--verbose | --quiet]"_qs,
                                    u"--import-csv FILE... [--force] [--verbose | --quiet]"_qs,
                                    u"--help | --version"_qs}) {
            QVERIFY2(usage.contains(form), qPrintable(usage));
            QVERIFY2(help.contains(u"brambleworx "_qs + form + QLatin1Char('\n')), qPrintable(help));
        }
        // These spot-check the help's option and argument sections and its wording of the exit
        // status 3.
        QVERIFY(help.contains(u"  -h, --help"_qs));
        QVERIFY(help.contains(u"  --check "_qs));
        QVERIFY(help.contains(u"Arguments:\n  true"_qs));
        QVERIFY(help.contains(u"\n  TITLE "_qs));
        QVERIFY(help.contains(u"and 3 when no site ended in\nerror but a verdict changed"_qs));
    }

    // Each option the help lists is in the manual page and in each shell's
    // completions, as each writes an option.
    void everyOptionIsInTheManualAndTheCompletions_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("hyphen");
        QTest::addColumn<QString>("written");
        // The manual page writes each hyphen as \-, so it is turned back into - before searching;
        // fish names a long option as -l NAME rather than --NAME.
        QTest::newRow("manual page") << u"packaging/brambleworx.1"_qs << u"\\-"_qs << u"--%1"_qs;
        QTest::newRow("bash") << u"packaging/completions/brambleworx.bash"_qs << u"-"_qs << u"--%1"_qs;
        QTest::newRow("zsh") << u"packaging/completions/_brambleworx"_qs << u"-"_qs << u"--%1"_qs;
        QTest::newRow("fish") << u"packaging/completions/brambleworx.fish"_qs << u"-"_qs << u"-l %1"_qs;
    }
    void everyOptionIsInTheManualAndTheCompletions()
    {
        QFETCH(QString, file);
        QFETCH(QString, hyphen);
        QFETCH(QString, written);
        QStringList options;
        // Long options are taken from help lines that start with two blanks, an optional short
        // form such as -h, and then the long name.
        QRegularExpressionMatchIterator found = QRegularExpression(u"^  (?:-\\w, )?--([a-z-]+)"_qs,
                                                                   QRegularExpression::MultilineOption)
                                                    .globalMatch(helpText());
        while (found.hasNext())
            options << found.next().captured(1);
        // Guards against the pattern matching nothing, which would let the loop below pass with no
        // checks.
        QVERIFY(options.contains(u"help"_qs) && options.contains(u"search-box"_qs) && options.contains(u"csv"_qs));

        // After the hyphens are normalized, each option can be searched for in a single written
        // form.
        const QString text = readText(TestEnvironment::sourcePath(file)).replace(hyphen, u"-"_qs);
        // A file that is missing or unreadable yields empty text, so this check fails instead of
        // passing with no matches.
        QVERIFY(!text.isEmpty());
        for (const QString &option : std::as_const(options))
            QVERIFY2(text.contains(written.arg(option)), qPrintable(option));
    }

    void windowCanOpen_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("canOpen");
        // With no display variable, or with an empty DISPLAY, no window can open.
        QTest::newRow("none named") << QStringList {} << false;
        QTest::newRow("empty DISPLAY") << QStringList {u"DISPLAY="_qs} << false;
        QTest::newRow("X display") << QStringList {u"DISPLAY=:0"_qs} << true;
        QTest::newRow("Wayland") << QStringList {u"WAYLAND_DISPLAY=wayland-0"_qs} << true;
        // Asking for a desktop platform does not help when no display is named for it.
        QTest::newRow("xcb asked for, none named") << QStringList {u"QT_QPA_PLATFORM=xcb"_qs} << false;
        QTest::newRow("desktops in turn, none named") << QStringList {u"QT_QPA_PLATFORM=wayland;xcb"_qs} << false;
        // Platforms that draw without a desktop display can open a window; in a list tried in
        // turn, one such entry is enough.
        QTest::newRow("offscreen") << QStringList {u"QT_QPA_PLATFORM=offscreen"_qs} << true;
        QTest::newRow("VNC") << QStringList {u"QT_QPA_PLATFORM=vnc:size=800x600"_qs} << true;
        QTest::newRow("offscreen after Wayland") << QStringList {u"QT_QPA_PLATFORM=wayland;offscreen"_qs} << true;
    }
    void windowCanOpen()
    {
        QFETCH(QStringList, environment);
        // environmentOf builds the environment from the row's NAME=VALUE entries, so the tester's
        // own display variables do not count.
        QTEST(shell::windowCanOpen(TestEnvironment::environmentOf(environment)), "canOpen");
    }

    // The program as a new user tries it where there is no display: a cron job, an
    // ssh session. Nothing it prints for these needs one.
    void withoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("display");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString nl = u"\n"_qs;
        // Help and version go to standard output with a trailing newline, and the program exits
        // with 0.
        QTest::newRow("--help") << QStringList {u"--help"_qs} << QStringList {} << 0 << helpText() + nl << QString();
        QTest::newRow("--version") << QStringList {u"--version"_qs} << QStringList {} << 0
                                   << u"brambleworx "_qs + program::versionText() + nl << QString();
        // Writing to /dev/full fails with no space left, which the program reports on standard
        // error, exiting with 1.
        QTest::newRow("--help to a full device") << QStringList {u"--help"_qs, u">/dev/full"_qs} << QStringList {} << 1
                                                 << QString()
                                                 << u"brambleworx: could not write standard output: No space left on "
                                                    u"device\n"_qs;
        // Command-line errors exit with 2 and print the message followed by the usage line, so
        // they can be told apart from run-time failures.
        QTest::newRow("mistyped option") << QStringList {u"--chek"_qs, u"Foo"_qs} << QStringList {} << 2
                                         << QString()
                                         << u"brambleworx: Unknown option 'chek'.\n"_qs + usageLine() + nl;
        QTest::newRow("bad check") << QStringList {u"--check"_qs, u"Foo"_qs, u"--sites"_qs, u"some"_qs}
                                   << QStringList {} << 2 << QString()
                                   << u"brambleworx: Invalid value for '--sites': 'some'.\n"_qs + usageLine() + nl;
        // Control characters in a refused value are escaped in the message, as they are in journal
        // records.
        QTest::newRow("controls in a value")
            << QStringList {u"--check"_qs, u"Foo"_qs, u"--sites"_qs, u"\x1b]0;owned\x07\u202e"_qs} << QStringList {}
            << 2 << QString()
            << u"brambleworx: Invalid value for '--sites': '\\x1b]0;owned\\x07\\u202e'.\n"_qs + usageLine() + nl;
        // With no display, the window path exits with 1 and prints the no-display text.
        QTest::newRow("the window") << QStringList {} << QStringList {} << 1 << QString() << noDisplayText() + nl;
        // A display named but gone, as in an ssh session whose forwarding ended.
        QTest::newRow("the window, display unreachable")
            << QStringList {} << QStringList {u"DISPLAY=:4093"_qs} << 1 << QString()
            << unreachableDisplayText(u":4093"_qs) + nl;
    }
    void withoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, display);
        TestEnvironment env;
        env.installDefaultCatalogue();
        // A fresh runtime directory gives the child its own XDG_RUNTIME_DIR instead of the
        // tester's, and QTemporaryDir removes it afterwards.
        QTemporaryDir runtime;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The tester's display variables are removed, so only the row's own entries decide whether
        // a display exists.
        for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(variable));
        environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
        // Each entry is split at its first =, and section with index 1 keeps the rest of the text,
        // so a value may itself contain =.
        for (const QString &variable : std::as_const(display))
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        QProcess program;
        program.setProcessEnvironment(environment);
        // ">FILE" last sends standard output there, as a shell would.
        if (!arguments.isEmpty() && arguments.constLast().startsWith(u'>')) {
            program.setStandardOutputFile(arguments.constLast().mid(1));
            // The redirection is dropped from the arguments, so the child never sees it as an
            // option.
            arguments.removeLast();
        }
        // The built binary is run, not the parser, so the exit codes and streams are checked end
        // to end.
        program.start(TestEnvironment::buildPath(u"brambleworx"_qs), arguments);
        // A child still running after 60 s is killed and reaped before the test fails, so it does
        // not outlive the test.
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished();
            QFAIL("still running");
        }
        // A crash would end with CrashExit, and QCOMPARE returns on a mismatch, so the exit code
        // is compared only after a normal exit.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QTEST(program.exitCode(), "status");
        QTEST(QString::fromUtf8(program.readAllStandardOutput()), "out");
        QTEST(QString::fromUtf8(program.readAllStandardError()), "err");
    }
};

// Creates a QCoreApplication but no GUI application, so the test itself needs no display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
