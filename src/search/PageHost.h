#pragma once

#include "search/SearchRequest.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class QWebEnginePage;

namespace bw::search {

// One site of a search run, fixed when the run starts.
struct RunSite
{
    qint64 searchId = 0;
    QString name;
    // The site's request for the run's term; nothing when the site has none (gone
    // from the catalogue, or searched neither by address nor by form).
    std::optional<SearchRequest> request;
};

// Where a search run's pages live: the window's tabs, or pages of their own off screen.
class PageHost : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Opens a page for the site's request, for term. The request goes out later,
    // from the event loop, announced by requestStarting(page) right before it, so
    // that the run watches the page from its first load. nullptr when the request
    // is refused.
    virtual QWebEnginePage *openSearchPage(const RunSite &site, const QString &term) = 0;
    // The page's verdict is final: the host may let it go.
    virtual void pageJudged(QWebEnginePage *page) = 0;
    // How long after its opening a page sends its request, when nothing holds it up.
    virtual std::chrono::milliseconds requestDelay() const { return std::chrono::milliseconds(0); }

Q_SIGNALS:
    void requestStarting(QWebEnginePage *page);
};

} // namespace bw::search
