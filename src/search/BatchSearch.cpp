/*
 * Starts a search from the Search button: it checks the term, the site list and the batch choice,
 * then shows the wait dialog, which calls Search_The_Sites. That takes either every checked site
 * or the cycle's next batch, hands the sites to SiteSearch and keeps the returned run in
 * m_sending. When the run signals that it has sent every site, batchSent clears the started flag
 * and the batch state. m_flags.bSearchStarted is set elsewhere; here it only blocks a second start
 * and is cleared once the run stops sending.
 */
#include "search/BatchSearch.h"

#include "browser/TabbedBrowser.h"
#include "common/AppError.h"
#include "common/ErrorLog.h"
#include "common/MemoryStatus.h"
#include "common/ProgramInfo.h"
#include "common/Prompt.h"
#include "common/SlotGuard.h"
#include "search/SearchParamList.h"
#include "search/SearchTerm.h"
#include "search/SiteListControl.h"
#include "search/SiteSearch.h"
#include "search/frmWaitSearch.h"
#include "settings/SettingsTable.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace bw::search {

namespace {

constexpr int availablePhysicalMemory = 1;

qint64 machineAvailableMemory()
{
    return GetMemoryStatus(availablePhysicalMemory).toLongLong();
}

} // namespace

BatchSearch::BatchSearch(const SearchControls &controls, const settings::UserOptions &options, SearchFlags &flags,
                         SiteListControl &siteList, SiteSearch &siteSearch)
    : m_controls(controls)
    , m_options(options)
    , m_flags(flags)
    , m_siteList(siteList)
    , m_siteSearch(siteSearch)
    , m_availableMemory(machineAvailableMemory)
{
}

void BatchSearch::setMemoryProbe(MemoryProbe probe)
{
    // An empty probe brings back the machine's own probe, so m_availableMemory is never empty when
    // called.
    m_availableMemory = probe ? std::move(probe) : MemoryProbe(machineAvailableMemory);
}

void BatchSearch::cmdSearch_Click()
{
    // Enter in other controls (the site list among them) does not search.
    const QWidget *focus = m_controls.window->focusWidget();
    // Enter in any other control reaches this slot too, and it is ignored.
    if (focus != m_controls.cmdSearch && focus != m_controls.txtSearch)
        return;
    const SearchTerm term(m_controls.txtSearch->text());
    // An empty term, or an empty site list, both show the message about entering a title.
    if (term.isEmpty() || m_controls.lstvSearch->topLevelItemCount() == 0) {
        showMessage(enterTitleMessage, program::productName);
        return;
    }
    if (m_controls.cmbSearchParam->currentIndex() < 0) {
        showMessage(selectSiteMessage, program::productName);
        return;
    }
    // A batch is still being sent, so a second one is not started.
    if (m_flags.bSearchStarted)
        return;
    auto *wait = new frmWaitSearch(
        m_flags, [this, term](frmWaitSearch &dialog) { Search_The_Sites(dialog, term); }, m_controls.window);
    wait->setAttribute(Qt::WA_DeleteOnClose);
    // While the run is still sending, the flag stays set, and batchSent clears it later.
    QObject::connect(wait, &QDialog::finished, wait, [this] {
        // Cancel closes the dialog at once; the batch ends when its run stops sending.
        if (!m_sending)
            m_flags.bSearchStarted = false;
    });
    // Modal to the whole program, without an event loop of its own: the batch goes
    // on from the application's loop, on the run's signals.
    wait->show();
}

