#pragma once

#include "verdicts/PageFacts.h"
#include "search/PageScript.h"
#include "verdicts/SiteHints.h"
#include "verdicts/Verdict.h"
#include "verdicts/VerdictRules.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QTimer>

#include <chrono>
#include <optional>

class QWebEngineLoadingInfo;
class QWebEnginePage;

namespace bw::search {

// How long a probe waits for what. The defaults suit real sites; tests shorten them.
struct ProbeTimings
{
    // After a page has loaded, its scripts draw the results: the page is looked
    // at until it has gone this long without a change (or a "listed" is certain),
    // at most every look, and for at most drawLimit after the load.
    std::chrono::milliseconds quiet {1500};
    std::chrono::milliseconds look {500};
    std::chrono::milliseconds drawLimit {15000};
    // How often a "checking your browser" page is looked at again, and how long
    // it may take to pass before the site counts as blocked.
    std::chrono::milliseconds challengeRecheck {1000};
    std::chrono::milliseconds challengeLimit {20000};
    // One load that has not ended by then counts as a time-out.
    std::chrono::milliseconds loadLimit {30000};
    // Each piece of the page script's reading; a page whose scripts hold the
    // renderer gets no longer.
    std::chrono::milliseconds readLimit {5000};
    // The last word, whatever the page keeps doing (reloading itself, say).
    std::chrono::milliseconds giveUp {90000};
};

// Watches one search tab's page and decides whether the site lists the term.
// Make it before the page starts loading its search request: it follows the
// page's loads, reads the HTTP status and network errors from the engine's load
// information, a download of the search address from its profile, and the page's
// text and links by a script in a world of its own, piece by piece; decides when
// a load ends and again until the page has been quiet for a while, and waits for
// challenge pages to pass within their limit. It reports every change of its
// verdict and then, once, the final verdict; after that it ignores the page.
// A probe whose page goes away stops without a final verdict.
class PageProbe : public QObject
{
    Q_OBJECT

public:
    PageProbe(QWebEnginePage *page, const QString &term, const verdicts::SiteHints &hints, const ProbeTimings &timings = {},
              QObject *parent = nullptr);

    const verdicts::PageVerdict &verdict() const { return m_verdict; }
    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    // The verdict or its match count changed; Pending again while a new load runs.
    void verdictChanged(const bw::verdicts::PageVerdict &verdict);
    // The final verdict: never Pending.
    void finished(const bw::verdicts::PageVerdict &verdict);

private:
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onLoadLimit();
    void onFileAnswer();
    void onGiveUp();
    void read();
    void readPiece(ReadStep step);
    void onRead(const QByteArray &json, bool answered);
    void carryOn(const verdicts::PageFacts &facts, const verdicts::Decision &decision);
    void publish(const verdicts::PageVerdict &verdict);
    void stopTimers();
    void finish();

    QPointer<QWebEnginePage> m_page;
    QString m_term;
    verdicts::SiteHints m_hints;
    ProbeTimings m_timings;
    QTimer m_loadTimer;
    QTimer m_waitTimer;
    QTimer m_readTimer;
    QTimer m_giveUpTimer;
    quint64 m_readGeneration = 0;
    bool m_reading = false; // pieces of a reading are under way
    bool m_gaveUp = false;
    bool m_loading = false;
    int m_httpStatus = 0;
    verdicts::LoadError m_loadError = verdicts::LoadError::None;
    QString m_searchAddress;
    QSet<QUrl> m_loaded;
    int m_reloads = 0;
    bool m_fileAnswer = false;
    QDeadlineTimer m_drawDeadline;
    bool m_finishAfterRead = false;
    std::optional<QDeadlineTimer> m_challengeDeadline;
    verdicts::PageVerdict m_verdict;
    bool m_finished = false;
};

} // namespace bw::search
