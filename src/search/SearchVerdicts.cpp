#include "search/SearchVerdicts.h"

#include "browser/BrowserPage.h"
#include "browser/BrowserTab.h"
#include "browser/TabbedBrowser.h"
#include "catalogue/SiteList.h"
#include "search/RunSummary.h"
#include "search/VerdictIcon.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace bw::search {

SearchVerdicts::SearchVerdicts(const Controls &controls, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_hints(SiteHintsTable::load())
{
    connect(m_controls.tabs, &browser::TabbedBrowser::searchTabOpened, this, &SearchVerdicts::searchTabOpened);
}

void SearchVerdicts::searchTabOpened(browser::BrowserTab *tab, const QUrl &address)
{
    // The site is taken now: the list may be sorted or refilled before the verdict comes.
    const QTreeWidgetItem *item = m_controls.lstvSearch->topLevelItem(tab->record()->SiteIndexID() - 1);
    const std::optional<qint64> searchId =
        item ? catalogue::siteIdFromKey(item->data(0, catalogue::siteKeyRole).toString()) : std::nullopt;
    if (!searchId)
        return;

    const QString term = m_controls.txtSearch->text().trimmed();
    startRun(term);
    const Site site {*searchId, item->text(0), m_runId};

    // The tab owns its probe: closing the tab ends the probe without a verdict.
    auto *probe = new PageProbe(tab->page(), term, m_hints.forAddress(address), m_timings, tab);
    tab->setAwaitingVerdict(true);
    const QPointer<browser::BrowserTab> guardedTab(tab);
    connect(probe, &PageProbe::verdictChanged, this,
            [this, site, guardedTab](const PageVerdict &verdict) { show(site, guardedTab, verdict); });
    connect(probe, &PageProbe::finished, this, [this, site, guardedTab](const PageVerdict &verdict) {
        show(site, guardedTab, verdict);
        if (guardedTab)
            guardedTab->setAwaitingVerdict(false);
        if (site.runId == m_runId)
            m_store.record({site.searchId, site.name, verdict});
    });
    show(site, guardedTab, PageVerdict {});
}

void SearchVerdicts::startRun(const QString &term)
{
    if (m_cycleEnded) {
        m_store.endRun();
        m_cycleEnded = false;
    }
    const qint64 runId = m_store.runFor(term);
    // Without a writable history the run still changes with the term on screen.
    if (runId == m_runId && (runId != 0 || term == m_runTerm))
        return;
    m_runId = runId;
    m_runTerm = term;
    m_runVerdicts.clear();
    for (int row = 0; row < m_controls.lstvSearch->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = m_controls.lstvSearch->topLevelItem(row);
        item->setText(verdictColumn, QString());
        item->setIcon(verdictColumn, QIcon());
    }
}

void SearchVerdicts::show(const Site &site, const QPointer<browser::BrowserTab> &tab, const PageVerdict &verdict)
{
    if (tab)
        m_controls.tabs->setTabIcon(tab, verdictIcon(verdict.verdict));
    // A tab of an earlier run keeps its icon but no longer speaks for the list.
    if (site.runId != m_runId)
        return;
    m_runVerdicts.insert(site.searchId, verdict.verdict);
    showInList(site.searchId, verdict.verdict);
    m_controls.summaryPanel->setText(runSummaryText(m_runVerdicts.values()));
}

void SearchVerdicts::showInList(qint64 searchId, Verdict verdict)
{
    QTreeWidgetItem *item = catalogue::findSiteItem(m_controls.lstvSearch, catalogue::siteKey(searchId));
    if (!item)
        return;
    item->setText(verdictColumn, verdictWord(verdict));
    item->setIcon(verdictColumn, verdictIcon(verdict));
}

} // namespace bw::search
