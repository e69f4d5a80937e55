#pragma once

#include <QObject>

class QWidget;

namespace bw::browser {
class TabbedBrowser;
}

namespace bw::results {
class ResultsStore;
}

namespace bw::shell {

struct MainMenus;

inline const QString noResultsMessage = QStringLiteral("There are no search results yet.");

// File > "Results report" and "Export results...": the current or last run of the
// results history as an HTML report in a new tab, or as a CSV file.
class ResultsCommands : public QObject
{
public:
    ResultsCommands(QWidget &window, const MainMenus &menus, browser::TabbedBrowser &browser,
                    results::ResultsStore &store);

    void mnuResultsReport_Click();
    void mnuExportResults_Click();

private:
    QWidget &m_window;
    browser::TabbedBrowser &m_browser;
    results::ResultsStore &m_store;
};

} // namespace bw::shell
