#include "browser/TabLifecycleRules.h"

#include <algorithm>

namespace bw::browser {

namespace {

// How many other tabs in the back were in front more recently; of two with the same
// time, the later one in the list counts as the more recent.
int newerBackgroundTabs(const QList<TabLifecycleFacts> &tabs, qsizetype index)
{
    int newer = 0;
    for (qsizetype other = 0; other < tabs.size(); ++other) {
        if (other == index || tabs[other].front)
            continue;
        if (tabs[other].sinceVisit < tabs[index].sinceVisit
            || (tabs[other].sinceVisit == tabs[index].sinceVisit && other > index))
            ++newer;
    }
    return newer;
}

TabLifecycleState wantedState(const TabLifecycleFacts &tab, bool beyondLiveTabs, const TabLifecyclePolicy &policy)
{
    if (tab.front || tab.awaitingVerdict)
        return TabLifecycleState::Active;
    TabLifecycleState wanted = TabLifecycleState::Active;
    if (beyondLiveTabs || tab.sinceVisit >= policy.discardAfter)
        wanted = tab.sentPost ? TabLifecycleState::Frozen : TabLifecycleState::Discarded;
    else if (tab.sinceVisit >= policy.freezeAfter)
        wanted = TabLifecycleState::Frozen;
    return std::min(wanted, tab.engineAllows);
}

} // namespace

QList<TabLifecycleState> wantedLifecycleStates(const QList<TabLifecycleFacts> &tabs, const TabLifecyclePolicy &policy)
{
    QList<TabLifecycleState> states;
    states.reserve(tabs.size());
    for (qsizetype index = 0; index < tabs.size(); ++index) {
        const bool beyondLiveTabs = !tabs[index].front && newerBackgroundTabs(tabs, index) >= policy.liveBackgroundTabs;
        states.append(wantedState(tabs[index], beyondLiveTabs, policy));
    }
    return states;
}

} // namespace bw::browser
