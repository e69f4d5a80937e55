#pragma once

namespace bw::settings {

// The user's four options, held by the main window for the whole run and handed
// to the parts that follow them.
struct UserOptions
{
    // True: stay on the current tab when a page opens a new one.
    bool NewWindow = true;
    // True: after closing a tab go to the right-hand tab, else to the left.
    bool WhenClosingTab = false;
    // True: offer "Search All Selected Sites" also for more than 15 sites.
    bool AllowAllSearch = false;
    // True: bring the last tab to the front once a search has finished.
    bool GoToLastPage = false;

    bool operator==(const UserOptions &) const = default;
};

} // namespace bw::settings
