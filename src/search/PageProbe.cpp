/*
 * Watches one page through all its loads, reads it with a page script in pieces and turns the
 * facts into a verdict with decide. verdictChanged is emitted when the verdict or its matches
 * change, and finished once, when no more looks are due. Four single-shot timers drive it: the
 * load limit for each load, the give-up limit for the whole probe, the wait between looks and the
 * limit for each read piece. A read generation counter drops script answers from any reading that
 * has been replaced, and once m_finished is set every handler returns.
 */
#include "search/PageProbe.h"

#include "common/Clock.h"

#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <algorithm>

namespace bw::search {

namespace {

// Chromium's net::ERR_ABORTED: the load was given up, for one because the reply
// was handed over as a download.
constexpr int abortedLoad = -3;

verdicts::LoadError loadErrorOf(const QWebEngineLoadingInfo &info)
{
    // A load that has only started counts as no error.
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadStartedStatus:
        return verdicts::LoadError::None;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        return verdicts::LoadError::Aborted;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        break;
    }
    switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        // A reply with an error status; the status speaks for it.
        return verdicts::LoadError::None;
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        return verdicts::LoadError::Certificate;
    default:
        // Outside the HTTP and certificate domains, the aborted code counts as stopped and any
        // other code as a network failure.
        return info.errorCode() == abortedLoad ? verdicts::LoadError::Aborted : verdicts::LoadError::Network;
    }
}

// The page script's answer for a piece of its reading that leaves more to read.
bool isPieceCount(const QVariant &answer)
{
    // A number means the reading has more pieces to come; the last piece answers with the JSON
    // text instead.
    const int type = answer.typeId();
    return type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong;
}

bool sameReport(const verdicts::PageVerdict &a, const verdicts::PageVerdict &b)
{
    // Only verdict and matches are compared, so a new address or title alone emits nothing.
    return a.verdict == b.verdict && a.matches == b.matches;
}

} // namespace

PageProbe::PageProbe(QWebEnginePage *page, const QString &term, const verdicts::SiteHints &hints, const ProbeTimings &timings,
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
    // The profile's downloads may come from other pages, hence the page check.
    connect(page->profile(), &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest *download) {
                if (download->page() == m_page)
                    onFileAnswer();
            });
    // A destroyed page stops the probe without finished being emitted.
    connect(page, &QObject::destroyed, this, [this] {
        m_finished = true;
        stopTimers();
    });
    // The give-up limit runs from construction across every load, unlike the load limit, which
    // restarts with each load.
    m_giveUpTimer.start(m_timings.giveUp);
}

void PageProbe::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (m_finished)
        return;
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        // The fragment is dropped, so "/s#a" after "/s" counts as a reload; m_searchAddress keeps
        // the first load's address as it was.
        const QUrl address = info.url().adjusted(QUrl::RemoveFragment);
        if (m_searchAddress.isEmpty())
            m_searchAddress = info.url().toString();
        if (m_loaded.contains(address))
            ++m_reloads;
        m_loaded.insert(address);
        m_loading = true;
        m_reading = false;
        m_httpStatus = 0;
        m_loadError = verdicts::LoadError::None;
        m_waitTimer.stop();
        m_readTimer.stop();
        // The bump drops any answer still coming from reading the previous document.
        ++m_readGeneration;
        m_loadTimer.start(m_timings.loadLimit);
        verdicts::PageVerdict pending;
        pending.address = info.url().toString();
        // A fresh verdict carrying only the address replaces the old one while the new document
        // loads.
        publish(pending);
        return;
    }
    m_loading = false;
    m_loadTimer.stop();
    // A status is taken only from the HTTP status domain; other endings leave 0.
    m_httpStatus = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain ? info.errorCode() : 0;
    // A download seen during this load wins over whatever the load itself reports.
    m_loadError = m_fileAnswer ? verdicts::LoadError::File : loadErrorOf(info);
    // The draw deadline restarts at each load end and bounds how long carryOn waits for the page
    // to go quiet.
    m_drawDeadline = QDeadlineTimer(m_timings.drawLimit);
    read();
}

void PageProbe::onFileAnswer()
{
    if (m_finished)
        return;
    m_fileAnswer = true;
    m_loadError = verdicts::LoadError::File;
    // A file answer, the load limit and giving up all set m_finishAfterRead, so the next reading
    // ends the probe.
    m_finishAfterRead = true;
    read();
}

void PageProbe::onLoadLimit()
{
    m_loadError = verdicts::LoadError::Timeout;
    m_finishAfterRead = true;
    read();
}

void PageProbe::onGiveUp()
{
    if (m_loading)
        m_loadError = verdicts::LoadError::Timeout;
    m_finishAfterRead = true;
    // A reading under way ends with its next piece, on the links read so far:
    // starting it over would only lose them.
    m_gaveUp = true;
    // While a reading runs, its next piece sees m_gaveUp and asks for Finish instead of starting
    // over.
    if (!m_reading)
        read();
}

