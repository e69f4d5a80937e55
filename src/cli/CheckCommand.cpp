/*
 * Runs the headless --check: each title is searched over the chosen sites as a run of its own, and
 * the verdicts are written out as a table, with an HTML report when asked. work relies on m_titles
 * and m_sites, which only prepare fills; prepare instead returns an exit status for bad arguments
 * or an unreadable catalogue. work calls checkTitle once per title, which blocks in a local event
 * loop until the search run finishes while a callback reports each site. Each run is then compared
 * with the previous run of its title, and the collected failures, errors and changes decide the
 * exit status.
 */
#include "cli/CheckCommand.h"

#include "catalogue/SearchSite.h"
#include "cli/CheckTitles.h"
#include "cli/ProgressText.h"
#include "common/AppError.h"
#include "common/Clock.h"
#include "results/ResultsExport.h"
#include "results/ResultsReport.h"
#include "results/ResultsStore.h"
#include "results/RunSummary.h"
#include "search/SearchRun.h"
#include "search/SearchTerm.h"
#include "search/Searching.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

namespace bw::cli {

namespace {

const QString commandName = QStringLiteral("--check");

struct TitleOutcome
{
    results::RunRecord run;
    bool storeFailed = false;
};

// Told of each site as it is judged (with its verdict) or passed over (without).
using SiteDone = std::function<void(const search::RunSite &site, const verdicts::PageVerdict *verdict)>;

// One title's search over the sites, as a run of its own.
TitleOutcome checkTitle(const QString &title, const QList<qint64> &searchIds, search::Searching &searching,
                        search::PageHost &pages, int parallelPages, const SiteDone &siteDone)
{
    // The unique_ptr deletes the run when checkTitle returns, after its results have been copied
    // out.
    const std::unique_ptr<search::SearchRun> searchRun(searching.search(search::SearchTerm(title), searchIds, pages));
    searchRun->setParallelPages(parallelPages);
    TitleOutcome outcome;
    outcome.run.term = title;
    outcome.run.started = Clock::now();
    // These lambdas capture outcome and siteDone by reference and have no context object, so their
    // connections last as long as searchRun.
    QObject::connect(searchRun.get(), &search::SearchRun::siteSent, [&](const search::RunSite &site) {
        // A site sent without a request is passed over: the callback gets a null verdict and
        // nothing is added to the results.
        if (!site.request)
            siteDone(site, nullptr);
    });
    QObject::connect(searchRun.get(), &search::SearchRun::verdictDecided,
                     [&](const search::RunSite &site, const verdicts::PageVerdict &verdict) {
                         // Results arrive in the order pages finish; the sort below gives them a
                         // fixed SearchID order whatever the parallelism.
                         outcome.run.results << results::SiteResult {site.searchId, site.name, verdict};
                         siteDone(site, &verdict);
                     });
    // A local event loop blocks this call while still letting pages load and signals arrive;
    // finished ends it.
    QEventLoop allJudged;
    QObject::connect(searchRun.get(), &search::SearchRun::finished, &allJudged, &QEventLoop::quit);
    allJudged.exec();
    outcome.run.runId = searchRun->runId();
    outcome.storeFailed = searchRun->storeFailed();
    std::sort(outcome.run.results.begin(), outcome.run.results.end(),
              [](const results::SiteResult &a, const results::SiteResult &b) { return a.searchId < b.searchId; });
    return outcome;
}

// The sites of the run whose verdict changed since the run before, in SearchID order.
QList<results::SiteResult> changedSites(const results::RunRecord &run, const std::optional<results::RunRecord> &previous)
{
    // Without a previous run of this title nothing counts as changed, so a title's first run never
    // yields SomeChanged.
    if (!previous)
        return {};
    const results::RunChanges changes = results::compareRuns(run, *previous);
    QSet<qint64> changedIds;
    // The set merges the three groups, so a site found in more than one is counted once.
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

// A title's summary: "“Cafe Notes”: Listed 7, Not listed 3, Blocked 1, Error 1".
QString titleSummary(const results::RunRecord &run, qsizetype changed)
{
    QList<verdicts::Verdict> verdicts;
    for (const results::SiteResult &result : run.results)
        verdicts << result.page.verdict;
    // A run with no judged site shows "no site judged" instead of empty counts.
    const QString counts = verdicts.isEmpty() ? QStringLiteral("no site judged") : results::runSummaryText(verdicts);
    QString summary = QStringLiteral("\u201c%1\u201d: %2").arg(run.term, counts);
    // Adds, for example, "; 2 changed since its previous run".
    if (changed > 0)
        summary += QStringLiteral("; %1 changed since its previous run").arg(changed);
    return summary;
}

} // namespace

CheckCommand::CheckCommand(CheckRequest request, Verbosity verbosity)
    : HeadlessCommand(commandName, verbosity, Engine::Offscreen)
    , m_request(std::move(request))
{
}

std::optional<int> CheckCommand::prepare()
{
    QString why;
    // checkTitles reads the --title values and the titles file, filling why when they cannot be
    // used.
    const std::optional<QStringList> titles = checkTitles(m_request.titles, m_request.titlesFile, why);
    if (!titles) {
        log().fail(why);
        return BadArguments;
    }
    m_titles = *titles;
    try {
        QString unknown;
        // unknown receives the requested SearchIDs that match no site; any of them stops the check
        // as a bad argument.
        m_sites = catalogueSites(m_request, unknown);
        if (!unknown.isEmpty()) {
            log().fail(QStringLiteral("no site has the SearchID %1").arg(unknown));
            return BadArguments;
        }
    } catch (const AppError &error) {
        // A catalogue that cannot be read is a failure of the run, not of the arguments, so it
        // gives SomeError.
        log().fail(QStringLiteral("the catalogue could not be read: %1").arg(error.description()));
        return SomeError;
    }
    // Checked before sharding, so a shard that takes none of the sites goes on with an empty list.
    if (m_sites.isEmpty()) {
        log().fail(QStringLiteral("no sites to check; tick some in the window or use --sites"));
        return BadArguments;
    }
    m_sites = shardSites(m_sites, m_request);
    return std::nullopt;
}

int CheckCommand::work(search::Searching &searching, search::PageHost *pages)
{
    QList<qint64> searchIds;
    for (const HeadlessSite &site : m_sites)
        searchIds << site.searchId;
    const bool severalTitles = m_titles.size() > 1;
    // All site searches over all titles, e.g. 12 sites and 3 titles make 36; timeLeft estimates
    // from it and doneInAll.
    const qsizetype total = m_sites.size() * m_titles.size();
    qsizetype doneInAll = 0;
    QElapsedTimer clock;
    clock.start();
    QList<results::RunRecord> runs;
    QList<qint64> runIds;
    QList<results::SiteResult> changed;
    bool storeFailed = false;
    bool anyError = false;
    for (qsizetype at = 0; at < m_titles.size(); ++at) {
        const QString &title = m_titles.at(at);
        // With three titles the second shows as "title 2 of 3"; with one title no stage is shown.
        const QString stage = severalTitles ? QStringLiteral("title %1 of %2").arg(at + 1).arg(m_titles.size()) : QString();
        // A line that names a site names the title too when there are several.
        const auto onSite = [&](const QString &name) {
            return severalTitles ? QStringLiteral("\u201c%1\u201d on %2").arg(title, name) : name;
        };
        qsizetype doneHere = 0;
        const auto showProgress = [&] {
            const auto elapsed = std::chrono::milliseconds(clock.elapsed());
            log().progress(progressText({title, stage, doneHere, m_sites.size(), QStringLiteral("sites"),
                                         timeLeft(elapsed, doneInAll, total)}));
        };
        showProgress();
        const TitleOutcome outcome = checkTitle(
            title, searchIds, searching, *pages, m_request.parallelPages,
            [&](const search::RunSite &site, const verdicts::PageVerdict *verdict) {
                // Both counters advance for sites passed over as well as judged ones, so the
                // progress reaches the total.
                ++doneHere;
                ++doneInAll;
                // A site without a request is only told and an error verdict is a failure with its
                // reason; other verdicts print nothing here.
                if (!verdict)
                    log().tell(onSite(site.name) + QStringLiteral(": not searched (no search request)"));
                else if (verdict->verdict == verdicts::Verdict::Error)
                    log().fail(onSite(site.name) + QStringLiteral(": error (%1)").arg(verdict->reason));
                showProgress();
            });
        // storeFailed and anyError accumulate over all titles and are acted on only after the
        // loop.
        storeFailed = storeFailed || outcome.storeFailed;
        anyError = anyError
            || std::any_of(outcome.run.results.cbegin(), outcome.run.results.cend(),
                           [](const results::SiteResult &result) { return result.page.verdict == verdicts::Verdict::Error; });
        // These changes count toward SomeChanged whether or not --changes is given.
        const QList<results::SiteResult> changedHere = changedSites(outcome.run, searching.store().previousRun(outcome.run));
        log().tell(titleSummary(outcome.run, changedHere.size()));
        changed << changedHere;
        runIds << outcome.run.runId;
        results::RunRecord written = outcome.run;
        // --changes trims only the copy that is written; the summary line and the exit status use
        // the full comparison.
        if (m_request.changesOnly)
            written.results = changedHere;
        runs << written;
    }
    log().endProgress();

    // The Term column names each line's title where there are several, and in a
    // shard's file, whose lines are merged with other shards' by title.
    const QByteArray verdicts =
        results::tableBytes(results::resultsTable(runs, severalTitles || m_request.shard.has_value()), m_request.format);
    // Each output is tried, and each failure told, whatever became of the other.
    const bool verdictsWritten = writeOutput(m_request.csvFile.isEmpty() ? QStringLiteral("-") : m_request.csvFile, verdicts);
    // Without --report nothing is written and the report counts as written.
    const bool reportWritten = m_request.reportFile.isEmpty()
        || writeOutput(m_request.reportFile, results::checkReportHtml(runIds, searching.store()).toUtf8());
    // The store failure is told once, after all titles, with the results file path and the store's
    // last error.
    if (storeFailed) {
        log().fail(QStringLiteral("the verdicts could not be stored in %1: %2")
                       .arg(results::resultsPath(), searching.store().lastError()));
    }
    // Any write failure, store failure or error verdict gives SomeError, which takes precedence
    // over changed verdicts.
    if (!verdictsWritten || !reportWritten || storeFailed || anyError)
        return SomeError;
    // SomeChanged when any title's verdicts moved since its previous run, otherwise EveryJudged.
    return changed.isEmpty() ? EveryJudged : SomeChanged;
}

} // namespace bw::cli
