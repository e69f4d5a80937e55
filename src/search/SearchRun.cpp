#include "search/SearchRun.h"

#include "common/Clock.h"
#include "common/WebAddress.h"
#include "search/BatchPace.h"
#include "search/ResultsStore.h"
#include "search/SiteHints.h"

#include <QWebEnginePage>

namespace bw::search {

SearchRun::SearchRun(QString term, QList<RunSite> sites, const RunServices &services, QObject *parent)
    : QObject(parent)
    , m_term(std::move(term))
    , m_sites(std::move(sites))
    , m_services(services)
{
    m_paceTimer.setSingleShot(true);
    m_paceTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_paceTimer, &QTimer::timeout, this, &SearchRun::sendNext);
    connect(m_services.host, &PageHost::requestStarting, this, &SearchRun::onRequestStarting);
}

void SearchRun::start()
{
    m_runId = m_services.store->runFor(m_term);
    if (m_runId == 0) {
        m_storeFailed = true;
        const QString why = m_services.store->lastError();
        QTimer::singleShot(0, this, [this, why] { Q_EMIT storeFailure(why); });
    }
    m_clock.start();
    sendNext();
}

void SearchRun::sendNext()
{
    if (m_dispatched)
        return;
    if (m_next >= m_sites.size()) {
        endDispatch();
        return;
    }
    const RunSite site = m_sites.at(m_next++);
    Q_EMIT sending(site);
    if (site.request) {
        if (QWebEnginePage *page = m_services.host->openSearchPage(site, m_term)) {
            m_pages.insert(page, {site, false});
            m_awaitingRequest = page;
            connect(page, &QObject::destroyed, this, &SearchRun::onPageGone);
        } else if (!isWebAddress(site.request->address)) {
            PageVerdict refused;
            refused.verdict = Verdict::Error;
            refused.address = site.request->address;
            refused.reason = QStringLiteral("the search address is not a web address");
            refused.checked = Clock::now();
            store(site, refused);
        }
    }
    Q_EMIT siteSent(site);
    if (m_cancelCheck && m_cancelCheck()) {
        m_cancelled = true;
        endDispatch();
        return;
    }
    // The next site waits until this one's request is out.
    if (!m_awaitingRequest)
        scheduleNext();
}

void SearchRun::scheduleNext()
{
    // The pace holds between requests: the next one leaves the host's delay after
    // its page opens.
    const qint64 elapsed = m_clock.elapsed();
    const qint64 sinceLast = elapsed - m_lastRequestMs + m_services.host->requestDelay().count();
    const qint64 wait = paceWaitMs(int(m_next), elapsed, sinceLast);
    m_paceTimer.start(int(wait));
}

void SearchRun::onRequestStarting(QWebEnginePage *page)
{
    const auto watched = m_pages.find(page);
    if (watched == m_pages.end() || watched->probing)
        return;
    watched->probing = true;
    const RunSite site = watched->site;
    // The probe goes with its page: a page closed before its verdict has none.
    const QUrl address = QUrl::fromUserInput(site.request->address);
    auto *probe = new PageProbe(page, m_term, m_services.hints->forAddress(address), m_services.timings, page);
    connect(probe, &PageProbe::verdictChanged, this,
            [this, site, page](const PageVerdict &verdict) { Q_EMIT verdictChanged(site.searchId, page, verdict); });
    connect(probe, &PageProbe::finished, this,
            [this, site, page](const PageVerdict &verdict) { decide(site, page, verdict); });
    Q_EMIT verdictChanged(site.searchId, page, PageVerdict {});

    m_lastRequestMs = m_clock.elapsed();
    if (page == m_awaitingRequest) {
        m_awaitingRequest = nullptr;
        if (!m_dispatched)
            scheduleNext();
        finishWhenDone();
    }
}

void SearchRun::onPageGone(QObject *page)
{
    if (!m_pages.remove(static_cast<QWebEnginePage *>(page)))
        return;
    if (page == m_awaitingRequest) {
        m_awaitingRequest = nullptr;
        if (!m_dispatched)
            scheduleNext();
    }
    finishWhenDone();
}

void SearchRun::decide(const RunSite &site, QWebEnginePage *page, const PageVerdict &verdict)
{
    disconnect(page, &QObject::destroyed, this, &SearchRun::onPageGone);
    m_pages.remove(page);
    Q_EMIT verdictChanged(site.searchId, page, verdict);
    store(site, verdict);
    m_services.host->pageJudged(page);
    finishWhenDone();
}

void SearchRun::store(const RunSite &site, const PageVerdict &verdict)
{
    if (!m_services.store->record(m_runId, {site.searchId, site.name, verdict}) && !m_storeFailed) {
        m_storeFailed = true;
        Q_EMIT storeFailure(m_services.store->lastError());
    }
    Q_EMIT verdictDecided(site, verdict);
}

void SearchRun::endDispatch()
{
    m_paceTimer.stop();
    m_dispatched = true;
    QTimer::singleShot(0, this, [this] {
        Q_EMIT dispatched();
        finishWhenDone();
    });
}

void SearchRun::finishWhenDone()
{
    if (m_finished || !m_dispatched || !m_pages.isEmpty())
        return;
    m_finished = true;
    if (m_endsRun || m_cancelled)
        m_services.store->finishRun(m_runId, m_cancelled);
    QTimer::singleShot(0, this, [this] { Q_EMIT finished(); });
}

} // namespace bw::search
