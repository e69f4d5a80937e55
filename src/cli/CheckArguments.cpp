/*
 * Declares the options of the headless check and self-check as one table, each entry pairing a
 * QCommandLineOption with a reader that checks its value and writes it into a CheckRequest. The
 * readers share one signature so the table can hold plain function pointers; each returns false to
 * refuse a value and leaves reporting that to the caller. The table is a function-local static,
 * built on the first call to checkOptions and shared afterwards.
 */
#include "cli/CheckArguments.h"

#include <QRegularExpression>

namespace bw::cli {

namespace {

// "checked", "all", "mine", or positive SearchIDs separated by commas, kept in
// order without repeats. Which command takes which is the command line's rule.
bool readSites(const QString &value, CheckRequest &request)
{
    if (value == QLatin1String("checked")) {
        request.sites = CheckRequest::Sites::Checked;
        return true;
    }
    if (value == QLatin1String("all")) {
        request.sites = CheckRequest::Sites::All;
        return true;
    }
    if (value == QLatin1String("mine")) {
        request.sites = CheckRequest::Sites::Mine;
        return true;
    }
    // Chosen is set before the IDs are read, so a refused value still leaves sites as Chosen and
    // ids holding the parts read before the bad one.
    request.sites = CheckRequest::Sites::Chosen;
    for (const QString &part : value.split(QLatin1Char(','))) {
        bool isNumber = false;
        // Spaces around each part are allowed: "3, 5,3" gives ids 3 and 5, while "", "0", "3,,5"
        // or "x" are refused.
        const qint64 id = part.trimmed().toLongLong(&isNumber);
        if (!isNumber || id < 1)
            return false;
        if (!request.ids.contains(id))
            request.ids << id;
    }
    return true;
}

// A file name; "-" is standard output, as for most programs that write files.
bool readCsvFile(const QString &value, CheckRequest &request)
{
    // "-" is accepted and stored as it is; only an empty name is refused.
    if (value.isEmpty())
        return false;
    request.csvFile = value;
    return true;
}

bool readFormat(const QString &value, CheckRequest &request)
{
    // Only the lower-case names are accepted; json selects JSON lines.
    if (value == QLatin1String("csv"))
        request.format = results::TableFormat::Csv;
    else if (value == QLatin1String("json"))
        request.format = results::TableFormat::JsonLines;
    else
        return false;
    return true;
}

bool readReportFile(const QString &value, CheckRequest &request)
{
    // The report must go to a named file, so "-" is refused here, unlike for --csv.
    if (value.isEmpty() || value == QLatin1String("-"))
        return false;
    request.reportFile = value;
    return true;
}

bool readTitle(const QString &value, CheckRequest &request)
{
    // Spaces are removed before the blank test and the repeat test, so " Notes " and "Notes" count
    // as one title.
    const QString title = value.trimmed();
    if (title.isEmpty())
        return false;
    if (!request.titles.contains(title))
        request.titles << title;
    return true;
}

bool readTitlesFile(const QString &value, CheckRequest &request)
{
    if (value.isEmpty())
        return false;
    // Only the name is kept here; the titles in it are read when the check prepares.
    request.titlesFile = value;
    return true;
}

bool readParallel(const QString &value, CheckRequest &request)
{
    bool isNumber = false;
    const int pages = value.trimmed().toInt(&isNumber);
    // Accepts 1 to mostParallelPages after trimming: " 8 " gives 8, while "0" and "17" are
    // refused.
    if (!isNumber || pages < 1 || pages > mostParallelPages)
        return false;
    request.parallelPages = pages;
    return true;
}

// The option is declared without a value name, so it is a flag and any value is ignored.
bool readChanges(const QString &, CheckRequest &request)
{
    request.changesOnly = true;
    return true;
}

// K/N: the K-th of N shards, 1 <= K <= N <= largestShardCount.
bool readShard(const QString &value, CheckRequest &request)
{
    // Static, so the pattern is compiled once; the limit of four digits keeps toInt well inside
    // its range.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,4})/([0-9]{1,4})$"));
    const QRegularExpressionMatch match = form.match(value);
    if (!match.hasMatch())
        return false;
    const Shard shard {match.captured(1).toInt(), match.captured(2).toInt()};
    // Example: "2/5" gives index 2 of count 5; "0/3" and "6/5" are refused, as is any count above
    // largestShardCount.
    if (shard.index < 1 || shard.index > shard.count || shard.count > largestShardCount)
        return false;
    request.shard = shard;
    return true;
}

} // namespace

const QList<CheckOption> &checkOptions()
{
    // Entries that give no taker are taken by both commands and are not repeatable; only --title
    // is repeatable.
    static const QList<CheckOption> options {
        {QCommandLineOption(QStringLiteral("sites"),
                            QStringLiteral("The sites to search: those ticked in the window (the check's "
                                           "default), all current sites (the self-check's default), your own "
                                           "sites, or these SearchIDs."),
                            QStringLiteral("checked|all|mine|ID,ID,...")),
         readSites},
        {QCommandLineOption(QStringLiteral("csv"),
                            QStringLiteral("Write the verdicts to FILE instead of standard output (- is standard "
                                           "output), as CSV or as --format says."),
                            QStringLiteral("FILE")),
         readCsvFile},
        {QCommandLineOption(QStringLiteral("format"),
                            QStringLiteral("Write the verdicts as CSV (the default) or as JSON lines: one object a "
                                           "line, keyed by the CSV's column names."),
                            QStringLiteral("csv|json")),
         readFormat},
        {QCommandLineOption(QStringLiteral("report"),
                            QStringLiteral("Write a report as an HTML page to FILE: for the check, each title's "
                                           "verdicts and how they moved over its runs; for the self-check, the "
                                           "sites' health."),
                            QStringLiteral("FILE.html")),
         readReportFile},
        {QCommandLineOption(QStringLiteral("title"),
                            QStringLiteral("Check only: one more title to search for; may be given more than "
                                           "once. Each title is a run of its own."),
                            QStringLiteral("TITLE")),
         readTitle, CheckOption::For::Check, true},
        {QCommandLineOption(QStringLiteral("titles"),
                            QStringLiteral("Check only: search for each title in FILE, one a line (UTF-8; blank "
                                           "lines and lines starting with # are skipped)."),
                            QStringLiteral("FILE")),
         readTitlesFile, CheckOption::For::Check},
        {QCommandLineOption(QStringLiteral("parallel"),
                            QStringLiteral("Check only: have up to N pages open at once, each on a host of its "
                                           "own (1 to 16; 4 when not given)."),
                            QStringLiteral("N")),
         readParallel, CheckOption::For::Check},
        {QCommandLineOption(QStringLiteral("changes"),
                            QStringLiteral("Check only: write only the sites whose verdict changed since the "
                                           "previous run of their title.")),
         readChanges, CheckOption::For::Check},
        {QCommandLineOption(QStringLiteral("shard"),
                            QStringLiteral("Take only the K-th of N parts of the chosen sites, split by SearchID alike "
                                           "on every machine. The check's CSV then has the Term column that "
                                           "--import-csv reads."),
                            QStringLiteral("K/N")),
         readShard},
    };
    return options;
}

} // namespace bw::cli
