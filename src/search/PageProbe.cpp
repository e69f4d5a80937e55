#include "search/PageProbe.h"

#include "common/Clock.h"
#include "search/PageScript.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace bw::search {

namespace {

// Chromium's net::ERR_ABORTED: the load was given up, for one because the reply
// was handed over as a download.
constexpr int abortedLoad = -3;

LoadError loadErrorOf(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadStartedStatus:
        return LoadError::None;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        return LoadError::Aborted;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        break;
    }
    switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        // A reply with an error status; the status speaks for it.
        return LoadError::None;
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        return LoadError::Certificate;
    default:
        return info.errorCode() == abortedLoad ? LoadError::Aborted : LoadError::Network;
    }
}

size_t fingerprint(const PageFacts &facts)
{
    return qHashMulti(0, facts.text, facts.links.size());
}

bool sameReport(const PageVerdict &a, const PageVerdict &b)
{
    return a.verdict == b.verdict && a.matches == b.matches;
}

} // namespace

PageProbe::PageProbe(QWebEnginePage *page, const QString &term, const SiteHints &hints, const ProbeTimings &timings,
                     QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_term(term)
    , m_hints(hints)
    , m_timings(timings)
{
    for (QTimer *timer : {&m_loadTimer, &m_waitTimer, &m_readTimer, &m_giveUpTimer})
        timer->setSingleShot(true);
    connect(&m_loadTimer, &QTimer::timeout, this, &PageProbe::onLoadLimit);
    connect(&m_waitTimer, &QTimer::timeout, this, &PageProbe::read);
    connect(&m_readTimer, &QTimer::timeout, this, [this] {
        ++m_readGeneration; // a late answer is not wanted any more
        onRead({}, false);
    });
    connect(&m_giveUpTimer, &QTimer::timeout, this, &PageProbe::onGiveUp);
    connect(page, &QWebEnginePage::loadingChanged, this, &PageProbe::onLoadingChanged);
    connect(page, &QObject::destroyed, this, [this] {
        m_finished = true;
        stopTimers();
    });
    m_giveUpTimer.start(m_timings.giveUp);
}

void PageProbe::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (m_finished)
        return;
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        m_loading = true;
        m_httpStatus = 0;
        m_loadError = LoadError::None;
        m_readsSinceLoad = 0;
        m_waitTimer.stop();
        m_readTimer.stop();
        ++m_readGeneration;
        m_loadTimer.start(m_timings.loadLimit);
        PageVerdict pending;
        pending.address = info.url().toString();
        publish(pending);
        return;
    }
    m_loading = false;
    m_loadTimer.stop();
    m_httpStatus = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain ? info.errorCode() : 0;
    m_loadError = loadErrorOf(info);
    read();
}

void PageProbe::onLoadLimit()
{
    m_loadError = LoadError::Timeout;
    m_finishAfterRead = true;
    read();
}

void PageProbe::onGiveUp()
{
    if (m_loading)
        m_loadError = LoadError::Timeout;
    m_finishAfterRead = true;
    read();
}

void PageProbe::read()
{
    if (m_finished || !m_page)
        return;
    m_waitTimer.stop();
    const quint64 generation = ++m_readGeneration;
    m_readTimer.start(m_timings.readLimit);
    const QPointer<PageProbe> self(this);
    m_page->runJavaScript(pageFactsScript(m_hints.resultLinks), QWebEngineScript::ApplicationWorld,
                          [self, generation](const QVariant &result) {
                              if (self && self->m_readGeneration == generation)
                                  self->onRead(result.toString().toUtf8(), true);
                          });
}

void PageProbe::onRead(const QByteArray &json, bool answered)
{
    if (m_finished)
        return;
    m_readTimer.stop();
    ++m_readsSinceLoad;
    PageFacts facts = factsFromJson(json);
    facts.httpStatus = m_httpStatus;
    facts.loadError = m_loadError;
    const Decision decision = decide(facts, m_term, m_hints);

    PageVerdict verdict {decision.verdict, decision.matches, facts.httpStatus, facts.address, facts.title,
                         decision.reason, Clock::now(), decision.evidence};
    if (verdict.address.isEmpty() && m_page)
        verdict.address = m_page->url().toString();
    publish(verdict);

    // A renderer that did not answer will not answer the next look either.
    const bool settled = m_finishAfterRead || !answered || facts.loadError == LoadError::Network
        || facts.loadError == LoadError::Certificate || facts.loadError == LoadError::Timeout;
    if (settled || (facts.httpStatus >= 400 && !decision.challenge)) {
        finish();
        return;
    }
    carryOn(facts, decision);
}

void PageProbe::carryOn(const PageFacts &facts, const Decision &decision)
{
    if (decision.challenge) {
        if (!m_challengeDeadline)
            m_challengeDeadline = QDeadlineTimer(m_timings.challengeLimit);
        if (m_challengeDeadline->hasExpired())
            finish();
        else
            m_waitTimer.start(m_timings.challengeRecheck);
        return;
    }
    const size_t print = fingerprint(facts);
    const bool stillDrawing = m_readsSinceLoad > 1 && print != m_lastFingerprint;
    m_lastFingerprint = print;
    const bool firstLook = m_readsSinceLoad == 1;
    const bool lookAgain = (stillDrawing || decision.placeholder) && decision.verdict != Verdict::Listed
        && m_readsSinceLoad <= m_timings.settleRounds;
    if (firstLook || lookAgain)
        m_waitTimer.start(m_timings.settle);
    else
        finish();
}

void PageProbe::publish(const PageVerdict &verdict)
{
    const bool changed = !sameReport(verdict, m_verdict);
    m_verdict = verdict;
    if (changed)
        Q_EMIT verdictChanged(m_verdict);
}

void PageProbe::stopTimers()
{
    for (QTimer *timer : {&m_loadTimer, &m_waitTimer, &m_readTimer, &m_giveUpTimer})
        timer->stop();
}

void PageProbe::finish()
{
    m_finished = true;
    stopTimers();
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
    if (m_verdict.verdict == Verdict::Pending) {
        m_verdict.verdict = Verdict::Unknown;
        m_verdict.reason = QStringLiteral("no decision was reached");
    }
    Q_EMIT finished(m_verdict);
}

} // namespace bw::search
