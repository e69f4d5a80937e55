#include "search/SearchRun.h"

#include "common/Clock.h"
#include "common/WebAddress.h"
#include "search/BatchPace.h"
#include "search/HostWaitQuery.h"
#include "results/ResultsStore.h"
#include "verdicts/SiteHints.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <algorithm>
#include <chrono>

namespace bw::search {

namespace {

// The clock the hosts' times are kept on, the same for every run.
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How often a site whose host is busy with another run's page looks again.
constexpr qint64 busyHostRecheckMs = 250;

QString hostOfSite(const RunSite &site)
{
    return site.request && isWebAddress(site.request->address) ? hostOf(site.request->address) : QString();
}

// Whether the answer says the host wants no more requests for now: a refusal or
// a bot wall, which the others on it would only get too. A sign-in asked for
// (401) is the site's own rule, not a wish to be left alone.
bool asksToBeLeftAlone(const verdicts::PageVerdict &verdict)
{
    return verdict.verdict == verdicts::Verdict::Blocked && verdict.httpStatus != 401;
}

// A load that ended with an answer the host may want to be left alone after is
// judged before the host is asked again.
bool endedWithoutRefusal(const QWebEngineLoadingInfo &info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
        return false;
    return info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain || info.errorCode() < 400;
}

// Hosts that say how long to wait say it with these.
bool mayNameItsWait(const verdicts::PageVerdict &verdict)
{
    return verdict.httpStatus == 429 || verdict.httpStatus == 503;
}

} // namespace

SearchRun::SearchRun(QString term, const RunServices &services, QObject *parent)
    : QObject(parent)
    , m_term(std::move(term))
    , m_services(services)
{
    m_paceTimer.setSingleShot(true);
    m_paceTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_paceTimer, &QTimer::timeout, this, &SearchRun::sendDue);
    connect(m_services.host, &PageHost::requestStarting, this, &SearchRun::onRequestStarting);
}

void SearchRun::start(const QList<RunSite> &sites)
{
    for (const RunSite &site : sites)
        m_waiting.append({site, hostOfSite(site)});
    m_runId = m_separateRun ? m_services.store->separateRun(m_term) : m_services.store->runFor(m_term);
    if (m_runId == 0) {
        m_storeFailed = true;
        const QString why = m_services.store->lastError();
        QTimer::singleShot(0, this, [this, why] { Q_EMIT storeFailure(why); });
    }
    m_startMs = steadyMs();
    sendDue();
}

void SearchRun::sendDue()
{
    if (m_dispatched)
        return;
    const bool more = m_parallelPages > 0 ? sendParallel() : sendInOrder();
    if (!more && !m_dispatched)
        endDispatch();
}

bool SearchRun::sendInOrder()
{
    for (;;) {
        // The next site waits until this one's request is out; so does the end of the sending.
        if (m_awaitingRequest)
            return true;
        // The pace holds between requests, the next one leaving the host's delay
        // after its page opens; the batch ends a pace after its last site, as it
        // always has.
        const qint64 now = steadyMs();
        const qint64 sinceLast = now - m_lastRequestMs + m_services.host->requestDelay().count();
        const qint64 pace = paceWaitMs(m_sent, now - m_startMs, sinceLast);
        if (pace > 0) {
            waitFor(pace);
            return true;
        }
        if (m_waiting.isEmpty())
            return false;
        const HostPoliteness::Readiness ready = readinessOf(m_waiting.constFirst());
        if (ready.state == HostPoliteness::Readiness::State::Busy) {
            waitFor(busyHostRecheckMs);
            return true;
        }
        if (ready.state == HostPoliteness::Readiness::State::TooSoon) {
            waitFor(ready.waitMs);
            return true;
        }
        send(m_waiting.takeFirst(), ready);
        if (m_cancelCheck && m_cancelCheck()) {
            m_cancelled = true;
            endDispatch();
            return true;
        }
    }
}

bool SearchRun::sendParallel()
{
    std::optional<qint64> soonest;
    for (qsizetype i = 0; i < m_waiting.size();) {
        if (m_pages.size() >= m_parallelPages)
            return true; // the next goes when a page is judged
        const HostPoliteness::Readiness ready = readinessOf(m_waiting.at(i));
        const bool busy = ready.state == HostPoliteness::Readiness::State::Busy;
        if (busy || ready.state == HostPoliteness::Readiness::State::TooSoon) {
            const qint64 wait = busy ? busyHostRecheckMs : ready.waitMs;
            soonest = std::min(soonest.value_or(wait), wait);
            ++i;
            continue;
        }
        send(m_waiting.takeAt(i), ready);
    }
    if (soonest)
        waitFor(*soonest);
    return !m_waiting.isEmpty();
}

HostPoliteness::Readiness SearchRun::readinessOf(const Waiting &waiting) const
{
    return m_services.hosts->readiness(waiting.host, steadyMs());
}

void SearchRun::send(const Waiting &waiting, const HostPoliteness::Readiness &readiness)
{
    ++m_sent;
    Q_EMIT sending(waiting.site);
    if (readiness.state == HostPoliteness::Readiness::State::Holding)
        reportHeld(waiting, readiness);
    else if (waiting.site.request)
        openPage(waiting);
    Q_EMIT siteSent(waiting.site);
}

