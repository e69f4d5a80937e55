#include "shell/HeadlessCheck.h"

#include "browser/PageRequest.h"
#include "catalogue/SearchSite.h"
#include "catalogue/SiteListRows.h"
#include "common/AppError.h"
#include "common/Clock.h"
#include "common/Waits.h"
#include "common/WebAddress.h"
#include "search/PageProbe.h"
#include "search/ResultsExport.h"
#include "search/ResultsStore.h"
#include "search/RunSummary.h"
#include "search/SearchRequest.h"
#include "search/SearchTerm.h"
#include "search/SiteHints.h"
#include "settings/SettingsTable.h"
#include "shell/CheckArguments.h"
#include "shell/SingleInstanceGuard.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLockFile>
#include <QWebEnginePage>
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

// The sites the request names, in catalogue order; retired sites only when named
// by their SearchID. Throws AppError when the catalogue cannot be read.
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
        const bool wanted = request.sites == CheckRequest::Sites::All ? !entry->retired
            : request.sites == CheckRequest::Sites::Checked           ? ticked.contains(QString::number(*id))
                                                                      : request.ids.contains(*id);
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

// Loads the sites' search requests one a second into pages of their own and
// collects each page's final verdict.
class CheckRunner : public QObject
{
public:
    // profile must outlive the runner.
    CheckRunner(QWebEngineProfile *profile, const QString &title, bool showProgress)
        : m_profile(profile)
        , m_title(title)
        , m_showProgress(showProgress)
        , m_hints(search::SiteHintsTable::load())
    {
    }

    QList<search::SiteResult> run(const QList<CheckSite> &sites)
    {
        m_total = sites.size();
        for (qsizetype at = 0; at < sites.size(); ++at) {
            if (at > 0)
                WaitWithEvents(1);
            start(sites.at(at));
        }
        m_launchedAll = true;
        if (m_results.size() < m_started)
            m_allDone.exec();
        std::sort(m_results.begin(), m_results.end(),
                  [](const search::SiteResult &a, const search::SiteResult &b) { return a.searchId < b.searchId; });
        return m_results;
    }

private:
    void start(const CheckSite &site)
    {
        const std::optional<catalogue::SearchSite> record = catalogue::GetSearchSite(site.searchId);
        const std::optional<search::SearchRequest> request =
            record ? search::searchRequest(*record, search::encodeSearchTerm(m_title)) : std::nullopt;
        if (!request) {
            progress(site, QStringLiteral("not searched (no search request)"));
            return;
        }
        ++m_started;
        if (!isWebAddress(request->address)) {
            search::PageVerdict verdict;
            verdict.verdict = search::Verdict::Error;
            verdict.address = request->address;
            verdict.reason = QStringLiteral("the search address is not a web address");
            verdict.checked = Clock::now();
            finished(site, verdict);
            return;
        }
        auto *page = new QWebEnginePage(m_profile, this);
        const QUrl address = QUrl::fromUserInput(request->address);
        auto *probe = new search::PageProbe(page, m_title, m_hints.forAddress(address), {}, page);
        connect(probe, &search::PageProbe::finished, this, [this, site, page](const search::PageVerdict &verdict) {
            finished(site, verdict);
            page->deleteLater();
        });
        browser::loadRequest(*page, address, request->postData, search::searchRequestHeaders);
    }

    void finished(const CheckSite &site, const search::PageVerdict &verdict)
    {
        m_results << search::SiteResult {site.searchId, site.name, verdict};
        progress(site, search::verdictWord(verdict.verdict));
        if (m_launchedAll && m_results.size() == m_started)
            m_allDone.quit();
    }

    void progress(const CheckSite &site, const QString &what)
    {
        if (m_showProgress)
            printLine(QStringLiteral("[%1/%2] %3: %4").arg(++m_reported).arg(m_total).arg(site.name, what));
    }

    QWebEngineProfile *m_profile;
    QString m_title;
    bool m_showProgress;
    search::SiteHintsTable m_hints;
    QEventLoop m_allDone;
    QList<search::SiteResult> m_results;
    qsizetype m_started = 0;
    qsizetype m_total = 0;
    qsizetype m_reported = 0;
    bool m_launchedAll = false;
};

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
    search::RunRecord run;
    run.term = request.title;
    run.started = Clock::now();
    run.runId = store.runFor(request.title);
    QWebEngineProfile profile; // off the record: a check leaves no cookies behind
    CheckRunner runner(&profile, request.title, isatty(fileno(stderr)) == 1);
    run.results = runner.run(sites);
    for (const search::SiteResult &result : std::as_const(run.results))
        store.record(result);
    store.endRun();

    const QByteArray csv = search::resultsCsv(run);
    if (request.csvFile.isEmpty()) {
        std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout);
        std::fflush(stdout);
    } else if (!search::saveResultsFile(request.csvFile, csv)) {
        printLine(QStringLiteral("brambleworx --check: could not write %1").arg(request.csvFile));
        return SomeError;
    }
    const bool anyError = std::any_of(run.results.cbegin(), run.results.cend(), [](const search::SiteResult &result) {
        return result.page.verdict == search::Verdict::Error;
    });
    return anyError ? SomeError : EveryJudged;
}

} // namespace bw::shell
