/*
 * Keeps the followed tabs and the time each was last in front, and applies the states that
 * wantedLifecycleStates picks from each tab's facts. An update runs on every 15-second tick, and
 * soon after any change through a zero-interval single-shot timer. Restarting that timer before it
 * fires means several changes in one pass of the event loop lead to a single update.
 */
#include "browser/TabLifecycle.h"

#include "browser/BrowserPage.h"
#include "browser/BrowserTab.h"

namespace bw::browser {

namespace {

using LifecycleState = QWebEnginePage::LifecycleState;

constexpr std::chrono::seconds tickInterval {15};

// The rules' states are the engine's, in the same order.
static_assert(int(TabLifecycleState::Active) == int(LifecycleState::Active)
              && int(TabLifecycleState::Frozen) == int(LifecycleState::Frozen)
              && int(TabLifecycleState::Discarded) == int(LifecycleState::Discarded));

// The casts hold only because of the matching order asserted above.
TabLifecycleState fromEngine(LifecycleState state)
{
    return static_cast<TabLifecycleState>(state);
}

LifecycleState toEngine(TabLifecycleState state)
{
    return static_cast<LifecycleState>(state);
}

} // namespace

TabLifecycle::TabLifecycle(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_tick.setInterval(tickInterval);
    connect(&m_tick, &QTimer::timeout, this, &TabLifecycle::update);
    m_tick.start();
    m_soon.setSingleShot(true);
    m_soon.setInterval(0);
    connect(&m_soon, &QTimer::timeout, this, &TabLifecycle::update);
}

void TabLifecycle::setPolicy(const TabLifecyclePolicy &policy)
{
    m_policy = policy;
    updateSoon();
}

std::chrono::milliseconds TabLifecycle::now() const
{
    return std::chrono::milliseconds(m_clock.elapsed());
}

void TabLifecycle::follow(BrowserTab *tab)
{
    m_tabs.append(tab);
    m_lastVisit.insert(tab, now());
    // A new engine recommendation or a verdict arriving can change the wanted state, so either one
    // brings the next update forward.
    connect(tab->page(), &QWebEnginePage::recommendedStateChanged, this, &TabLifecycle::updateSoon);
    connect(tab, &BrowserTab::awaitingVerdictChanged, this, &TabLifecycle::updateSoon);
    updateSoon();
}

void TabLifecycle::forget(BrowserTab *tab)
{
    m_tabs.removeAll(tab);
    m_lastVisit.remove(tab);
    if (m_front == tab)
        m_front = nullptr;
    // Cuts both connections made in follow, so a forgotten tab no longer schedules updates.
    disconnect(tab->page(), nullptr, this, nullptr);
    disconnect(tab, nullptr, this, nullptr);
    updateSoon();
}

void TabLifecycle::bringToFront(BrowserTab *tab)
{
    // The tab leaving the front gets its visit time now, so its idle time counts from the moment
    // it was left.
    if (m_front)
        m_lastVisit.insert(m_front, now());
    m_front = tab;
    m_lastVisit.insert(tab, now());
    wake(tab);
    updateSoon();
}

void TabLifecycle::wake(BrowserTab *tab)
{
    tab->page()->setLifecycleState(LifecycleState::Active);
}

void TabLifecycle::updateSoon()
{
    m_soon.start();
}

void TabLifecycle::update()
{
    // Tabs that have been deleted are null QPointers and are dropped first.
    m_tabs.removeAll(nullptr);
    // Changing a page's state runs the engine's handlers: work on a copy.
    const QList<QPointer<BrowserTab>> tabs = m_tabs;
    QList<TabLifecycleFacts> facts;
    facts.reserve(tabs.size());
    for (const BrowserTab *tab : tabs) {
        TabLifecycleFacts fact;
        fact.front = tab == m_front;
        fact.awaitingVerdict = tab->awaitingVerdict();
        fact.sentPost = tab->page()->hasSentPost();
        fact.engineAllows = fromEngine(tab->page()->recommendedState());
        fact.sinceVisit = now() - m_lastVisit.value(tab);
        facts.append(fact);
    }
    const QList<TabLifecycleState> wanted = wantedLifecycleStates(facts, m_policy);
    for (qsizetype index = 0; index < tabs.size(); ++index) {
        // A tab deleted by an earlier page's state change is skipped; facts and wanted follow the
        // copy's order, so index still pairs each tab with its state.
        if (!tabs[index])
            continue;
        QWebEnginePage *page = tabs[index]->page();
        // A discarded page can only become active again.
        if (page->lifecycleState() == LifecycleState::Discarded && wanted[index] != TabLifecycleState::Active)
            continue;
        page->setLifecycleState(toEngine(wanted[index]));
    }
}

} // namespace bw::browser
