/*
 * Holds the table of check and self-check options. Each entry pairs a QCommandLineOption with a
 * reader that puts its value into a CheckRequest, and may mark the option as self-check only. A
 * reader returns false for a value it refuses.
 */
#include "shell/CheckArguments.h"

namespace bw::shell {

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
    // Sites is set to Chosen before the list is parsed. After a refusal it stays Chosen, and ids
    // keep any IDs read before the bad part.
    request.sites = CheckRequest::Sites::Chosen;
    for (const QString &part : value.split(QLatin1Char(','))) {
        bool isNumber = false;
        // Each part is trimmed and must be a whole number of at least 1. "3, 5,3" gives ids {3,
        // 5}, while "3,,5", a trailing comma or "0" refuses the whole value.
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
    if (value.isEmpty())
        return false;
    // "-" is stored as an empty csvFile, which the request reads as standard output.
    request.csvFile = value == QLatin1String("-") ? QString() : value;
    return true;
}

bool readReportFile(const QString &value, CheckRequest &request)
{
    // A report must name a real file, so "-" is refused here, as is an empty value.
    if (value.isEmpty() || value == QLatin1String("-"))
        return false;
    request.reportFile = value;
    return true;
}

} // namespace

const QList<CheckOption> &checkOptions()
{
    // Built once, on the first call. The trailing true on the third entry marks --report as
    // self-check only.
    static const QList<CheckOption> options {
        {QCommandLineOption(QStringLiteral("sites"),
                            QStringLiteral("The sites to search: those ticked in the window (the check's "
                                           "default), all current sites (the self-check's default), your own "
                                           "sites, or these SearchIDs."),
                            QStringLiteral("checked|all|mine|ID,ID,...")),
         readSites},
        {QCommandLineOption(QStringLiteral("csv"),
                            QStringLiteral("Write the verdicts as CSV to FILE instead of standard output (- is "
                                           "standard output)."),
                            QStringLiteral("FILE")),
         readCsvFile},
        {QCommandLineOption(QStringLiteral("report"),
                            QStringLiteral("Self-check only: write the report of the sites' health as an HTML "
                                           "page to FILE."),
                            QStringLiteral("FILE.html")),
         readReportFile, true},
    };
    return options;
}

} // namespace bw::shell
