#include "common/WebAddress.h"

#include <QUrl>

namespace bw {

bool isWebAddress(const QString &address)
{
    return address.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        || address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

bool isPublishedAddress(const QString &address)
{
    if (!isWebAddress(address))
        return false;
    const QString host = QUrl(address).host().toLower();
    return !host.isEmpty() && host != QLatin1String("example") && !host.endsWith(QLatin1String(".example"));
}

} // namespace bw
