/*
 * Builds the HTML report pages for stored runs. resultsReportHtml wraps one run's section in the
 * page head and style. checkReportHtml reads each asked-for run and its history from the store,
 * then returns either that single run's page or one page with a summary table that links to a
 * section per run. Each run section is built top to bottom: a heading with the start time, a
 * notice if the run was cut short, the changes since the previous run, the history chart with its
 * table of steps, and finally the table of sites. Change lists come from compareRuns through
 * changeGroups, so the changes section, the history steps and the summary column name the kinds of
 * change the same way and in the same order.
 */
#include "results/ResultsReport.h"

#include "common/WebAddress.h"
#include "results/HistoryChart.h"
#include "results/ResultsExport.h"
#include "results/ResultsStore.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <optional>

namespace bw::results {

namespace {

// The classes listed, blocked and error match the row classes that sitesTable derives from verdict
// names, with spaces turned to hyphens. The steps rule keeps the Started column on one line.
const QString reportStyle = QStringLiteral(".listed{color:#060}.blocked{color:#a50}.error{color:#a00}"
                                           ".chart{overflow-x:auto}.steps{margin:1em 0 2em}"
                                           ".steps td:nth-child(2){white-space:nowrap}section{margin-top:2.5em}");

using ChangeGroups = QList<std::pair<QString, QList<SiteResult>>>;

// Terms, site names, reasons, evidence, titles and dates all pass through here before they enter
// markup, so a name holding < or & shows as text.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// The html argument is inserted as is, so callers escape their parts first. For example, level 2
// with "Changes" gives <h2>Changes</h2>.
QString heading(int level, const QString &html)
{
    return QStringLiteral("<h%1>%2</h%1>\n").arg(QString::number(level), html);
}

// Each name is escaped on its own and then joined with a comma. Callers only pass groups that
// changeGroups has already kept as non-empty.
QString siteList(const QList<SiteResult> &sites)
{
    QStringList names;
    for (const SiteResult &site : sites)
        names.append(escaped(site.siteName));
    return names.join(QStringLiteral(", "));
}

// The kinds of change that happened, in the order the report names them.
ChangeGroups changeGroups(const RunRecord &run, const RunRecord &previous)
{
    const RunChanges changes = compareRuns(run, previous);
    const ChangeGroups all {
        {QStringLiteral("Newly listed"), changes.newlyListed},
        {QStringLiteral("No longer listed"), changes.noLongerListed},
        {QStringLiteral("Newly blocked"), changes.newlyBlocked},
    };
    // Empty kinds are dropped, so an empty result means no change at all. The order of all is
    // kept.
    ChangeGroups happened;
    std::copy_if(all.cbegin(), all.cend(), std::back_inserter(happened),
                 [](const auto &group) { return !group.second.isEmpty(); });
    return happened;
}

// The latest run of the history before this one.
std::optional<RunRecord> previousIn(const RunRecord &run, const RunHistory &history)
{
    // history.runs runs from oldest to newest, so walking it backwards meets the closest earlier
    // id first. The strict < skips the run itself, which the history also holds. For example, with
    // ids 3, 7 and 9, run 9 gets 7.
    for (auto earlier = history.runs.crbegin(); earlier != history.runs.crend(); ++earlier) {
        if (earlier->runId < run.runId)
            return *earlier;
    }
    return std::nullopt;
}

QString changesSection(const RunRecord &run, const std::optional<RunRecord> &previous, int level)
{
    // Without an earlier run there is nothing to compare, so no heading is written either.
    if (!previous)
        return QStringLiteral("<p>There is no earlier run of this term.</p>\n");
    QString html = heading(level, QStringLiteral("Changes since the run of ")
                                      + escaped(previous->started.toString(resultDateFormat)));
    const ChangeGroups groups = changeGroups(run, *previous);
    if (groups.isEmpty())
        return html + QStringLiteral("<p>No changes.</p>\n");
    html += QStringLiteral("<ul>\n");
    for (const auto &[label, sites] : groups)
        html += QStringLiteral("<li>%1: %2</li>\n").arg(label, siteList(sites));
    return html + QStringLiteral("</ul>\n");
}

// One step of the history: the sites that changed from the run before.
QString stepChanges(const RunRecord &run, const RunRecord &before)
{
    QStringList parts;
    for (const auto &[label, sites] : changeGroups(run, before))
        parts.append(QStringLiteral("%1: %2").arg(label, siteList(sites)));
    return parts.isEmpty() ? QStringLiteral("no change") : parts.join(QStringLiteral("; "));
}

QString historySection(const RunHistory &history, int level)
{
    // An empty history leaves the whole section out, heading included.
    if (history.runs.isEmpty())
        return {};
    QString html = heading(level, QStringLiteral("How the answer moved"));
    // The shown count is the size of runs, and olderLeftOut is the number of matching runs beyond
    // it.
    if (history.olderLeftOut > 0)
        html += QStringLiteral("<p class=\"older\">Only the last %1 runs of this term are shown; %2 earlier runs are "
                               "left out.</p>\n")
                    .arg(QString::number(history.runs.size()), QString::number(history.olderLeftOut));
    // The counts are collected in the order of the runs, oldest first, for the chart.
    QList<RunCounts> counts;
    for (const RunRecord &run : history.runs)
        counts.append(countsOf(run));
    html += QStringLiteral("<div class=\"chart\">\n") + historyChartSvg(counts) + QStringLiteral("</div>\n");
    html += QStringLiteral("<table class=\"steps\">\n<tr><th>Run</th><th>Started</th><th>Changes since the run "
                           "before</th></tr>\n");
    for (qsizetype i = 0; i < history.runs.size(); ++i) {
        const RunRecord &run = history.runs[i];
        // The first row has no run before it in the list. If older runs were left out, one exists
        // but is not shown; otherwise this row is the term's first run.
        const QString changes = i > 0                      ? stepChanges(run, history.runs[i - 1])
                                : history.olderLeftOut > 0 ? QStringLiteral("(the run before is left out)")
                                                           : QStringLiteral("first run");
        html += QStringLiteral("<tr data-run=\"%1\"><td>%1</td><td>%2</td><td class=\"changes\">%3</td></tr>\n")
                    .arg(QString::number(run.runId), escaped(run.started.toString(resultDateFormat)), changes);
    }
    return html + QStringLiteral("</table>\n");
}

QString pageCell(const verdicts::PageVerdict &page)
{
    // A blank or whitespace-only title falls back to the address as the label.
    const QString label = escaped(page.title.trimmed().isEmpty() ? page.address : page.title.trimmed());
    // An address that isWebAddress rejects stays plain text rather than becoming a link.
    if (!isWebAddress(page.address))
        return label;
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(escaped(page.address), label);
}

QString sitesTable(const RunRecord &run)
{
    QString html = QStringLiteral("<table>\n<tr><th>Site</th><th>Verdict</th><th>Matches</th><th>Why</th>"
                                  "<th>Evidence</th><th>Result page</th></tr>\n");
    for (const SiteResult &site : run.results) {
        const QString verdict = verdicts::verdictName(site.page.verdict);
        // The verdict name becomes the row class with spaces turned to hyphens, so a name of two
        // words still gives a single class token for the style to match.
        html += QStringLiteral("<tr class=\"%1\"><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td></tr>\n")
                    .arg(QString(verdict).replace(QLatin1Char(' '), QLatin1Char('-')), escaped(site.siteName), verdict,
                         QString::number(site.page.matches), escaped(site.page.reason), escaped(site.page.evidence),
                         pageCell(site.page));
    }
    return html + QStringLiteral("</table>\n");
}

// A run cut short lacks the verdicts of some sites; the reader must know.
QString endOfRun(const RunRecord &run)
{
    // Cancellation is checked first, so a cancelled run with no finish time gets the cancelled
    // note rather than the unfinished one.
    if (run.cancelled)
        return QStringLiteral("<p class=\"cut\">This run was cut short: it was cancelled before every site was "
                              "searched.</p>\n");
    if (!run.finished.isValid())
        return QStringLiteral("<p class=\"cut\">This run is not finished: it is still going on, or it was cut "
                              "short before every site was judged.</p>\n");
    return {};
}

// The report of one run, its headings from level down.
QString runSection(const RunRecord &run, const RunHistory &history, int level)
{
    // The escaped term sits between curly quotes.
    QString html = heading(level, QStringLiteral("Results for \u201c%1\u201d").arg(escaped(run.term)));
    html += QStringLiteral("<p>Run %1, started %2.</p>\n")
                .arg(QString::number(run.runId), escaped(run.started.toString(resultDateFormat)));
    html += endOfRun(run);
    // Sub-sections sit one level below the run's heading. On a check page, run headings are h2 and
    // their sub-sections h3.
    html += changesSection(run, previousIn(run, history), level + 1);
    html += historySection(history, level + 1);
    return html + sitesTable(run);
}

// The change since the previous run in a few words, for the check's overview.
QString changeSummary(const RunRecord &run, const std::optional<RunRecord> &previous)
{
    if (!previous)
        return QStringLiteral("first run");
    QStringList parts;
    for (const auto &[label, sites] : changeGroups(run, *previous))
        parts.append(QStringLiteral("%1 %2").arg(QString::number(sites.size()), label.toLower()));
    return parts.isEmpty() ? QStringLiteral("no change") : parts.join(QStringLiteral(", "));
}

} // namespace

QString resultsReportHtml(const RunRecord &run, const RunHistory &history)
{
    // The run's section starts at level 1 because it is the only one on the page.
    return reportHead(QStringLiteral("Results report: ") + run.term, reportStyle) + runSection(run, history, 1)
        + QStringLiteral("</body></html>\n");
}

QString checkReportHtml(const QList<qint64> &runIds, ResultsStore &store)
{
    QList<std::pair<RunRecord, RunHistory>> titles;
    // Ids the store cannot read are skipped without notice, so the title count can be smaller than
    // runIds.
    for (const qint64 runId : runIds) {
        if (const std::optional<RunRecord> run = store.run(runId))
            titles.append({*run, store.history(*run)});
    }
    // Exactly one readable run gives the single-run page. Zero runs fall through to a page headed
    // "Check of 0 titles" with an empty table.
    if (titles.size() == 1)
        return resultsReportHtml(titles.first().first, titles.first().second);
    const QString heading = QStringLiteral("Check of %1 titles").arg(titles.size());
    QString html = reportHead(heading, reportStyle);
    html += QStringLiteral("<h1>%1</h1>\n<table class=\"titles\">\n<tr><th>Title</th><th>Listed now</th>"
                           "<th>Change since the previous run</th></tr>\n")
                .arg(heading);
    for (const auto &[run, history] : titles) {
        // Each row links to the anchor run-<id> that the section below sets. For example, run 42
        // links to #run-42.
        html += QStringLiteral("<tr data-run=\"%1\"><td><a href=\"#run-%1\">%2</a></td><td>%3</td><td>%4</td></tr>\n")
                    .arg(QString::number(run.runId), escaped(run.term), QString::number(countsOf(run).listed),
                         changeSummary(run, previousIn(run, history)));
    }
    html += QStringLiteral("</table>\n");
    for (const auto &[run, history] : titles) {
        // The sections follow in the same order as the table rows, and their headings start at
        // level 2 under the page's h1.
        html += QStringLiteral("<section id=\"run-%1\">\n").arg(run.runId) + runSection(run, history, 2)
            + QStringLiteral("</section>\n");
    }
    return html + QStringLiteral("</body></html>\n");
}

} // namespace bw::results
