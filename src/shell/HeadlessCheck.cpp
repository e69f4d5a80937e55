#include "shell/HeadlessCheck.h"

#include "catalogue/SearchSite.h"
#include "common/AppError.h"
#include "common/Clock.h"
#include "search/HostPoliteness.h"
#include "search/OffscreenPages.h"
#include "search/PageTimeout.h"
#include "results/ResultsExport.h"
#include "results/ResultsReport.h"
#include "results/ResultsStore.h"
#include "results/RunSummary.h"
#include "search/SearchRequest.h"
#include "search/SearchRun.h"
#include "search/SearchTerm.h"
#include "verdicts/SiteHints.h"
#include "search/SiteRecords.h"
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
#include <unistd.h>

namespace bw::shell {

namespace {

const QString commandName = QStringLiteral("--check");

// The sites with their requests for the title, read together.
QList<search::RunSite> runSites(const QList<HeadlessSite> &sites, const QString &title)
{
    QList<qint64> searchIds;
    for (const HeadlessSite &site : sites)
        searchIds << site.searchId;
    const search::SiteRecords records = search::SiteRecords::read(searchIds);
    const QString encodedTerm = search::encodeSearchTerm(title);
    QList<search::RunSite> runSites;
    for (const HeadlessSite &site : sites) {
        search::RunSite runSite {site.searchId, site.name, std::nullopt, 0};
        if (const std::optional<catalogue::SearchSite> record = records.site(site.searchId))
            runSite.request = search::searchRequest(*record, encodedTerm);
        runSites << runSite;
    }
    return runSites;
}

// One title's search over the sites, as a run of its own; progress is told of
// each site as it is judged or passed over.
struct TitleOutcome
{
    results::RunRecord run;
    bool storeFailed = false;
};

TitleOutcome checkTitle(const QString &title, const QList<HeadlessSite> &sites, const search::RunServices &services,
                        int parallelPages, const std::function<void(const QString &, const QString &)> &progress)
{
    search::SearchRun searchRun(title, runSites(sites, title), services);
    searchRun.setParallelPages(parallelPages);
    TitleOutcome outcome;
    outcome.run.term = title;
    outcome.run.started = Clock::now();
    QObject::connect(&searchRun, &search::SearchRun::siteSent, [&](const search::RunSite &site) {
        if (!site.request)
            progress(site.name, QStringLiteral("not searched (no search request)"));
    });
    QObject::connect(&searchRun, &search::SearchRun::verdictDecided,
                     [&](const search::RunSite &site, const verdicts::PageVerdict &verdict) {
                         outcome.run.results << results::SiteResult {site.searchId, site.name, verdict};
                         progress(site.name, results::verdictWord(verdict.verdict));
                     });
    QEventLoop allJudged;
    QObject::connect(&searchRun, &search::SearchRun::finished, &allJudged, &QEventLoop::quit);
    searchRun.start();
    allJudged.exec();
    outcome.run.runId = searchRun.runId();
    outcome.storeFailed = searchRun.storeFailed();
    std::sort(outcome.run.results.begin(), outcome.run.results.end(),
              [](const results::SiteResult &a, const results::SiteResult &b) { return a.searchId < b.searchId; });
    return outcome;
}

// The sites of the run whose verdict changed since the run before, in SearchID order.
QList<results::SiteResult> changedSites(const results::RunRecord &run, const std::optional<results::RunRecord> &previous)
{
    if (!previous)
        return {};
    const results::RunChanges changes = results::compareRuns(run, *previous);
    QSet<qint64> changedIds;
    for (const QList<results::SiteResult> *group : {&changes.newlyListed, &changes.noLongerListed, &changes.newlyBlocked}) {
        for (const results::SiteResult &site : *group)
            changedIds.insert(site.searchId);
    }
    QList<results::SiteResult> changed;
    for (const results::SiteResult &site : run.results) {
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

    results::ResultsStore store;
    const verdicts::SiteHintsTable hints = verdicts::SiteHintsTable::load();
    QWebEngineProfile profile; // off the record: a check leaves no cookies behind
    search::OffscreenPages pages(&profile);
    // The hosts are cared for across the titles: one that asked to wait is left alone for all of them.
    search::HostPoliteness hosts;
    const search::RunServices services {&pages, &store, &hints, search::configuredProbeTimings(), &hosts};

    const bool showProgress = isatty(fileno(stderr)) == 1;
    const qsizetype total = sites.size() * titles->size();
    qsizetype reported = 0;
    QList<results::RunRecord> runs;
    QList<qint64> runIds;
    QList<results::SiteResult> changed;
    bool storeFailed = false;
    bool anyError = false;
    for (const QString &title : *titles) {
        const QString prefix = titles->size() > 1 ? title + QStringLiteral(" \u2014 ") : QString();
        const TitleOutcome outcome = checkTitle(title, sites, services, request.parallelPages,
                                                [&](const QString &name, const QString &what) {
                                                    if (showProgress)
                                                        printLine(QStringLiteral("[%1/%2] %3%4: %5")
                                                                      .arg(QString::number(++reported),
                                                                           QString::number(total), prefix, name, what));
                                                });
        storeFailed = storeFailed || outcome.storeFailed;
        anyError = anyError
            || std::any_of(outcome.run.results.cbegin(), outcome.run.results.cend(),
                           [](const results::SiteResult &result) { return result.page.verdict == verdicts::Verdict::Error; });
        const QList<results::SiteResult> changedHere = changedSites(outcome.run, store.previousRun(outcome.run));
        changed << changedHere;
        runIds << outcome.run.runId;
        results::RunRecord written = outcome.run;
        if (request.changesOnly)
            written.results = changedHere;
        runs << written;
    }

    // The Term column names each line's title where there are several, and in a
    // shard's file, whose lines are merged with other shards' by title.
    const QByteArray csv = results::resultsCsv(runs, titles->size() > 1 || request.shard.has_value());
    // Each output is tried, and each failure told, whatever became of the other.
    const bool csvWritten =
        writeCommandOutput(commandName, request.csvFile.isEmpty() ? QStringLiteral("-") : request.csvFile, csv);
    const bool reportWritten = request.reportFile.isEmpty()
        || writeCommandOutput(commandName, request.reportFile, results::checkReportHtml(runIds, store).toUtf8());
    if (storeFailed) {
        printFrom(commandName, QStringLiteral("the verdicts could not be stored in %1: %2")
                      .arg(results::resultsPath(), store.lastError()));
    }
    if (!csvWritten || !reportWritten || storeFailed || anyError)
        return SomeError;
    return changed.isEmpty() ? EveryJudged : SomeChanged;
}

} // namespace bw::shell
