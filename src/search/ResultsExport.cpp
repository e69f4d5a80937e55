/*
 * Turns runs of search verdicts into CSV bytes and HTML report pages, and saves them. resultsCsv
 * builds one row from each site's result and passes every outside text through csvCell.
 * resultsReportHtml joins reportHead, the cut-short notice from endOfRun, the changes against an
 * earlier run of the term from compareRuns, and a table with one row per site. Text from pages is
 * escaped before it goes into a report, and only web addresses become links. saveResultsFile
 * writes any of these byte arrays whole or not at all.
 */
#include "search/ResultsExport.h"

#include "common/WebAddress.h"

#include <QHash>
#include <QSaveFile>
#include <QStringList>

namespace bw::search {

namespace {

// Escapes ampersands, angle brackets and double quotes, so text from pages or the update server
// stays text in the report, whether it sits inside an element or a quoted attribute.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// The names come in the order of the results, each one escaped, joined by a comma and a space.
QString siteList(const QList<SiteResult> &sites)
{
    QStringList names;
    for (const SiteResult &site : sites)
        names.append(escaped(site.siteName));
    return names.join(QStringLiteral(", "));
}

// With no previous run, one sentence says so. Otherwise a heading dated by the earlier run's start
// is followed by one list item per non-empty group, or by "No changes." when all three groups are
// empty.
QString changesSection(const RunRecord &run, const std::optional<RunRecord> &previous)
{
    if (!previous)
        return QStringLiteral("<p>There is no earlier run of this term.</p>\n");
    QString html = QStringLiteral("<h2>Changes since the run of %1</h2>\n")
                       .arg(escaped(previous->started.toString(resultDateFormat)));
    const RunChanges changes = compareRuns(run, *previous);
    const QList<std::pair<QString, QList<SiteResult>>> groups {
        {QStringLiteral("Newly listed"), changes.newlyListed},
        {QStringLiteral("No longer listed"), changes.noLongerListed},
        {QStringLiteral("Newly blocked"), changes.newlyBlocked},
    };
    QString items;
    for (const auto &[label, sites] : groups) {
        if (!sites.isEmpty())
            items += QStringLiteral("<li>%1: %2</li>\n").arg(label, siteList(sites));
    }
    html += items.isEmpty() ? QStringLiteral("<p>No changes.</p>\n") : QStringLiteral("<ul>\n") + items
            + QStringLiteral("</ul>\n");
    return html;
}

// The trimmed page title labels the cell, and a blank title falls back to the address. Only an
// address that isWebAddress accepts becomes a link; any other is shown as plain text.
QString pageCell(const PageVerdict &page)
{
    const QString label = escaped(page.title.trimmed().isEmpty() ? page.address : page.title.trimmed());
    if (!isWebAddress(page.address))
        return label;
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(escaped(page.address), label);
}

// A run cut short lacks the verdicts of some sites; the reader must know.
QString endOfRun(const RunRecord &run)
{
    // Cancelled is tested first, so a cancelled run gets that notice even when its finish time is
    // valid. A run that is neither cancelled nor unfinished adds nothing.
    if (run.cancelled)
        return QStringLiteral("<p class=\"cut\">This run was cut short: it was cancelled before every site was "
                              "searched.</p>\n");
    if (!run.finished.isValid())
        return QStringLiteral("<p class=\"cut\">This run is not finished: it is still going on, or it was cut "
                              "short before every site was judged.</p>\n");
    return {};
}

} // namespace

QString csvCell(const QString &value)
{
    // A text from a page or the update server must stay text when the file is
    // opened in a spreadsheet, which runs fields starting with these as formulas.
    QString cell =
        !value.isEmpty() && csvApostropheBefore.contains(value.front()) ? QLatin1Char('\'') + value : value;
    // RFC 4180: a field with a comma, a quote or a line break is quoted, its quotes doubled.
    static const QString special = QStringLiteral(",\"\r\n");
    if (std::none_of(cell.cbegin(), cell.cend(), [](QChar c) { return special.contains(c); }))
        return cell;
    // Example: the value a,b"c becomes "a,b""c" with quotes around it. An apostrophe added above
    // ends up inside those quotes.
    cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

QString reportHead(const QString &title, const QString &style)
{
    // The policy lets only inline style through, so an exported page runs no script and fetches
    // nothing. The title is escaped here, while style is placed in the page as given.
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                          "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                          "style-src 'unsafe-inline'\">\n"
                          "<title>%1</title>\n"
                          "<style>body{font-family:sans-serif;margin:1.5em}table{border-collapse:collapse}"
                          "th,td{border:1px solid #ccc;padding:.3em .6em;text-align:left}%2</style>\n"
                          "</head><body>\n")
        .arg(title.toHtmlEscaped(), style);
}

// Only sites found in both runs, matched by SearchID, are counted; a site in just one run is
// skipped. A site lands in at most one group: Listed then Blocked counts only as newly blocked,
// and Listed then Error is in no group, because no longer listed needs Not listed now.
RunChanges compareRuns(const RunRecord &current, const RunRecord &previous)
{
    // If the previous run holds a SearchID twice, the verdict inserted last is the one kept.
    QHash<qint64, Verdict> before;
    for (const SiteResult &site : previous.results)
        before.insert(site.searchId, site.page.verdict);
    RunChanges changes;
    for (const SiteResult &site : current.results) {
        const auto earlier = before.constFind(site.searchId);
        if (earlier == before.constEnd())
            continue;
        const Verdict now = site.page.verdict;
        if (now == Verdict::Listed && *earlier != Verdict::Listed)
            changes.newlyListed.append(site);
        if (now == Verdict::NotListed && *earlier == Verdict::Listed)
            changes.noLongerListed.append(site);
        if (now == Verdict::Blocked && *earlier != Verdict::Blocked)
            changes.newlyBlocked.append(site);
    }
    return changes;
}

QByteArray resultsCsv(const QList<RunRecord> &runs, bool withTerm)
{
    // Without the term, the last column is dropped from the header, so the header matches the
    // fields written below.
    const QStringList columns = withTerm ? resultsCsvColumns : resultsCsvColumns.first(resultsCsvColumns.size() - 1);
    QString csv = columns.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const RunRecord &run : runs) {
        for (const SiteResult &site : run.results) {
            const PageVerdict &page = site.page;
            // Numbers and the date are written as they are, with no csvCell, since they hold no
            // comma, quote or line break. An httpStatus of 0 or below leaves its field empty.
            QStringList fields {
                QString::number(site.searchId),
                csvCell(site.siteName),
                csvCell(verdictName(page.verdict)),
                QString::number(page.matches),
                page.httpStatus > 0 ? QString::number(page.httpStatus) : QString(),
                csvCell(page.address),
                csvCell(page.title),
                page.checked.toString(resultDateFormat),
                csvCell(page.reason),
                csvCell(page.evidence),
            };
            if (withTerm)
                fields << csvCell(run.term);
            csv += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        }
    }
    // The whole text is built first and then encoded once as UTF-8, with no byte order mark.
    return csv.toUtf8();
}

