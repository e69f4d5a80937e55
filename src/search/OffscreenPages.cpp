#include "search/OffscreenPages.h"

#include "browser/PageRequest.h"
#include "common/WebAddress.h"
#include "search/SearchTerm.h"

#include <QAuthenticator>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace bw::search {

OffscreenPages::OffscreenPages(QWebEngineProfile *profile, QObject *parent)
    : PageHost(parent)
    , m_profile(profile)
{
    // Nobody sees them: a page's icon would only be one more request to its host.
    m_profile->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
}

QWebEnginePage *OffscreenPages::openSearchPage(const RunSite &site, const QString &)
{
    if (!site.request || !isWebAddress(site.request->address))
        return nullptr;
    auto *page = new QWebEnginePage(m_profile, this);
    // Nobody is there to sign in. Only a null authenticator cancels the question;
    // the page then shows the server's own refusal with its status, as a tab does.
    connect(page, &QWebEnginePage::authenticationRequired, page,
            [](const QUrl &, QAuthenticator *authenticator) { *authenticator = QAuthenticator(); });
    connect(page, &QWebEnginePage::proxyAuthenticationRequired, page,
            [](const QUrl &, QAuthenticator *authenticator, const QString &) { *authenticator = QAuthenticator(); });
    const SearchRequest request = *site.request;
    QTimer::singleShot(0, page, [this, page, request] {
        Q_EMIT requestStarting(page);
        browser::loadRequest(*page, QUrl::fromUserInput(request.address), request.postData, searchRequestHeaders);
    });
    return page;
}

void OffscreenPages::pageJudged(QWebEnginePage *page)
{
    page->deleteLater();
}

} // namespace bw::search
