/*
 * Percent-encodes a typed term for requests and puts it into a stored template in place of the
 * placeholder.
 */
#include "search/SearchTerm.h"

#include "catalogue/SearchSite.h"

#include <QUrl>

namespace bw::search {

QString SearchTerm::encoded() const
{
    // Blank and '*' are left unencoded and '~' is forced to be encoded, so 'a~b c' becomes
    // 'a%7Eb+c'.
    QByteArray encoded = QUrl::toPercentEncoding(m_text, QByteArrayLiteral(" *"), QByteArrayLiteral("~"));
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

QString encodeSearchTerm(const QString &term)
{
    return SearchTerm(term).encoded();
}

QString fillPlaceholder(const QString &templateText, const QString &encodedTerm)
{
    QString filled = templateText;
    return filled.replace(catalogue::termPlaceholder, encodedTerm, Qt::CaseInsensitive);
}

} // namespace bw::search
