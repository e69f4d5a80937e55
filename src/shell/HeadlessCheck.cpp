#include "shell/HeadlessCheck.h"

#include "catalogue/SearchSite.h"
#include "catalogue/SiteListRows.h"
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
#include "settings/SettingsTable.h"
#include "shell/CheckArguments.h"
#include "shell/SingleInstanceGuard.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLockFile>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace bw::shell {

namespace {

struct CheckSite
{
    qint64 searchId = 0;
    QString name;
};

void printLine(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
}

QString checkLockPath()
{
    return QFileInfo(SingleInstanceGuard::defaultLockFilePath()).dir().filePath(QStringLiteral("brambleworx-check.lock"));
}

// The sites the request names, in catalogue order, the user's own after the
// maker's; retired sites only when named by their SearchID. Throws AppError when the catalogue cannot be read.
QList<CheckSite> sitesToCheck(const CheckRequest &request, QString &unknown)
{
    const QStringList ticked = settings::read(settings::setting::lstvSelected);
    QList<CheckSite> sites;
    QList<qint64> found;
    catalogue::SiteListRows rows;
    while (const std::optional<catalogue::SiteListEntry> entry = rows.next()) {
        const std::optional<qint64> id = catalogue::siteIdFromKey(entry->key);
        if (!id)
            continue;
        bool wanted = false;
        switch (request.sites) {
        case CheckRequest::Sites::Checked:
            wanted = ticked.contains(QString::number(*id));
            break;
        case CheckRequest::Sites::All:
            wanted = !entry->retired;
            break;
        case CheckRequest::Sites::Mine:
            wanted = entry->mine;
            break;
        case CheckRequest::Sites::Chosen:
            wanted = request.ids.contains(*id);
            break;
        }
        if (wanted) {
            sites << CheckSite {*id, entry->name};
            found << *id;
        }
    }
    for (const qint64 id : request.ids) {
        if (!found.contains(id)) {
            unknown = QString::number(id);
            break;
        }
    }
    return sites;
}

// The sites with their requests for the title, read together.
QList<search::RunSite> runSites(const QList<CheckSite> &sites, const QString &title)
{
    QList<qint64> searchIds;
    for (const CheckSite &site : sites)
        searchIds << site.searchId;
    const search::SiteRecords records = search::SiteRecords::read(searchIds);
    const QString encodedTerm = search::encodeSearchTerm(title);
    QList<search::RunSite> runSites;
    for (const CheckSite &site : sites) {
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

    QList<CheckSite> sites;
    try {
        QString unknown;
        sites = sitesToCheck(request, unknown);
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

    // The window's lock is left alone; checks queue behind each other.
    QLockFile lock(checkLockPath());
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError) {
        printLine(QStringLiteral("brambleworx --check: another check is running; waiting for it to finish"));
        lock.lock();
    }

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

    const QByteArray csv = search::resultsCsv(run);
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
