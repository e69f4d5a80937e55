/*
 * Keeps a zoom factor per host for the pages of a TabbedBrowser. The zoom commands change the
 * front page's factor, store it in m_memory, and apply the stored factors to every open tab. Each
 * tab's later address changes pick up the factor stored for its new host.
 */
#include "browser/PageZoom.h"

#include "browser/BrowserPage.h"
#include "browser/BrowserTab.h"
#include "browser/TabbedBrowser.h"

#include <QTabBar>
#include <QWebEngineView>

namespace bw::browser {

PageZoom::PageZoom(TabbedBrowser &browser, QObject *parent)
    : QObject(parent)
    , m_browser(browser)
{
    // Tabs already open are walked by position, 1 through count; tabs opened later arrive through
    // tabOpened.
    for (qint32 position = 1; position <= m_browser.TabStrip1()->count(); ++position)
        follow(m_browser.tab(position));
    connect(&m_browser, &TabbedBrowser::tabOpened, this, &PageZoom::follow);
}

void PageZoom::follow(BrowserTab *tab)
{
    QWebEnginePage *page = tab->page();
    connect(page, &QWebEnginePage::urlChanged, this,
            [this, page](const QUrl &url) { page->setZoomFactor(m_memory.factorFor(url)); });
}

void PageZoom::zoomIn()
{
    zoomFront(nextZoomStep);
}

void PageZoom::zoomOut()
{
    zoomFront(previousZoomStep);
}

void PageZoom::resetZoom()
{
    setFrontZoom(1.0);
}

void PageZoom::zoomFront(double (*step)(double))
{
    if (const QWebEngineView *front = m_browser.frontBrowser())
        setFrontZoom(step(front->zoomFactor()));
}

void PageZoom::setFrontZoom(double factor)
{
    const QWebEngineView *front = m_browser.frontBrowser();
    if (!front)
        return;
    // The factor is stored before the loop, so the front page gets it back through factorFor like
    // every other page.
    m_memory.remember(front->url(), factor);
    // Every open page of that site follows at once; the others keep their own.
    for (qint32 position = 1; position <= m_browser.TabStrip1()->count(); ++position) {
        QWebEnginePage *page = m_browser.tab(position)->page();
        page->setZoomFactor(m_memory.factorFor(page->url()));
    }
}

} // namespace bw::browser
