/*
 * Runs the self-check without a window. prepare() picks the sites, refusing an empty or unknown
 * selection, and work() runs a HealthCheck in a local event loop, logging progress after every
 * search. The sorted results then go out as a summary, an optional CSV and an optional HTML
 * report. The exit status combines whether every site works with whether every write and the store
 * succeeded.
 */
#include "cli/SelfCheckCommand.h"

#include "cli/ProgressText.h"
#include "cli/SelfCheckSites.h"
#include "common/AppError.h"
#include "common/Clock.h"
#include "common/OutputFile.h"
#include "health/HealthCheck.h"
#include "health/HealthReport.h"
#include "results/ResultsStore.h"
#include "search/Searching.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>

namespace bw::cli {

namespace {

const QString commandName = QStringLiteral("--self-check");

// Standard output that carries a file keeps to it.
bool onStandardOutput(const QString &named)
{
    // An empty name means no such output was asked for, so it never counts as standard output.
    return !named.isEmpty() && planOutput(named, systemPathLookup()).way == OutputPlan::Way::StandardOutput;
}

} // namespace

SelfCheckCommand::SelfCheckCommand(CheckRequest request, Verbosity verbosity)
    : HeadlessCommand(commandName, verbosity, Engine::Offscreen)
    , m_request(std::move(request))
{
}

std::optional<int> SelfCheckCommand::prepare()
{
    SelfCheckSites chosen;
    try {
        // Reading the catalogue can throw AppError; that ends the command with SomeError before
        // any search starts.
        chosen = selfCheckSites(m_request);
    } catch (const AppError &error) {
        log().fail(QStringLiteral("the catalogue could not be read: %1").arg(error.description()));
        return SomeError;
    }
    if (!chosen.refusal.isEmpty()) {
        log().fail(chosen.refusal);
        return BadArguments;
    }
    m_sites = chosen.sites;
    return std::nullopt;
}

int SelfCheckCommand::work(search::Searching &searching, search::PageHost *pages)
{
    const QList<health::HealthSite> sites = healthSites(m_sites, searching.hints());
    // A term fresh for every run, so that no site can learn to list it.
    QRandomGenerator random = QRandomGenerator::securelySeeded();
    health::HealthCheck check(sites, health::madeUpTerm(random), searching, *pages);

    // Each site is searched for the made-up term and for each of its known titles.
    qsizetype total = 0;
    // One search for the made-up term plus one per known title: a site with 3 known titles adds 4.
    for (const health::HealthSite &site : sites)
        total += 1 + site.knownTitles.size();
    qsizetype done = 0;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&check, &health::HealthCheck::searched,
                     [&](const search::RunSite &, const QString &term, const verdicts::PageVerdict &) {
                         // Each search advances done, so the time left follows the pace of all
                         // searches so far.
                         ++done;
                         const auto elapsed = std::chrono::milliseconds(clock.elapsed());
                         log().progress(progressText(
                             {term, {}, done, total, QStringLiteral("searches"), timeLeft(elapsed, done, total)}));
                     });
    health::HealthRun run;
    run.started = Clock::now();
    QEventLoop allChecked;
    QObject::connect(&check, &health::HealthCheck::finished, &allChecked, &QEventLoop::quit);
    check.start();
    // Blocks here, still processing events, until finished quits the loop; the searches run inside
    // it.
    allChecked.exec();
    log().endProgress();

    run.sites = check.results();
    // Sorted by SearchID, so the summary, CSV and report list the sites in a stable order whatever
    // order they finished in.
    std::sort(run.sites.begin(), run.sites.end(),
              [](const health::SiteCheck &a, const health::SiteCheck &b) { return a.searchId < b.searchId; });
    run.networkFaults = health::networkFaults(run.sites);

    const QString summary = health::healthSummary(run);
    bool written = true;
    // When the CSV or the report takes standard output, the summary goes to the log on standard
    // error so that the two are not mixed.
    if (onStandardOutput(m_request.csvFile) || onStandardOutput(m_request.reportFile))
        log().tellLines(summary);
    else
        written = writeOutput(QStringLiteral("-"), (summary + QLatin1Char('\n')).toUtf8());
    if (!m_request.csvFile.isEmpty())
        written = writeOutput(m_request.csvFile, results::tableBytes(health::healthTable(run), m_request.format)) && written;
    if (!m_request.reportFile.isEmpty())
        written = writeOutput(m_request.reportFile, health::healthReportHtml(run).toUtf8()) && written;
    if (check.storeFailed()) {
        log().fail(QStringLiteral("the verdicts could not be stored in %1: %2")
                       .arg(results::resultsPath(), searching.store().lastError()));
        written = false;
    }
    const bool allWork = std::all_of(run.sites.cbegin(), run.sites.cend(), [](const health::SiteCheck &site) {
        return site.health.group == health::HealthGroup::Works;
    });
    return allWork && written ? EveryJudged : SomeError;
}

} // namespace bw::cli
