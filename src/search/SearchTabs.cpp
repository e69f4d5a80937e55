/*
 * Opens one new search tab per site for a search run, and maps each page to its tab so that
 * request starts and verdict ends are passed on only for pages opened here. A page's entry goes
 * when the page is destroyed, and the QPointer reads null once its tab closes.
 */
#include "search/SearchTabs.h"

#include "browser/BrowserPage.h"
#include "browser/BrowserTab.h"
#include "browser/TabbedBrowser.h"
#include "common/AppError.h"
#include "common/ErrorLog.h"
#include "search/SearchTerm.h"

namespace bw::search {

SearchTabs::SearchTabs(browser::TabbedBrowser &tabs, QObject *parent)
    : PageHost(parent)
    , m_tabs(tabs)
{
    // Tabs not opened here, such as another host's or the user's own, are ignored.
    connect(&m_tabs, &browser::TabbedBrowser::searchRequestStarting, this, [this](browser::BrowserTab *tab) {
        if (m_tabOfPage.contains(tab->page()))
            Q_EMIT requestStarting(tab->page());
    });
}

QWebEnginePage *SearchTabs::openSearchPage(const RunSite &site, const QString &term)
{
    browser::BrowserTab *tab = nullptr;
    try {
        tab = m_tabs.Browse_To_URL(site.request->address, browser::TabTarget::NewSearch, false, site.name,
                                   site.request->postData, searchRequestHeaders);
    } catch (const AppError &error) {
        // A failed opening is shown and logged, and the site gets no page. The run then judges the
        // site only when its address is not a web address.
        ShowAndLogError(error, QStringLiteral("Actual_Search"), QStringLiteral("Actual_Search "));
    }
    if (!tab)
        return nullptr;
    tab->setSearchSite(site.searchId, site.name);
    // The find bar of a search tab starts from the title.
    tab->setSearchedTitle(term);
    // Its verdict is read from the live page: until then the tab is neither frozen nor discarded.
    tab->setAwaitingVerdict(true);
    QWebEnginePage *page = tab->page();
    m_tabOfPage.insert(page, tab);
    connect(page, &QObject::destroyed, this, [this, page] { m_tabOfPage.remove(page); });
    return page;
}

void SearchTabs::pageJudged(QWebEnginePage *page)
{
    if (browser::BrowserTab *tab = tabOf(page))
        tab->setAwaitingVerdict(false);
}

std::chrono::milliseconds SearchTabs::requestDelay() const
{
    return std::chrono::milliseconds(browser::searchTabSettleMs);
}

browser::BrowserTab *SearchTabs::tabOf(const QWebEnginePage *page) const
{
    return m_tabOfPage.value(page);
}

} // namespace bw::search
