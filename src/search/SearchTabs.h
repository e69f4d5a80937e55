#pragma once

#include "search/PageHost.h"

#include <QHash>
#include <QPointer>

namespace bw::browser {
class BrowserTab;
class TabbedBrowser;
}

namespace bw::search {

// The window's search tabs as the pages of its search runs: one new tab per site,
// opened through Browse_To_URL, which knows its site by SearchID and name.
class SearchTabs : public PageHost
{
    Q_OBJECT

public:
    explicit SearchTabs(browser::TabbedBrowser &tabs, QObject *parent = nullptr);

    QWebEnginePage *openSearchPage(const RunSite &site, const QString &term) override;
    void pageJudged(QWebEnginePage *page) override;
    std::chrono::milliseconds requestDelay() const override;

    browser::TabbedBrowser &browser() const { return m_tabs; }
    // The open tab that shows the page; nullptr once it is closed.
    browser::BrowserTab *tabOf(const QWebEnginePage *page) const;

private:
    browser::TabbedBrowser &m_tabs;
    QHash<const QWebEnginePage *, QPointer<browser::BrowserTab>> m_tabOfPage;
};

} // namespace bw::search
