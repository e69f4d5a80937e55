#include "search/SearchTerm.h"

#include "catalogue/SearchSite.h"

#include <QUrl>

namespace bw::search {

QString encodeSearchTerm(const QString &term)
{
    QByteArray encoded = QUrl::toPercentEncoding(term.trimmed(), QByteArrayLiteral(" *"), QByteArrayLiteral("~"));
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

QString fillPlaceholder(const QString &templateText, const QString &encodedTerm)
{
    QString filled = templateText;
    return filled.replace(catalogue::termPlaceholder, encodedTerm, Qt::CaseInsensitive);
}

} // namespace bw::search
