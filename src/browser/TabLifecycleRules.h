#pragma once

#include <QList>

#include <chrono>

namespace bw::browser {

// What a tab's page holds on to, from most to least: an active page runs, a frozen
// one keeps its renderer but runs nothing, a discarded one has given its renderer
// up and loads its address again when it comes back.
enum class TabLifecycleState {
    Active,
    Frozen,
    Discarded,
};

// What decides how far a tab may go.
struct TabLifecycleFacts
{
    // In front, or about to be navigated.
    bool front = false;
    // A search tab whose verdict is not in yet: the verdict is read from the live page.
    bool awaitingVerdict = false;
    // The page has sent a form by POST: loading it again would send the form again.
    bool sentPost = false;
    // The furthest the engine allows now (its recommended state). It keeps loading and
    // audible pages, pages a pop-up shares, and crashed ones active, keeps pages with
    // typed form input and PDFs from being discarded, and discards only a frozen page.
    TabLifecycleState engineAllows = TabLifecycleState::Active;
    // Since the tab was last in front, or since it opened when it never was.
    std::chrono::milliseconds sinceVisit {0};
};

// When tabs in the back are frozen and discarded. The defaults keep the tabs a user
// has just looked at as they were, and let a long list of search tabs give up the
// renderers of the pages looked at longest ago.
struct TabLifecyclePolicy
{
    std::chrono::milliseconds freezeAfter = std::chrono::minutes(1);
    std::chrono::milliseconds discardAfter = std::chrono::minutes(30);
    // Tabs in the back beyond this many more recently visited ones are discarded.
    int liveBackgroundTabs = 15;
};

// The state each tab should be in, in the order given. The front tab and a tab
// awaiting its verdict stay active; a tab that sent a POST is frozen at most, never
// discarded; no tab goes further than the engine allows.
QList<TabLifecycleState> wantedLifecycleStates(const QList<TabLifecycleFacts> &tabs,
                                               const TabLifecyclePolicy &policy = {});

} // namespace bw::browser
