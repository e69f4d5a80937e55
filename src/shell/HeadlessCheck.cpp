#include "shell/HeadlessCheck.h"

#include "catalogue/SearchSite.h"
#include "common/AppError.h"
#include "common/Clock.h"
#include "search/OffscreenPages.h"
#include "search/ResultsExport.h"
#include "search/ResultsStore.h"
#include "search/RunSummary.h"
#include "search/SearchRequest.h"
#include "search/SearchRun.h"
#include "search/SearchTerm.h"
#include "search/SiteHints.h"
#include "search/SiteRecords.h"
#include "shell/CheckArguments.h"
#include "shell/HeadlessSites.h"

#include <QApplication>
#include <QEventLoop>
#include <QLockFile>
#include <QWebEngineProfile>

#include <algorithm>
#include <unistd.h>

namespace bw::shell {

namespace {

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

} // namespace

int runCheckCommand(const CheckRequest &request, int argc, char *argv[])
{
    // No display is needed: the pages are never shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brambleworx"));

    QList<HeadlessSite> sites;
    try {
        QString unknown;
        sites = catalogueSites(request, unknown);
        if (!unknown.isEmpty()) {
            printLine(QStringLiteral("brambleworx --check: no site has the SearchID %1").arg(unknown));
            return BadArguments;
        }
    } catch (const AppError &error) {
        printLine(QStringLiteral("brambleworx --check: the catalogue could not be read: %1").arg(error.description()));
        return SomeError;
    }
    if (sites.isEmpty()) {
        printLine(QStringLiteral("brambleworx --check: no sites to check; tick some in the window or use --sites"));
        return BadArguments;
    }
    sites = shardSites(sites, request);

    // The window's lock is left alone; checks queue behind each other.
    QLockFile lock(checkLockPath());
    waitForOtherChecks(lock, QStringLiteral("--check"));

    search::ResultsStore store;
    const search::SiteHintsTable hints = search::SiteHintsTable::load();
    QWebEngineProfile profile; // off the record: a check leaves no cookies behind
    search::OffscreenPages pages(&profile);
    search::SearchRun searchRun(request.title, runSites(sites, request.title), {&pages, &store, &hints, {}});

    search::RunRecord run;
    run.term = request.title;
    run.started = Clock::now();
    const bool showProgress = isatty(fileno(stderr)) == 1;
    qsizetype reported = 0;
    const auto progress = [&](const QString &name, const QString &what) {
        if (showProgress)
            printLine(QStringLiteral("[%1/%2] %3: %4").arg(++reported).arg(sites.size()).arg(name, what));
    };
    QObject::connect(&searchRun, &search::SearchRun::siteSent, [&](const search::RunSite &site) {
        if (!site.request)
            progress(site.name, QStringLiteral("not searched (no search request)"));
    });
    QObject::connect(&searchRun, &search::SearchRun::verdictDecided,
                     [&](const search::RunSite &site, const search::PageVerdict &verdict) {
                         run.results << search::SiteResult {site.searchId, site.name, verdict};
                         progress(site.name, search::verdictWord(verdict.verdict));
                     });
    QEventLoop allJudged;
    QObject::connect(&searchRun, &search::SearchRun::finished, &allJudged, &QEventLoop::quit);
    searchRun.start();
    allJudged.exec();
    run.runId = searchRun.runId();
    std::sort(run.results.begin(), run.results.end(),
              [](const search::SiteResult &a, const search::SiteResult &b) { return a.searchId < b.searchId; });

    const QByteArray csv = search::resultsCsv({run}, request.shard.has_value());
    if (request.csvFile.isEmpty()) {
        std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout);
        std::fflush(stdout);
    } else if (!search::saveResultsFile(request.csvFile, csv)) {
        printLine(QStringLiteral("brambleworx --check: could not write %1").arg(request.csvFile));
        return SomeError;
    }
    if (searchRun.storeFailed()) {
        printLine(QStringLiteral("brambleworx --check: the verdicts could not be stored in %1: %2")
                      .arg(search::resultsPath(), store.lastError()));
        return SomeError;
    }
    const bool anyError = std::any_of(run.results.cbegin(), run.results.cend(), [](const search::SiteResult &result) {
        return result.page.verdict == search::Verdict::Error;
    });
    return anyError ? SomeError : EveryJudged;
}

} // namespace bw::shell