void PageProbe::read()
{
    readPiece(ReadStep::Start);
}

void PageProbe::readPiece(ReadStep step)
{
    if (m_finished || !m_page)
        return;
    // Stopping the wait timer prevents a second reading starting while this one runs.
    m_waitTimer.stop();
    m_reading = true;
    const quint64 generation = ++m_readGeneration;
    // Each piece is small: the limit is for a renderer that does not answer at all.
    m_readTimer.start(m_timings.readLimit);
    const QPointer<PageProbe> self(this);
    m_page->runJavaScript(pageFactsScript(m_hints.resultLinks, step), QWebEngineScript::ApplicationWorld,
                          [self, generation](const QVariant &result) {
                              // The QPointer guards against an answer that arrives after the probe
                              // is deleted.
                              if (!self || self->m_readGeneration != generation)
                                  return;
                              if (isPieceCount(result))
                                  self->readPiece(self->m_gaveUp ? ReadStep::Finish : ReadStep::Resume);
                              else
                                  self->onRead(result.toString().toUtf8(), true);
                          });
}

void PageProbe::onRead(const QByteArray &json, bool answered)
{
    if (m_finished)
        return;
    // A timed-out piece arrives with empty JSON and answered false, so its facts are unreadable.
    m_readTimer.stop();
    m_reading = false;
    verdicts::PageFacts facts = verdicts::factsFromJson(json);
    facts.httpStatus = m_httpStatus;
    facts.loadError = m_loadError;
    facts.searchAddress = m_searchAddress;
    facts.reloads = m_reloads;
    const verdicts::Decision decision = decide(facts, m_term, m_hints);

    verdicts::PageVerdict verdict {decision.verdict, decision.matches, facts.httpStatus, facts.address, facts.title,
                         decision.reason, Clock::now(), decision.evidence};
    if (verdict.address.isEmpty() && m_page)
        verdict.address = m_page->url().toString();
    publish(verdict);

    // A renderer that did not answer will not answer the next look either.
    const bool settled = m_finishAfterRead || !answered || facts.loadError == verdicts::LoadError::Network
        || facts.loadError == verdicts::LoadError::Certificate || facts.loadError == verdicts::LoadError::Timeout
        || facts.loadError == verdicts::LoadError::File;
    // An error status of 400 or more finishes at once unless the page is a challenge: a plain 404
    // ends here, while a 403 challenge keeps being looked at.
    if (settled || (facts.httpStatus >= 400 && !decision.challenge)) {
        finish();
        return;
    }
    carryOn(facts, decision);
}

void PageProbe::carryOn(const verdicts::PageFacts &facts, const verdicts::Decision &decision)
{
    using std::chrono::milliseconds;
    if (decision.challenge) {
        // A page that says when it refreshes is given until then, and a look more.
        if (!m_challengeDeadline) {
            // The deadline is set once for the probe. A page announcing a refresh in 5 s is given
            // max(challengeLimit, 5 s + challengeRecheck), and without an announcement it gets
            // challengeLimit.
            const milliseconds announced = facts.refreshAfter < 0
                ? milliseconds(0)
                : std::chrono::seconds(facts.refreshAfter) + m_timings.challengeRecheck;
            m_challengeDeadline = QDeadlineTimer(std::max(m_timings.challengeLimit, announced));
        }
        if (m_challengeDeadline->hasExpired())
            finish();
        else
            m_waitTimer.start(m_timings.challengeRecheck);
        return;
    }
    // A listing does not go away as the page draws on; anything else may still change.
    // A page that could not be read (torn down, between documents) gets another look.
    const bool quiet = facts.readable && (facts.quietFor < 0 || milliseconds(facts.quietFor) >= m_timings.quiet);
    // A listing finishes at once, a quiet page that is not a placeholder finishes, and an expired
    // draw deadline ends the waiting in every case.
    if (decision.verdict == verdicts::Verdict::Listed || (quiet && !decision.placeholder) || m_drawDeadline.hasExpired()) {
        finish();
        return;
    }
    // With a quiet time of 1500 ms and quietFor 400, untilQuiet is 1100, and the next look comes
    // after the longer of look and 1100 ms.
    const milliseconds untilQuiet = quiet ? milliseconds(0) : m_timings.quiet - milliseconds(std::max(facts.quietFor, 0));
    m_waitTimer.start(std::max(m_timings.look, untilQuiet));
}

void PageProbe::publish(const verdicts::PageVerdict &verdict)
{
    const bool changed = !sameReport(verdict, m_verdict);
    // The latest verdict is kept even when nothing is emitted, so finished carries the newest
    // address and title.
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
    // Disconnecting the page stops its later loads from reaching the probe.
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
    // A probe that never reached a decision reports Unknown rather than Pending.
    if (m_verdict.verdict == verdicts::Verdict::Pending) {
        m_verdict.verdict = verdicts::Verdict::Unknown;
        m_verdict.reason = QStringLiteral("no decision was reached");
    }
    Q_EMIT finished(m_verdict);
}

} // namespace bw::search
