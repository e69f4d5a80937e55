#include "browser/BrowserPage.h"

#include <QWebEngineProfile>

namespace bw::browser {

BrowserPage::BrowserPage(QWebEngineProfile *profile, qint32 browserIndex, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_browserIndex(browserIndex)
{
}

void BrowserPage::setNavigationHandler(std::function<void(qint32)> handler)
{
    m_navigationHandler = std::move(handler);
}

void BrowserPage::setNewWindowHandler(std::function<QWebEnginePage *(qint32)> handler)
{
    m_newWindowHandler = std::move(handler);
}

bool BrowserPage::acceptNavigationRequest(const QUrl &, NavigationType, bool)
{
    if (m_navigationHandler)
        m_navigationHandler(m_browserIndex);
    return true;
}

QWebEnginePage *BrowserPage::createWindow(WebWindowType)
{
    return m_newWindowHandler ? m_newWindowHandler(m_browserIndex) : nullptr;
}

QWebEngineProfile *createProgramProfile(QObject *parent)
{
    // A named profile keeps cookies and cache on disk under the user's data folder.
    return new QWebEngineProfile(QStringLiteral("Brambleworx"), parent);
}

} // namespace bw::browser
