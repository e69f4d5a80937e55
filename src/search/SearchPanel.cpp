/*
 * Builds the window's search parts and wires them to its controls. Search and Enter in the search
 * box start a batch, a change in checked sites rebuilds the batch list, and Unselect All ends the
 * cycle. A cycle's end closes its run of the results history, and each site search run is told
 * whether it closes that run itself.
 */
#include "search/SearchPanel.h"

#include "common/SlotGuard.h"
#include "search/SearchVerdicts.h"

#include <QLineEdit>
#include <QPushButton>

namespace bw::search {

// The members are built in declaration order, each from those before it, so the page host must
// exist before the site search that uses it.
SearchPanel::SearchPanel(const SearchControls &controls, settings::UserOptions &options, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_options(options)
    , m_pageHost(new SearchTabs(*controls.tabs, this))
    , m_siteSearch(controls, m_flags, m_searching, *m_pageHost)
    , m_siteList(controls, options, m_siteSearch, m_searching)
    , m_batchSearch(controls, options, m_flags, m_siteList, m_siteSearch)
{
    // Enter on the focused button searches as Enter in the search box does.
    m_controls.cmdSearch->setAutoDefault(true);
    // Both triggers share this one handler, so an error from either is reported under the same
    // name.
    const auto cmdSearch_Click = reportingErrors(QStringLiteral("cmdSearch_Click"), [this] { m_batchSearch.cmdSearch_Click(); });
    connect(m_controls.cmdSearch, &QPushButton::clicked, this, cmdSearch_Click);
    connect(m_controls.txtSearch, &QLineEdit::returnPressed, this, cmdSearch_Click);
    connect(&m_siteList, &SiteListControl::checkedCountChanged, this,
            [this](int count) { m_batchSearch.BuildSearchParamList(count); });
    connect(&m_siteList, &SiteListControl::allSitesUnselected, this, [this] { m_batchSearch.endCycle(); });
    m_batchSearch.setCycleEndedHandler([this] { m_searching.store().endRun(); });
    auto *verdicts = m_controls.verdictsPanel
        ? new SearchVerdicts({m_controls.lstvSearch, m_pageHost, m_controls.verdictsPanel}, this)
        : nullptr;
    m_siteSearch.setRunWatcher([this, verdicts](SearchRun &run) {
        // A site searched on its own between two batches of a cycle leaves the
        // cycle's run open; a batch says for itself.
        run.setEndsRun(!m_batchSearch.cycleRunning());
        if (verdicts)
            verdicts->watch(run);
    });
}

settings::MainWindowSettings SearchPanel::windowSettings()
{
    return {m_controls.window, m_controls.txtSearch, m_controls.cmbSearchParam, &m_siteList, &m_options};
}

void SearchPanel::restoreSearchParam()
{
    m_batchSearch.BuildSearchParamList(m_siteList.lngSitesChecked());
    m_batchSearch.Select_Last_SearchParam();
}

} // namespace bw::search
