/*
 * Derives a site's host from its stored address and builds a Google query limited to that host.
 */
#include "search/SiteAddress.h"

#include "search/SearchTerm.h"

#include <QRegularExpression>

namespace bw::search {

QString siteDomain(const QString &searchUrl)
{
    QString domain = searchUrl.trimmed();
    if (domain.isEmpty())
        return {};
    // Stored addresses may be written with either web scheme.
    static const QRegularExpression scheme(QStringLiteral("https?://"), QRegularExpression::CaseInsensitiveOption);
    domain.remove(scheme);
    const qsizetype slash = domain.indexOf(QLatin1Char('/'));
    return slash >= 0 ? domain.left(slash) : domain;
}

QString googleSiteSearchUrl(const QString &term, const QString &domain)
{
    // The encoded term sits between '%22' quotes, and the domain is appended as given.
    return QStringLiteral("https://www.google.com/search?hl=en&ie=UTF-8&oe=UTF8&q=%22") + encodeSearchTerm(term)
        + QStringLiteral("%22+site%3A") + domain;
}

} // namespace bw::search
