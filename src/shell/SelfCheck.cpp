/*
 * Runs the self-check command offscreen: it chooses the sites, waits on the check lock, searches
 * each site with a freshly made-up term and runs an event loop until the check finishes. It then
 * writes a summary, plus the CSV and the HTML report when asked for. It returns EveryJudged only
 * when every site works, every counted write succeeded and the verdicts were stored.
 */
#include "shell/SelfCheck.h"

#include "common/AppError.h"
#include "common/Clock.h"
#include "common/OutputFile.h"
#include "search/HealthCheck.h"
#include "search/HealthReport.h"
#include "search/OffscreenPages.h"
#include "search/Searching.h"
#include "shell/CheckArguments.h"
#include "shell/HeadlessOutput.h"
#include "shell/HeadlessSites.h"
#include "shell/SelfCheckSites.h"

#include <QApplication>
#include <QEventLoop>
#include <QLockFile>
#include <QRandomGenerator>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace bw::shell {

namespace {

const QString commandName = QStringLiteral("--self-check");

} // namespace

int runSelfCheckCommand(const CheckRequest &request, int argc, char *argv[])
{
    // No display is needed: the pages are never shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // This must be set before the QApplication below is made, which Qt WebEngine requires.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brambleworx"));

    search::Searching searching;
    SelfCheckSites chosen;
    try {
        // selfCheckSites throws AppError when the catalogue cannot be read; that ends the run as
        // SomeError, not BadArguments.
        chosen = selfCheckSites(request, searching.hints());
    } catch (const AppError &error) {
        printFrom(commandName, QStringLiteral("the catalogue could not be read: %1").arg(error.description()));
        return SomeError;
    }
    if (!chosen.refusal.isEmpty()) {
        printFrom(commandName, chosen.refusal);
        return BadArguments;
    }

    // The lock object lives to the end of the function, and QLockFile releases a held lock when it
    // is destroyed.
    QLockFile lock(checkLockPath());
    waitForOtherChecks(lock, commandName);

    QWebEngineProfile profile; // off the record: a check leaves no cookies behind
    search::OffscreenPages pages(&profile);
    // A term fresh for every run, so that no site can learn to list it.
    QRandomGenerator random = QRandomGenerator::securelySeeded();
    search::HealthCheck check(chosen.sites, search::madeUpTerm(random), searching, pages);

    // Per-search progress is printed only when standard error is a terminal.
    const bool showProgress = isatty(fileno(stderr)) == 1;
    QObject::connect(&check, &search::HealthCheck::searched,
                     [&](const search::RunSite &site, const QString &term, const search::PageVerdict &verdict) {
                         if (showProgress)
                             printLine(QStringLiteral("%1 \u201c%2\u201d: %3")
                                           .arg(site.name, term, search::verdictName(verdict.verdict)));
                     });
    search::HealthRun run;
    run.started = Clock::now();
    QEventLoop allChecked;
    QObject::connect(&check, &search::HealthCheck::finished, &allChecked, &QEventLoop::quit);
    check.start();
    // Blocks here, handling the pages' events, until the check reports finished.
    allChecked.exec();

    run.sites = check.results();
    // Sorted by SearchID so the summary, the CSV and the report list the sites in a fixed order,
    // whatever order they finished in.
    std::sort(run.sites.begin(), run.sites.end(),
              [](const search::SiteCheck &a, const search::SiteCheck &b) { return a.searchId < b.searchId; });
    run.networkFaults = search::networkFaults(run.sites);

    // Standard output that carries a file keeps to it; the summary then goes to
    // standard error.
    const auto onStandardOutput = [](const QString &named) {
        // True for a named output that planOutput sends to standard output; an empty name means no
        // such output at all.
        return !named.isEmpty() && planOutput(named, systemPathLookup()).way == OutputPlan::Way::StandardOutput;
    };
    const QByteArray summary = (search::healthSummary(run) + QLatin1Char('\n')).toUtf8();
    bool written = true;
    // When a file goes to standard output, the summary moves to standard error so the file stays
    // unmixed; that write's result is not counted.
    if (onStandardOutput(request.csvFile) || onStandardOutput(request.reportFile))
        std::fwrite(summary.constData(), 1, size_t(summary.size()), stderr);
    else
        written = writeCommandOutput(commandName, QStringLiteral("-"), summary);
    // written sits on the right of &&, so each output is still attempted after an earlier one
    // failed.
    if (!request.csvFile.isEmpty())
        written = writeCommandOutput(commandName, request.csvFile, search::healthCsv(run)) && written;
    if (!request.reportFile.isEmpty())
        written = writeCommandOutput(commandName, request.reportFile, search::healthReportHtml(run).toUtf8()) && written;
    if (check.storeFailed()) {
        printFrom(commandName, QStringLiteral("the verdicts could not be stored in %1: %2")
                                   .arg(search::resultsPath(), searching.store().lastError()));
        written = false;
    }
    const bool allWork = std::all_of(run.sites.cbegin(), run.sites.cend(), [](const search::SiteCheck &site) {
        return site.health.group == search::HealthGroup::Works;
    });
    return allWork && written ? EveryJudged : SomeError;
}

} // namespace bw::shell