void BatchSearch::Search_The_Sites(frmWaitSearch &wait, const SearchTerm &term)
{
    try {
        QList<qint64> sites;
        bool more = false;
        // The "all" choice takes every checked site at once, outside the cycle, so more stays
        // false and this search ends the run.
        if (m_controls.cmbSearchParam->currentData().toInt() == searchAllEntry) {
            sites = allCheckedSites();
            // The memory prompt only comes up when needsMemoryWarning judges the site count too
            // large for the free memory. Any answer but Yes closes the dialog and sends nothing.
            if (needsMemoryWarning(int(sites.size()), m_availableMemory())
                && Prompt::current().ask(memoryWarningMessage, memoryWarningCaption, Prompt::Buttons::YesNoDefaultNo,
                                         Prompt::Icon::Critical)
                       != Prompt::Answer::Yes) {
                wait.unload();
                return;
            }
        } else {
            const SearchCycle::Batch batch = Next_Set_Search();
            sites = batch.searchIds;
            more = batch.more;
        }

        // No site was checked, or the cycle had none left to give.
        if (sites.isEmpty()) {
            wait.unload();
            showMessage(selectSiteMessage, program::productName);
            return;
        }

        wait.pbSites()->setMaximum(int(sites.size()));
        wait.pbSites()->setValue(0);
        wait.lblCurrentDomain()->clear();
        // While a batch is sent, the pages of its tabs answer their own dialogs: one
        // that waits for the user would hold up every site after it.
        m_controls.tabs->setBatchRunning(true);
        SearchRun *run = m_siteSearch.Actual_Search(term, sites, &wait);
        // Only the last batch of a cycle ends the run; the batches before it leave their verdicts
        // open to the next batch.
        run->setEndsRun(!more);
        // m_sending is a QPointer, so it becomes null by itself if the run is destroyed.
        m_sending = run;
        // With the run as context, this connection goes when the run is deleted. reportingErrors
        // handles errors thrown from batchSent.
        QObject::connect(run, &SearchRun::dispatched, run, [this, more] {
            reportingErrors(QStringLiteral("Search_The_Sites"), [this, more] { batchSent(more); })();
        });
    } catch (const AppError &error) {
        ShowAndLogError(error, QStringLiteral("Search_The_Sites"), QStringLiteral("Search_The_Sites "));
    }
}

void BatchSearch::batchSent(bool more)
{
    m_sending = nullptr;
    m_flags.bSearchStarted = false;
    m_controls.tabs->setBatchRunning(false);
    // With GoToLastPage set, the last tab is selected once every site is sent.
    if (m_options.GoToLastPage)
        selectLastTab(*m_controls.tabs);
    // After the final batch, or a search of all sites, the cycle-ended handler is run and the user
    // is told.
    if (!more) {
        if (m_cycleEnded)
            m_cycleEnded();
        showMessage(allSearchedMessage, program::productName);
    }
}

void BatchSearch::endCycle()
{
    // The cycle is reset first, so the handler already sees no cycle running.
    m_cycle.reset();
    if (m_cycleEnded)
        m_cycleEnded();
}

SearchCycle::Batch BatchSearch::Next_Set_Search()
{
    return m_cycle.Next_Set_Search(m_siteList.rows(), m_controls.cmbSearchParam->currentData().toInt());
}

void BatchSearch::BuildSearchParamList(int lngCount)
{
    QComboBox *list = m_controls.cmbSearchParam;
    // When the list is refilled for zero sites, the first entry is picked again instead of the old
    // position.
    const int remembered = lngCount > 0 ? list->currentIndex() : 0;
    list->clear();
    const QList<SearchParamEntry> entries = searchParamEntries(lngCount, m_options.AllowAllSearch);
    for (const SearchParamEntry &entry : entries)
        list->addItem(entry.text, entry.batchSize);
    list->setCurrentIndex(restoredSearchParam(remembered, int(entries.size())));
}

void BatchSearch::Select_Last_SearchParam()
{
    bool isNumber = false;
    const int position = settings::storedText(settings::setting::SearchParam).trimmed().toInt(&isNumber);
    // Position -1 is accepted; on a QComboBox it clears the selection.
    if (isNumber && position >= -1 && position < m_controls.cmbSearchParam->count())
        m_controls.cmbSearchParam->setCurrentIndex(position);
}

QList<qint64> BatchSearch::allCheckedSites() const
{
    QList<qint64> sites;
    // Sites are sent in the order of the list's rows.
    for (const SiteRow &row : m_siteList.rows()) {
        if (row.checked)
            sites << row.searchId;
    }
    return sites;
}

} // namespace bw::search
