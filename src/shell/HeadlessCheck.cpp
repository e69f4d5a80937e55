/*
 * Runs the headless check in an offscreen QApplication. It resolves the titles and sites, refusing
 * bad ones before any search, then waits for the check lock. Each title is then searched in turn
 * through checkTitle, all sharing one Searching, one off-the-record profile and one page host.
 * Each title's run is compared with the store's previous run for changed sites. The CSV is then
 * written, along with the report if asked, and the exit status sums up write failures, store
 * failures, error verdicts and changes.
 */
#include "shell/HeadlessCheck.h"

#include "common/AppError.h"
#include "common/Clock.h"
#include "search/OffscreenPages.h"
#include "search/ResultsExport.h"
#include "search/ResultsReport.h"
#include "search/RunSummary.h"
#include "search/SearchRun.h"
#include "search/SearchTerm.h"
#include "search/Searching.h"
#include "shell/CheckArguments.h"
#include "shell/CheckTitles.h"
#include "shell/HeadlessOutput.h"
#include "shell/HeadlessSites.h"

#include <QApplication>
#include <QEventLoop>
#include <QLockFile>
#include <QSet>
#include <QWebEngineProfile>

#include <algorithm>
#include <functional>
#include <memory>
#include <unistd.h>

namespace bw::shell {

namespace {

const QString commandName = QStringLiteral("--check");

// One title's search over the sites, as a run of its own; progress is told of
// each site as it is judged or passed over.
struct TitleOutcome
{
    // The title's verdicts, sorted by SearchID, with its start time and the run id taken once the
    // search has finished.
    search::RunRecord run;
    // Taken from the search run: its verdicts could not be stored.
    bool storeFailed = false;
};

// The connections are made before the local event loop is entered. The loop blocks until finished,
// so the lambdas may capture outcome by reference. Results arrive in the order they are decided
// and are sorted by SearchID afterwards.
TitleOutcome checkTitle(const QString &title, const QList<qint64> &searchIds, search::Searching &searching,
                        search::PageHost &pages, int parallelPages,
                        const std::function<void(const QString &, const QString &)> &progress)
{
    const std::unique_ptr<search::SearchRun> searchRun(searching.search(search::SearchTerm(title), searchIds, pages));
    searchRun->setParallelPages(parallelPages);
    TitleOutcome outcome;
    outcome.run.term = title;
    outcome.run.started = Clock::now();
    // A site sent without a search request is only told to progress as not searched; nothing is
    // added to the results here.
    QObject::connect(searchRun.get(), &search::SearchRun::siteSent, [&](const search::RunSite &site) {
        if (!site.request)
            progress(site.name, QStringLiteral("not searched (no search request)"));
    });
    QObject::connect(searchRun.get(), &search::SearchRun::verdictDecided,
                     [&](const search::RunSite &site, const search::PageVerdict &verdict) {
                         outcome.run.results << search::SiteResult {site.searchId, site.name, verdict};
                         progress(site.name, search::verdictWord(verdict.verdict));
                     });
    QEventLoop allJudged;
    QObject::connect(searchRun.get(), &search::SearchRun::finished, &allJudged, &QEventLoop::quit);
    allJudged.exec();
    outcome.run.runId = searchRun->runId();
    outcome.storeFailed = searchRun->storeFailed();
    std::sort(outcome.run.results.begin(), outcome.run.results.end(),
              [](const search::SiteResult &a, const search::SiteResult &b) { return a.searchId < b.searchId; });
    return outcome;
}

// The sites of the run whose verdict changed since the run before, in SearchID order.
QList<search::SiteResult> changedSites(const search::RunRecord &run, const std::optional<search::RunRecord> &previous)
{
    // No earlier run means nothing to compare, so a first run never reports changes.
    if (!previous)
        return {};
    const search::RunChanges changes = search::compareRuns(run, *previous);
    QSet<qint64> changedIds;
    // A set joins the three groups, so a site named in two of them is listed once. The list
    // follows run.results, which is already in SearchID order.
    for (const QList<search::SiteResult> *group : {&changes.newlyListed, &changes.noLongerListed, &changes.newlyBlocked}) {
        for (const search::SiteResult &site : *group)
            changedIds.insert(site.searchId);
    }
    QList<search::SiteResult> changed;
    for (const search::SiteResult &site : run.results) {
        if (changedIds.contains(site.searchId))
            changed << site;
    }
    return changed;
}

} // namespace

int runCheckCommand(const CheckRequest &request, int argc, char *argv[])
{
    // No display is needed: the pages are never shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brambleworx"));

    QString why;
    const std::optional<QStringList> titles = checkTitles(request.titles, request.titlesFile, why);
    if (!titles) {
        printFrom(commandName, why);
        return BadArguments;
    }
    QList<HeadlessSite> sites;
    try {
        QString unknown;
        sites = catalogueSites(request, unknown);
        // An unknown SearchID stops the command with BadArguments before any lock is taken or
        // search run.
        if (!unknown.isEmpty()) {
            printFrom(commandName, QStringLiteral("no site has the SearchID %1").arg(unknown));
            return BadArguments;
        }
    } catch (const AppError &error) {
        printFrom(commandName, QStringLiteral("the catalogue could not be read: %1").arg(error.description()));
        return SomeError;
    }
    if (sites.isEmpty()) {
        printFrom(commandName, QStringLiteral("no sites to check; tick some in the window or use --sites"));
        return BadArguments;
    }
    sites = shardSites(sites, request);

    // The window's lock is left alone; checks queue behind each other.
    QLockFile lock(checkLockPath());
    waitForOtherChecks(lock, commandName);

    // The hosts are cared for across the titles: one that asked to wait is left alone for all of them.
    search::Searching searching;
    search::ResultsStore &store = searching.store();
    QWebEngineProfile profile; // off the record: a check leaves no cookies behind
    search::OffscreenPages pages(&profile);
    QList<qint64> searchIds;
    for (const HeadlessSite &site : sites)
        searchIds << site.searchId;

    // Progress lines are written only when standard error is a terminal.
    const bool showProgress = isatty(fileno(stderr)) == 1;
    // The count of every site for every title: 4 sites and 3 titles give 12, and reported counts
    // on across titles.
    const qsizetype total = sites.size() * titles->size();
    qsizetype reported = 0;
    QList<search::RunRecord> runs;
    QList<qint64> runIds;
    QList<search::SiteResult> changed;
    bool storeFailed = false;
    bool anyError = false;
    for (const QString &title : *titles) {
        // The title prefixes progress lines only when there are several titles, as in "Dune —
        // SiteName".
        const QString prefix = titles->size() > 1 ? title + QStringLiteral(" \u2014 ") : QString();
        const TitleOutcome outcome = checkTitle(title, searchIds, searching, pages, request.parallelPages,
                                                [&](const QString &name, const QString &what) {
                                                    if (showProgress)
                                                        printLine(QStringLiteral("[%1/%2] %3%4: %5")
                                                                      .arg(QString::number(++reported),
                                                                           QString::number(total), prefix, name, what));
                                                });
        storeFailed = storeFailed || outcome.storeFailed;
        anyError = anyError
            || std::any_of(outcome.run.results.cbegin(), outcome.run.results.cend(),
                           [](const search::SiteResult &result) { return result.page.verdict == search::Verdict::Error; });
        // Changes are always found from the full run, so runIds, the report and the exit status
        // still see every verdict when only the changes are written.
        const QList<search::SiteResult> changedHere = changedSites(outcome.run, store.previousRun(outcome.run));
        changed << changedHere;
        runIds << outcome.run.runId;
        search::RunRecord written = outcome.run;
        if (request.changesOnly)
            written.results = changedHere;
        runs << written;
    }

    // The Term column names each line's title where there are several, and in a
    // shard's file, whose lines are merged with other shards' by title.
    const QByteArray csv = search::resultsCsv(runs, titles->size() > 1 || request.shard.has_value());
    // Each output is tried, and each failure told, whatever became of the other.
    const bool csvWritten =
        writeCommandOutput(commandName, request.csvFile.isEmpty() ? QStringLiteral("-") : request.csvFile, csv);
    // No report asked counts as written.
    const bool reportWritten = request.reportFile.isEmpty()
        || writeCommandOutput(commandName, request.reportFile, search::checkReportHtml(runIds, store).toUtf8());
    if (storeFailed) {
        printFrom(commandName, QStringLiteral("the verdicts could not be stored in %1: %2")
                      .arg(search::resultsPath(), store.lastError()));
    }
    // Any failed output, failed store or error verdict gives SomeError; SomeChanged is returned
    // only when all of these went well.
    if (!csvWritten || !reportWritten || storeFailed || anyError)
        return SomeError;
    return changed.isEmpty() ? EveryJudged : SomeChanged;
}

} // namespace bw::shell
