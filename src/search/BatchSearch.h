#pragma once

#include "search/SearchControls.h"
#include "search/SearchCycle.h"
#include "settings/UserOptions.h"

#include <QPointer>
#include <QString>

#include <functional>

namespace bw::search {

class SearchRun;
class SearchTerm;
class SiteListControl;
class SiteSearch;
class frmWaitSearch;

inline const QString enterTitleMessage =
    QStringLiteral("In order to start searching, you must enter the title of the product to be searched for.");
inline const QString selectSiteMessage =
    QStringLiteral("In order to start searching you must select at least one software site.");
inline const QString allSearchedMessage = QStringLiteral("All selected sites have now been searched.");
inline const QString memoryWarningMessage = QStringLiteral(
    "You have chosen to search using a large number of sites. At the present time, the amount of available memory "
    "on your system appears to be low. Searching all selected sites may have a serious impact on your system. Do you "
    "still wish to proceed?");
inline const QString memoryWarningCaption = QStringLiteral("Memory warning...");

// The Search button and the batch-size list: a search runs over the checked sites
// either all at once or in batches, each press of Search taking the next batch of
// the running cycle, under the modal wait dialog. The dialog is shown, not run:
// the batch goes on from the application's event loop, and the dialog closes when
// the batch is sent or cancelled.
class BatchSearch
{
public:
    BatchSearch(const SearchControls &controls, const settings::UserOptions &options, SearchFlags &flags,
                SiteListControl &siteList, SiteSearch &siteSearch);

    void cmdSearch_Click();
    // Run by the wait dialog when it comes up, with the term read when Search was pressed.
    void Search_The_Sites(frmWaitSearch &wait, const SearchTerm &term);

    // The next batch of the cycle for the selected batch size.
    SearchCycle::Batch Next_Set_Search();
    bool IsSiteSearched(const QString &key) const { return m_cycle.IsSiteSearched(key); }
    // Batches of a cycle are under way, with more to come.
    bool cycleRunning() const { return m_cycle.isRunning(); }
    // UnSelect All: the next search starts a new cycle.
    void endCycle();
    // Called whenever a cycle of batches ends.
    void setCycleEndedHandler(std::function<void()> handler) { m_cycleEnded = std::move(handler); }

    // Refills cmbSearchParam for that many checked sites and restores a selection.
    void BuildSearchParamList(int lngCount);
    // Selects the batch choice saved as "SearchParam"; a position the list does
    // not have leaves the selection alone.
    void Select_Last_SearchParam();

    // Available physical memory in bytes; the machine's own unless replaced.
    using MemoryProbe = std::function<qint64()>;
    void setMemoryProbe(MemoryProbe probe);

private:
    QList<qint64> allCheckedSites() const;
    // Every site of the batch is sent: what Search_The_Sites does after them.
    void batchSent(bool more);

    SearchControls m_controls;
    const settings::UserOptions &m_options;
    SearchFlags &m_flags;
    SiteListControl &m_siteList;
    SiteSearch &m_siteSearch;
    SearchCycle m_cycle;
    MemoryProbe m_availableMemory;
    std::function<void()> m_cycleEnded;
    // The run of the batch while it sends its sites.
    QPointer<SearchRun> m_sending;
};

} // namespace bw::search
