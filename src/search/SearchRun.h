#pragma once

#include "search/PageHost.h"
#include "search/PageProbe.h"
#include "search/Verdict.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace bw::search {

class ResultsStore;
class SiteHintsTable;

// What a search run works with; each must outlive the runs made with it.
struct RunServices
{
    PageHost *host = nullptr;
    ResultsStore *store = nullptr;
    const SiteHintsTable *hints = nullptr;
    ProbeTimings timings;
};

// One search of a term over sites fixed when it starts, each known by its SearchID
// from the send to the verdict. It sends the sites a pace apart by a timer, counted
// from its start and never less than a pace after the request before, each into a
// page of the host with a probe on it; it writes every final verdict to the
// results store as it is decided and reports it. The window's batch and the
// headless check both search through it.
class SearchRun : public QObject
{
    Q_OBJECT

public:
    SearchRun(QString term, QList<RunSite> sites, const RunServices &services, QObject *parent = nullptr);

    // False for a batch of a cycle with more to come: its run of the results
    // history stays open for them. True by default.
    void setEndsRun(bool endsRun) { m_endsRun = endsRun; }
    // Asked after each site is sent; true stops the run there.
    void setCancelCheck(std::function<bool()> check) { m_cancelCheck = std::move(check); }

    // Sends the first site at once and the others from the event loop. dispatched
    // and finished come from the event loop too, never from within start.
    void start();

    const QString &term() const { return m_term; }
    // The run of the results history its verdicts go into; 0 when none could be begun.
    qint64 runId() const { return m_runId; }
    qsizetype siteCount() const { return m_sites.size(); }
    bool wasCancelled() const { return m_cancelled; }
    // Some verdict could not be stored.
    bool storeFailed() const { return m_storeFailed; }

Q_SIGNALS:
    // The site is about to be sent.
    void sending(const bw::search::RunSite &site);
    // The site was sent, or skipped for want of a request.
    void siteSent(const bw::search::RunSite &site);
    // A site's verdict while its page loads and is looked at.
    void verdictChanged(qint64 searchId, QWebEnginePage *page, const bw::search::PageVerdict &verdict);
    // A site's final verdict, after it was stored.
    void verdictDecided(const bw::search::RunSite &site, const bw::search::PageVerdict &verdict);
    // A verdict could not be stored, with the reason; once per run.
    void storeFailure(const QString &why);
    // Every site was sent, or the run was cancelled.
    void dispatched();
    // Every page sent has its verdict or went away.
    void finished();

private:
    struct Watched
    {
        RunSite site;
        bool probing = false;
    };

    void sendNext();
    void scheduleNext();
    void onRequestStarting(QWebEnginePage *page);
    void onPageGone(QObject *page);
    void decide(const RunSite &site, QWebEnginePage *page, const PageVerdict &verdict);
    void store(const RunSite &site, const PageVerdict &verdict);
    void endDispatch();
    void finishWhenDone();

    QString m_term;
    QList<RunSite> m_sites;
    RunServices m_services;
    qint64 m_runId = 0;
    bool m_endsRun = true;
    std::function<bool()> m_cancelCheck;
    QElapsedTimer m_clock;
    QTimer m_paceTimer;
    qsizetype m_next = 0;
    qint64 m_lastRequestMs = 0;
    // The page whose request the next site waits for.
    QWebEnginePage *m_awaitingRequest = nullptr;
    QHash<QWebEnginePage *, Watched> m_pages;
    bool m_dispatched = false;
    bool m_cancelled = false;
    bool m_storeFailed = false;
    bool m_finished = false;
};

} // namespace bw::search
