/*
 * Runs a site check as a chain of search runs, one per pass. The constructor plans the passes, and
 * start calls runNext. runNext takes the next pass and starts its run; when that run finishes, a
 * timer calls runNext again, until no pass is left and finished is emitted. Each verdict goes
 * through record into the made-up or known map by search ID, and results reads those maps back
 * site by site.
 */
#include "health/HealthCheck.h"

#include "common/Clock.h"
#include "search/BatchPace.h"
#include "search/SearchTerm.h"
#include "search/Searching.h"

#include <QTimer>

namespace bw::health {

namespace {

// A verdict for a search that produced no page verdict, stamped with the present time.
verdicts::PageVerdict noVerdict(verdicts::Verdict kind, const QString &reason)
{
    verdicts::PageVerdict verdict;
    verdict.verdict = kind;
    verdict.reason = reason;
    verdict.checked = Clock::now();
    return verdict;
}

} // namespace

HealthCheck::HealthCheck(QList<HealthSite> sites, QString madeUpTerm, search::Searching &searching, search::PageHost &pages,
                         QObject *parent)
    : QObject(parent)
    , m_sites(std::move(sites))
    , m_madeUpTerm(std::move(madeUpTerm))
    , m_searching(searching)
    , m_pages(pages)
{
    // The made-up term over every site first, then one pass per known title over
    // the sites that know it.
    QStringList terms {m_madeUpTerm};
    // Titles are kept once each, in first-seen order. For example, sites A {X, Y} and B {Y} give
    // the passes: made-up term over A and B, X over A, and Y over A and B.
    for (const HealthSite &site : std::as_const(m_sites)) {
        for (const QString &title : site.knownTitles) {
            if (!terms.contains(title))
                terms << title;
        }
    }
    for (const QString &term : std::as_const(terms)) {
        Pass pass {term, {}};
        for (const HealthSite &site : std::as_const(m_sites)) {
            if (term == m_madeUpTerm || site.knownTitles.contains(term))
                pass.searchIds << site.searchId;
        }
        m_passes << pass;
    }
}

void HealthCheck::start()
{
    runNext();
}

void HealthCheck::runNext()
{
    // runNext is reached from a timer, not from inside the old run's finished signal, so the run
    // dropped here has already finished emitting.
    m_run.reset();
    if (m_passes.isEmpty()) {
        // Emitted from the event loop even when there is nothing to search, so finished never
        // fires before start returns.
        QTimer::singleShot(0, this, &HealthCheck::finished);
        return;
    }
    const Pass pass = m_passes.takeFirst();
    m_run.reset(m_searching.search(search::SearchTerm(pass.term), pass.searchIds, m_pages));
    m_run->setSeparateRun(true);
    const QString term = pass.term;
    connect(m_run.get(), &search::SearchRun::siteSent, this, [this, term](const search::RunSite &site) {
        // A site without a search request still gets an Error verdict, recorded under this pass's
        // term.
        if (!site.request)
            record(site, term, noVerdict(verdicts::Verdict::Error, QStringLiteral("the site has no search request")));
    });
    connect(m_run.get(), &search::SearchRun::verdictDecided, this,
            [this, term](const search::RunSite &site, const verdicts::PageVerdict &verdict) { record(site, term, verdict); });
    connect(m_run.get(), &search::SearchRun::finished, this, [this] {
        m_storeFailed = m_storeFailed || m_run->storeFailed();
        // The next pass searches the same sites again: a pace apart, as within a run.
        QTimer::singleShot(m_passes.isEmpty() ? 0 : int(search::sitePaceMs), this, &HealthCheck::runNext);
    });
}

void HealthCheck::record(const search::RunSite &site, const QString &term, const verdicts::PageVerdict &verdict)
{
    // A verdict for the made-up term replaces any earlier one for that site; known-title verdicts
    // are appended.
    if (term == m_madeUpTerm)
        m_madeUp.insert(site.searchId, {term, verdict});
    else
        m_known[site.searchId] << TitleVerdict {term, verdict};
    Q_EMIT searched(site, term, verdict);
}

QList<SiteCheck> HealthCheck::results() const
{
    QList<SiteCheck> checks;
    for (const HealthSite &site : m_sites) {
        SiteCheck check {site.searchId, site.name, {}, {m_madeUpTerm, {}}, {}};
        // A page that went away before its verdict leaves the search undecided.
        const verdicts::PageVerdict undecided = noVerdict(verdicts::Verdict::Unknown, QStringLiteral("no verdict was reached"));
        for (const QString &title : site.knownTitles) {
            // A title with no recorded verdict shows up as undecided rather than being left out.
            const QList<TitleVerdict> known = m_known.value(site.searchId);
            const auto found = std::find_if(known.cbegin(), known.cend(),
                                            [&](const TitleVerdict &verdict) { return verdict.term == title; });
            check.known << (found == known.cend() ? TitleVerdict {title, undecided} : *found);
        }
        check.madeUp = m_madeUp.value(site.searchId, {m_madeUpTerm, undecided});
        check.health = siteHealth(check.known, check.madeUp);
        checks << check;
    }
    return checks;
}

} // namespace bw::health
