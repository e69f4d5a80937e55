#pragma once

#include "browser/PageZoomRules.h"

#include <QObject>

namespace bw::browser {

class BrowserTab;
class TabbedBrowser;

// Zoom of the front tab's page in Chromium's steps, kept per site for the run: a
// page of a site shows at that site's zoom, in every tab and after every load.
class PageZoom : public QObject
{
public:
    explicit PageZoom(TabbedBrowser &browser, QObject *parent = nullptr);

    void zoomIn();
    void zoomOut();
    void resetZoom();

private:
    void follow(BrowserTab *tab);
    void zoomFront(double (*step)(double));
    void setFrontZoom(double factor);

    TabbedBrowser &m_browser;
    ZoomMemory m_memory;
};

} // namespace bw::browser
