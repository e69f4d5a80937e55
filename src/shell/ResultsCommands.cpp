/*
 * Turns the store's last run into the output the user asked for: an HTML report loaded into a
 * newly added tab, or a CSV file written to a path chosen in a save dialog. Both commands first
 * ask the store for its last run and show noResultsMessage when there is none.
 */
#include "shell/ResultsCommands.h"

#include "browser/BrowserPage.h"
#include "browser/BrowserTab.h"
#include "browser/TabbedBrowser.h"
#include "common/CDialog.h"
#include "common/OutputFile.h"
#include "common/ProgramInfo.h"
#include "common/Prompt.h"
#include "results/ResultsExport.h"
#include "results/ResultsReport.h"
#include "results/ResultsStore.h"
#include "search/SiteListControl.h"
#include "shell/MainMenus.h"

#include <QAction>
#include <QDir>
#include <QUrl>

namespace bw::shell {

// Parented to the window, so it is destroyed with it; both menu actions are wired here, so
// constructing it is all the setup the commands need.
ResultsCommands::ResultsCommands(QWidget &window, const MainMenus &menus, browser::TabbedBrowser &browser,
                                 results::ResultsStore &store)
    : QObject(&window)
    , m_window(window)
    , m_browser(browser)
    , m_store(store)
{
    connect(menus.mnuResultsReport, &QAction::triggered, this, &ResultsCommands::mnuResultsReport_Click);
    connect(menus.mnuExportResults, &QAction::triggered, this, &ResultsCommands::mnuExportResults_Click);
}

void ResultsCommands::mnuResultsReport_Click()
{
    const std::optional<results::RunRecord> run = m_store.lastRun();
    if (!run) {
        showMessage(noResultsMessage, program::productName);
        return;
    }
    const QString html = results::resultsReportHtml(*run, m_store.history(*run));
    const qint32 position = m_browser.Add_Remove_Tab(browser::TabAction::Add, browser::NewTabKind::BlankPage);
    browser::BrowserTab *tab = m_browser.tab(position);
    // A position with no tab behind it ends the command without a message.
    if (!tab)
        return;
    // A local base address: the report's links lead out, nothing else loads from it.
    tab->page()->setHtml(html, QUrl(QStringLiteral("about:blank")));
    // Asked for, so shown, whatever the option for new tabs says.
    search::selectLastTab(m_browser);
}

void ResultsCommands::mnuExportResults_Click()
{
    const std::optional<results::RunRecord> run = m_store.lastRun();
    if (!run) {
        showMessage(noResultsMessage, program::productName);
        return;
    }
    CDialog dialog;
    dialog.setHWnd(&m_window);
    dialog.setModeOpen(false);
    dialog.setTitle(QStringLiteral("Export results"));
    dialog.setFileName(QStringLiteral("results.csv"));
    dialog.setFilter(QStringLiteral("CSV files|*.csv|All Files|*.*"));
    dialog.setDefaultExtension(QStringLiteral("csv"));
    dialog.setStartDir(QDir::homePath());
    const QString path = dialog.Action();
    // An empty path ends the command with nothing written and no message.
    if (path.isEmpty())
        return;
    // writeOutput gives the reason for a failure and an empty string on success; the message shows
    // the path with the platform's native separators.
    if (const QString why = writeOutput(path, results::resultsCsv(*run)); !why.isEmpty())
        showMessage(QStringLiteral("The results could not be written to %1: %2.").arg(QDir::toNativeSeparators(path), why),
                    program::productName);
}

} // namespace bw::shell
