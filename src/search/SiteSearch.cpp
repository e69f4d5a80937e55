/*
 * Starts a SearchRun for the given SearchIDs and wires its signals to the optional wait dialog,
 * the shared cancel flag and the watcher. From then on, the run's own signals drive the label, the
 * progress, unloading the dialog and deleting the run.
 */
#include "search/SiteSearch.h"

#include "search/SearchTabs.h"
#include "search/Searching.h"
#include "search/frmWaitSearch.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace bw::search {

namespace {

// Steps the bar only while the new value stays within its maximum: with a maximum of 3 and a value
// of 3, further siteSent signals leave it at 3.
void advanceProgress(frmWaitSearch *wait)
{
    if (!wait)
        return;
    QProgressBar *progress = wait->pbSites();
    if (progress->maximum() >= progress->value() + 1)
        progress->setValue(progress->value() + 1);
}

} // namespace

SiteSearch::SiteSearch(const SearchControls &controls, SearchFlags &flags, Searching &searching, SearchTabs &tabs)
    : m_controls(controls)
    , m_flags(flags)
    , m_searching(searching)
    , m_tabs(tabs)
{
}

SearchRun *SiteSearch::Actual_Search(const SearchTerm &term, const QList<qint64> &searchIds, frmWaitSearch *wait)
{
    if (searchIds.isEmpty())
        return nullptr;
    if (m_controls.clearCtrlDown)
        m_controls.clearCtrlDown();

    SearchRun *run = m_searching.search(term, searchIds, m_tabs, &m_tabs);
    // The QPointer becomes null if the dialog is destroyed while the run still signals, so every
    // lambda checks it before use.
    const QPointer<frmWaitSearch> dialog(wait);
    QObject::connect(run, &SearchRun::sending, run, [dialog](const RunSite &site) {
        if (dialog)
            dialog->lblCurrentDomain()->setText(site.name);
    });
    QObject::connect(run, &SearchRun::siteSent, run, [dialog] { advanceProgress(dialog); });
    // The check consumes the flag, clearing bCancelSearch as it reports true, so one Cancel stops
    // one run.
    run->setCancelCheck([this] {
        if (!m_flags.bCancelSearch)
            return false;
        m_flags.bCancelSearch = false;
        return true;
    });
    QObject::connect(run, &SearchRun::dispatched, run, [this, dialog] {
        if (dialog && dialog->isVisible())
            dialog->unload();
        if (m_controls.clearCtrlDown)
            m_controls.clearCtrlDown();
    });
    QObject::connect(run, &SearchRun::finished, run, &QObject::deleteLater);
    if (m_runWatcher)
        m_runWatcher(*run);
    return run;
}

} // namespace bw::search
