#include "shell/StartPage.h"

#include "common/WebAddress.h"

#include <QUrl>

namespace bw::shell {

// Picks the configured page or the shipped one, then appends the installation's GID.
QString startPageAddress(const QString &configured, const QString &shippedPage, const QString &guid)
{
    const QString trimmed = configured.trimmed();
    const QString page = isWebAddress(trimmed) ? trimmed : QUrl::fromLocalFile(shippedPage).toString();
    const QString gidQuery = QStringLiteral("GID=");
    if (page.endsWith(gidQuery))
        return page + guid;
    // For example, a page ending in "?a=1" with guid g gives "?a=1&GID=g"; a page with no query
    // gives "?GID=g".
    return page + (page.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + gidQuery + guid;
}

} // namespace bw::shell
