#include "shell/SelfCheck.h"

#include "common/AppError.h"
#include "common/Clock.h"
#include "common/OutputFile.h"
#include "search/PageTimeout.h"
#include "health/HealthCheck.h"
#include "health/HealthReport.h"
#include "search/OffscreenPages.h"
#include "results/ResultsStore.h"
#include "verdicts/SiteHints.h"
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
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brambleworx"));

    const verdicts::SiteHintsTable hints = verdicts::SiteHintsTable::load();
    SelfCheckSites chosen;
    try {
        chosen = selfCheckSites(request, hints);
    } catch (const AppError &error) {
        printFrom(commandName, QStringLiteral("the catalogue could not be read: %1").arg(error.description()));
        return SomeError;
    }
    if (!chosen.refusal.isEmpty()) {
        printFrom(commandName, chosen.refusal);
        return BadArguments;
    }

    QLockFile lock(checkLockPath());
    waitForOtherChecks(lock, commandName);

    results::ResultsStore store;
    QWebEngineProfile profile; // off the record: a check leaves no cookies behind
    search::OffscreenPages pages(&profile);
    // A term fresh for every run, so that no site can learn to list it.
    QRandomGenerator random = QRandomGenerator::securelySeeded();
    health::HealthCheck check(chosen.sites, health::madeUpTerm(random), {&pages, &store, &hints, search::configuredProbeTimings()});

    const bool showProgress = isatty(fileno(stderr)) == 1;
    QObject::connect(&check, &health::HealthCheck::searched,
                     [&](const search::RunSite &site, const QString &term, const verdicts::PageVerdict &verdict) {
                         if (showProgress)
                             printLine(QStringLiteral("%1 \u201c%2\u201d: %3")
                                           .arg(site.name, term, verdicts::verdictName(verdict.verdict)));
                     });
    health::HealthRun run;
    run.started = Clock::now();
    QEventLoop allChecked;
    QObject::connect(&check, &health::HealthCheck::finished, &allChecked, &QEventLoop::quit);
    check.start();
    allChecked.exec();

    run.sites = check.results();
    std::sort(run.sites.begin(), run.sites.end(),
              [](const health::SiteCheck &a, const health::SiteCheck &b) { return a.searchId < b.searchId; });
    run.networkFaults = health::networkFaults(run.sites);

    // Standard output that carries a file keeps to it; the summary then goes to
    // standard error.
    const auto onStandardOutput = [](const QString &named) {
        return !named.isEmpty() && planOutput(named, systemPathLookup()).way == OutputPlan::Way::StandardOutput;
    };
    const QByteArray summary = (health::healthSummary(run) + QLatin1Char('\n')).toUtf8();
    bool written = true;
    if (onStandardOutput(request.csvFile) || onStandardOutput(request.reportFile))
        std::fwrite(summary.constData(), 1, size_t(summary.size()), stderr);
    else
        written = writeCommandOutput(commandName, QStringLiteral("-"), summary);
    if (!request.csvFile.isEmpty())
        written = writeCommandOutput(commandName, request.csvFile, health::healthCsv(run)) && written;
    if (!request.reportFile.isEmpty())
        written = writeCommandOutput(commandName, request.reportFile, health::healthReportHtml(run).toUtf8()) && written;
    if (check.storeFailed()) {
        printFrom(commandName, QStringLiteral("the verdicts could not be stored in %1: %2").arg(results::resultsPath(), store.lastError()));
        written = false;
    }
    const bool allWork = std::all_of(run.sites.cbegin(), run.sites.cend(), [](const health::SiteCheck &site) {
        return site.health.group == health::HealthGroup::Works;
    });
    return allWork && written ? EveryJudged : SomeError;
}

} // namespace bw::shell
