#include "browser/BrowserPage.h"

#include <QWebEngineProfile>

namespace bw::browser {

BrowserPage::BrowserPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

bool BrowserPage::acceptNavigationRequest(const QUrl &, NavigationType, bool)
{
    Q_EMIT navigationStarting();
    return true;
}

QWebEngineProfile *createProgramProfile(QObject *parent)
{
    // A named profile keeps cookies and cache on disk under the user's data folder.
    return new QWebEngineProfile(QStringLiteral("Brambleworx"), parent);
}

} // namespace bw::browser
