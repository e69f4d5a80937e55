/*
 * Shows what search runs report in three places: the tab's icon, the site list's verdict column
 * and the summary label. One run at a time is the shown one, identified by its run id and, when
 * that id is 0, by its term. watch connects to a run's signals. A run's sending signal makes it
 * the shown run, unless it already is, and clears the collected verdicts and the column. Verdicts
 * from other runs still set their tab's icon but leave the list and the summary alone.
 */
#include "search/SearchVerdicts.h"

#include "browser/TabbedBrowser.h"
#include "catalogue/SiteList.h"
#include "common/OutsideText.h"
#include "results/RunSummary.h"
#include "search/SearchRun.h"
#include "search/SearchTabs.h"
#include "verdicts/TermMatch.h"
#include "verdicts/VerdictIcon.h"

#include <QLabel>
#include <QTreeWidget>

namespace bw::search {

SearchVerdicts::SearchVerdicts(const Controls &controls, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
{
}

void SearchVerdicts::watch(SearchRun &run)
{
    // Each connection has the run as its sender, so it is dropped when the run is destroyed, and
    // the captured reference is only used while the run lives.
    connect(&run, &SearchRun::verdictChanged, this,
            [this, &run](qint64 searchId, QWebEnginePage *page, const verdicts::PageVerdict &verdict) {
                show(run, searchId, page, verdict);
            });
    connect(&run, &SearchRun::storeFailure, this, [this, &run] {
        if (!isShown(run))
            return;
        m_storeFailed = true;
        showSummary();
    });
    // The first verdict of a new run comes after start, which begins the run.
    connect(&run, &SearchRun::sending, this, [this, &run] {
        // A run that is already shown keeps its collected verdicts. Any other run becomes the
        // shown one, and the verdict column and summary are emptied before its first verdict
        // arrives.
        if (isShown(run))
            return;
        m_shownRunId = run.runId();
        m_shownTerm = run.term();
        m_storeFailed = run.storeFailed();
        m_runVerdicts.clear();
        for (int row = 0; row < m_controls.lstvSearch->topLevelItemCount(); ++row) {
            QTreeWidgetItem *item = m_controls.lstvSearch->topLevelItem(row);
            item->setText(verdictColumn, QString());
            item->setIcon(verdictColumn, QIcon());
            item->setToolTip(verdictColumn, QString());
        }
        showSummary();
    });
}

bool SearchVerdicts::isShown(const SearchRun &run) const
{
    // Without a writable history the run still changes with the term.
    return run.runId() == m_shownRunId
        && (run.runId() != 0 || verdicts::normaliseText(run.term()) == verdicts::normaliseText(m_shownTerm));
}

void SearchVerdicts::show(const SearchRun &run, qint64 searchId, QWebEnginePage *page, const verdicts::PageVerdict &verdict)
{
    if (browser::BrowserTab *tab = m_controls.tabs->tabOf(page))
        m_controls.tabs->browser().showVerdict(tab, verdicts::verdictIcon(verdict.verdict), results::verdictNote(verdict));
    // A tab of an earlier run keeps its icon but no longer speaks for the list.
    if (!isShown(run))
        return;
    // A later verdict for the same SearchID replaces the earlier one, so the summary counts each
    // site once.
    m_runVerdicts.insert(searchId, verdict.verdict);
    showInList(searchId, verdict);
    showSummary();
}

void SearchVerdicts::showInList(qint64 searchId, const verdicts::PageVerdict &verdict)
{
    QTreeWidgetItem *item = catalogue::findSiteItem(m_controls.lstvSearch, catalogue::siteKey(searchId));
    // A site that is no longer in the list is skipped here, but its verdict still counts in the
    // summary.
    if (!item)
        return;
    item->setText(verdictColumn, results::verdictWord(verdict.verdict));
    item->setIcon(verdictColumn, verdicts::verdictIcon(verdict.verdict));
    item->setToolTip(verdictColumn, toolTipText(results::verdictNote(verdict)));
}

void SearchVerdicts::showSummary()
{
    QString summary = results::runSummaryText(m_runVerdicts.values());
    // The notice follows a blank after the summary, or stands alone when there are no verdicts
    // yet.
    if (m_storeFailed)
        summary += (summary.isEmpty() ? QString() : QStringLiteral(" ")) + results::verdictsNotStoredNotice;
    m_controls.summaryPanel->setText(summary);
}

} // namespace bw::search