void SearchRun::openPage(const Waiting &waiting)
{
    const RunSite &site = waiting.site;
    if (QWebEnginePage *page = m_services.host->openSearchPage(site, m_term)) {
        m_services.hosts->opening(waiting.host, steadyMs());
        m_pages.insert(page, {site, waiting.host});
        if (m_parallelPages == 0)
            m_awaitingRequest = page;
        connect(page, &QObject::destroyed, this, &SearchRun::onPageGone);
        connect(page, &QWebEnginePage::loadingChanged, this,
                [this, page](const QWebEngineLoadingInfo &info) { onLoadingChanged(page, info); });
    } else if (!isWebAddress(site.request->address)) {
        verdicts::PageVerdict refused;
        refused.verdict = verdicts::Verdict::Error;
        refused.address = site.request->address;
        refused.reason = QStringLiteral("the search address is not a web address");
        refused.checked = Clock::now();
        judgedWithoutPage(site, refused);
    }
}

void SearchRun::reportHeld(const Waiting &waiting, const HostPoliteness::Readiness &readiness)
{
    verdicts::PageVerdict held;
    held.verdict = verdicts::Verdict::Blocked;
    held.address = waiting.site.request->address;
    held.checked = Clock::now();
    held.reason = QStringLiteral("host asked to wait until %1")
                      .arg(held.checked.addMSecs(readiness.waitMs).toString(results::resultDateFormat));
    held.evidence = waiting.host;
    judgedWithoutPage(waiting.site, held);
}

void SearchRun::judgedWithoutPage(const RunSite &site, const verdicts::PageVerdict &verdict)
{
    Q_EMIT verdictChanged(site.searchId, nullptr, verdict);
    store(site, verdict);
}

void SearchRun::waitFor(qint64 ms)
{
    if (!m_paceTimer.isActive() || m_paceTimer.remainingTime() > ms)
        m_paceTimer.start(int(std::clamp(ms, qint64(0), longestHostWaitMs)));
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
            [this, site, page](const verdicts::PageVerdict &verdict) { Q_EMIT verdictChanged(site.searchId, page, verdict); });
    connect(probe, &PageProbe::finished, this,
            [this, site, page](const verdicts::PageVerdict &verdict) { decide(site, page, verdict); });
    Q_EMIT verdictChanged(site.searchId, page, verdicts::PageVerdict {});

    m_lastRequestMs = steadyMs();
    m_services.hosts->requestSent(watched->host, m_lastRequestMs);
    if (page == m_awaitingRequest) {
        m_awaitingRequest = nullptr;
        sendDue();
        finishWhenDone();
    }
}

// Another request may go to the host once its answer is in; the page is still
// looked at for its verdict meanwhile.
void SearchRun::onLoadingChanged(QWebEnginePage *page, const QWebEngineLoadingInfo &info)
{
    const auto watched = m_pages.find(page);
    if (watched == m_pages.end() || !watched->probing || !endedWithoutRefusal(info))
        return;
    releaseHost(*watched);
    sendDue();
}

void SearchRun::releaseHost(Watched &watched)
{
    if (watched.hostReleased)
        return;
    watched.hostReleased = true;
    m_services.hosts->released(watched.host);
}

void SearchRun::onPageGone(QObject *object)
{
    auto *page = static_cast<QWebEnginePage *>(object);
    const auto watched = m_pages.find(page);
    if (watched == m_pages.end())
        return;
    releaseHost(*watched);
    m_pages.erase(watched);
    if (page == m_awaitingRequest)
        m_awaitingRequest = nullptr;
    sendDue();
    finishWhenDone();
}

void SearchRun::decide(const RunSite &site, QWebEnginePage *page, const verdicts::PageVerdict &verdict)
{
    disconnect(page, &QObject::destroyed, this, &SearchRun::onPageGone);
    disconnect(page, &QWebEnginePage::loadingChanged, this, nullptr);
    const Watched watched = m_pages.take(page);
    const QByteArray userAgent = page->profile()->httpUserAgent().toUtf8();
    Q_EMIT verdictChanged(site.searchId, page, verdict);
    store(site, verdict);
    m_services.host->pageJudged(page);
    release(watched, verdict, userAgent);
    sendDue();
    finishWhenDone();
}

void SearchRun::release(Watched watched, const verdicts::PageVerdict &verdict, const QByteArray &userAgent)
{
    if (!asksToBeLeftAlone(verdict)) {
        releaseHost(watched);
        return;
    }
    if (!mayNameItsWait(verdict)) {
        m_services.hosts->hold(watched.host, steadyMs(), longestHostWaitMs);
        releaseHost(watched);
        return;
    }
    // The question is one more request to the host: it keeps the pace too,
    // counted from the answer, since when the page's request reached the host is
    // not known.
    ++m_asking;
    const QString address = isWebAddress(verdict.address) ? verdict.address : watched.site.request->address;
    QTimer::singleShot(int(hostPaceMs), this, [this, watched, address, userAgent] {
        m_services.hosts->requestSent(watched.host, steadyMs());
        new HostWaitQuery(address, userAgent, [this, watched](std::optional<qint64> waitMs) mutable {
            --m_asking;
            m_services.hosts->hold(watched.host, steadyMs(), waitMs.value_or(longestHostWaitMs));
            releaseHost(watched);
            sendDue();
            finishWhenDone();
        }, this);
    });
}

void SearchRun::store(const RunSite &site, const verdicts::PageVerdict &verdict)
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
    if (m_finished || !m_dispatched || !m_pages.isEmpty() || m_asking > 0)
        return;
    m_finished = true;
    if (m_endsRun || m_cancelled)
        m_services.store->finishRun(m_runId, m_cancelled);
    QTimer::singleShot(0, this, [this] { Q_EMIT finished(); });
}

} // namespace bw::search