QByteArray resultsCsv(const RunRecord &run)
{
    // A single run is exported without the Term column.
    return resultsCsv(QList<RunRecord> {run}, false);
}

QString resultsReportHtml(const RunRecord &run, const std::optional<RunRecord> &previous)
{
    // reportHead escapes the term in the title. The three classes colour the rows whose class the
    // verdict name gives.
    QString html = reportHead(QStringLiteral("Results report: ") + run.term,
                              QStringLiteral(".listed{color:#060}.blocked{color:#a50}.error{color:#a00}"));
    html += QStringLiteral("<h1>Results for \u201c%1\u201d</h1>\n<p>Run %2, started %3.</p>\n")
                       // One arg() call: a term holding "%2" must stay as it is.
                       .arg(escaped(run.term), QString::number(run.runId),
                            escaped(run.started.toString(resultDateFormat)));
    html += endOfRun(run);
    html += changesSection(run, previous);
    html += QStringLiteral("<table>\n<tr><th>Site</th><th>Verdict</th><th>Matches</th><th>Why</th><th>Evidence</th>"
                           "<th>Result page</th></tr>\n");
    for (const SiteResult &site : run.results) {
        const QString verdict = verdictName(site.page.verdict);
        // The class is the verdict name with each space turned into a hyphen, so a two-word name
        // stays a single class.
        html += QStringLiteral("<tr class=\"%1\"><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td></tr>\n")
                    .arg(QString(verdict).replace(QLatin1Char(' '), QLatin1Char('-')), escaped(site.siteName), verdict,
                         QString::number(site.page.matches), escaped(site.page.reason), escaped(site.page.evidence),
                         pageCell(site.page));
    }
    html += QStringLiteral("</table>\n</body></html>\n");
    return html;
}

bool saveResultsFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and commit puts it in place only when every write
    // succeeded, so a failed write leaves any earlier file at path untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

} // namespace bw::search
