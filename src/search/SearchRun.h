#pragma once

#include "search/HostPoliteness.h"
#include "search/PageHost.h"
#include "search/PageProbe.h"
#include "verdicts/Verdict.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWebEngineLoadingInfo>

#include <functional>

namespace bw::results {
class ResultsStore;
}
namespace bw::verdicts {
class SiteHintsTable;
}
namespace bw::search {

// What a search run works with; each must outlive the runs made with it.
struct RunServices
{
    PageHost *host = nullptr;
    results::ResultsStore *store = nullptr;
    const verdicts::SiteHintsTable *hints = nullptr;
    ProbeTimings timings;
    // The care taken of the hosts, shared by every run of the process, so that it
    // holds across titles, batches, passes and the window's checks beside them.
    HostPoliteness *hosts = nullptr;
};

// One search of a term over sites fixed when it starts, each known by its SearchID
// from the send to the verdict. Like the window's batch it sends the sites in
// order a pace apart by a timer, counted from its start and never less than a
// pace after the request before; or, for a search without a window, several at
// once, each to a host of its own. Each goes into a page of the page host with a
// probe on it. A host is asked once at a time and a pace apart; one that asked to
// be left alone is not asked until its time has passed, and its sites are
// reported blocked. Every final verdict is written to the results store as it is
// decided and reported. Runs are made and started by Searching only.
class SearchRun : public QObject
{
    Q_OBJECT

public:
    // False for a batch of a cycle with more to come: its run of the results
    // history stays open for them. True by default.
    void setEndsRun(bool endsRun) { m_endsRun = endsRun; }
    // A run of its own in the results history rather than the current run of its
    // term, which the window's batches share: a check beside them leaves it alone.
    void setSeparateRun(bool separate) { m_separateRun = separate; }
    // Asked after each site is sent; true stops the run there.
    void setCancelCheck(std::function<bool()> check) { m_cancelCheck = std::move(check); }
    // Up to pages sites at once, each as soon as its host may be asked, in place
    // of the batch's one site a pace in order.
    void setParallelPages(int pages) { m_parallelPages = pages; }

    const QString &term() const { return m_term; }
    // The run of the results history its verdicts go into; 0 when none could be
    // begun, or before the run starts.
    qint64 runId() const { return m_runId; }
    // Some verdict could not be stored.
    bool storeFailed() const { return m_storeFailed; }

Q_SIGNALS:
    // The site is about to be sent.
    void sending(const bw::search::RunSite &site);
    // The site was sent, or skipped for want of a request.
    void siteSent(const bw::search::RunSite &site);
    // A site's verdict while its page loads and is looked at; page is nullptr for
    // a site judged without one (its host asked to wait, or it has no web address).
    void verdictChanged(qint64 searchId, QWebEnginePage *page, const bw::verdicts::PageVerdict &verdict);
    // A site's final verdict, after it was stored.
    void verdictDecided(const bw::search::RunSite &site, const bw::verdicts::PageVerdict &verdict);
    // A verdict could not be stored, with the reason; once per run.
    void storeFailure(const QString &why);
    // Every site was sent, or the run was cancelled.
    void dispatched();
    // Every page sent has its verdict or went away.
    void finished();

private:
    friend class Searching;

    SearchRun(QString term, const RunServices &services, QObject *parent);
    // Sends the first of the sites at once and the others from the event loop.
    // dispatched and finished come from the event loop too, never from within start.
    void start(const QList<RunSite> &sites);

    // A site with the host its request asks, read once.
    struct Waiting
    {
        RunSite site;
        QString host;
    };

    struct Watched
    {
        RunSite site;
        QString host;
        bool probing = false;
        // The host's answer is in: another request may go to it.
        bool hostReleased = false;
    };

    void sendDue();
    bool sendInOrder();
    bool sendParallel();
    // Sends the site now, or reports it blocked when its host asked to wait.
    void send(const Waiting &waiting, const HostPoliteness::Readiness &readiness);
    void openPage(const Waiting &waiting);
    void reportHeld(const Waiting &waiting, const HostPoliteness::Readiness &readiness);
    void judgedWithoutPage(const RunSite &site, const verdicts::PageVerdict &verdict);
    HostPoliteness::Readiness readinessOf(const Waiting &waiting) const;
    void waitFor(qint64 ms);
    void onRequestStarting(QWebEnginePage *page);
    void onLoadingChanged(QWebEnginePage *page, const QWebEngineLoadingInfo &info);
    void releaseHost(Watched &watched);
    void onPageGone(QObject *page);
    void decide(const RunSite &site, QWebEnginePage *page, const verdicts::PageVerdict &verdict);
    // The host's page is judged: it may be asked again, after the wait it asked for if any.
    void release(Watched watched, const verdicts::PageVerdict &verdict, const QByteArray &userAgent);
    void store(const RunSite &site, const verdicts::PageVerdict &verdict);
    void endDispatch();
    void finishWhenDone();

    QString m_term;
    RunServices m_services;
    qint64 m_runId = 0;
    bool m_endsRun = true;
    bool m_separateRun = false;
    std::function<bool()> m_cancelCheck;
    int m_parallelPages = 0;
    // On the steady clock the hosts' times are kept on.
    qint64 m_startMs = 0;
    QTimer m_paceTimer;
    // The sites not sent yet, in order.
    QList<Waiting> m_waiting;
    int m_sent = 0;
    qint64 m_lastRequestMs = 0;
    // The page whose request the next site waits for.
    QWebEnginePage *m_awaitingRequest = nullptr;
    QHash<QWebEnginePage *, Watched> m_pages;
    // Pages judged whose host is still being asked how long to wait.
    int m_asking = 0;
    bool m_dispatched = false;
    bool m_cancelled = false;
    bool m_storeFailed = false;
    bool m_finished = false;
};

} // namespace bw::search
