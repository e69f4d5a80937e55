#include "verdicts/LinkTargets.h"

#include "common/WebAddress.h"
#include "verdicts/TermMatch.h"
#include "verdicts/VerdictPhrases.h"

#include <QStringList>
#include <QUrlQuery>

#include <algorithm>

namespace bw::verdicts {

namespace {

// A part of an address as the verdict rules read it: form encoding's "+" stands
// for a blank, and slugs split words as names do.
QString normalisedAddressPart(QString part)
{
    part.replace(QLatin1Char('+'), QLatin1Char(' '));
    return normaliseName(part);
}

// The page a single-page site shows: its path, followed by the path of a
// "#/route" or "#!/route" fragment, and the queries of both.
struct Route
{
    QStringList segments;
    QList<QUrlQuery> queries;
    bool isRoute = false; // the fragment names a page, not a place on one
};

Route routeOf(const QUrl &address)
{
    Route route;
    route.segments = address.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    route.queries.append(QUrlQuery(address));
    QString fragment = address.fragment(QUrl::FullyDecoded);
    if (fragment.startsWith(QLatin1Char('!')))
        fragment.remove(0, 1);
    if (fragment.startsWith(QLatin1Char('/'))) {
        route.isRoute = true;
        const qsizetype queryStart = fragment.indexOf(QLatin1Char('?'));
        route.segments.append(QLatin1String("#"));
        route.segments.append(fragment.left(queryStart).split(QLatin1Char('/'), Qt::SkipEmptyParts));
        if (queryStart >= 0)
            route.queries.append(QUrlQuery(fragment.mid(queryStart + 1)));
    }
    return route;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &url) {
        return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

// For a search page that carries the term in its path ("/s/cafe-notes/"), the
// segments before the term ("s"): other addresses under them are other searches.
QStringList searchPathPrefix(const Route &page, const QString &normalisedTerm)
{
    for (qsizetype i = 0; i < page.segments.size(); ++i) {
        if (containsWords(normalisedAddressPart(page.segments[i]), normalisedTerm))
            return page.segments.first(i);
    }
    return {};
}

// The query keys whose values carry the term.
QStringList termKeys(const Route &route, const QString &normalisedTerm)
{
    QStringList keys;
    for (const QUrlQuery &query : route.queries) {
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
            if (containsWords(normalisedAddressPart(value), normalisedTerm))
                keys.append(key.toLower());
        }
    }
    return keys;
}

// A query key that names one entry ("name", "pkg", "app_id", "title"): the term
// under it is the entry's own name, not words to search for.
bool keyNamesEntry(const QString &key)
{
    static const QStringList entryWords {
        QStringLiteral("name"),    QStringLiteral("pkg"),     QStringLiteral("pkgname"), QStringLiteral("package"),
        QStringLiteral("app"),     QStringLiteral("appid"),   QStringLiteral("application"), QStringLiteral("project"),
        QStringLiteral("item"),    QStringLiteral("title"),   QStringLiteral("slug"),    QStringLiteral("product"),
        QStringLiteral("program"), QStringLiteral("software"), QStringLiteral("file"),   QStringLiteral("id"),
    };
    const QStringList words = normaliseName(key).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::any_of(words.cbegin(), words.cend(), [](const QString &word) { return entryWords.contains(word); });
}

// A path that names a search ("/search", "/dyn-search.php", "/find/windows",
// "/results/"): its addresses with other queries are the search again, or a facet of it.
bool pathNamesSearch(const Route &route)
{
    for (const QString &segment : route.segments) {
        const QString words = normaliseName(segment);
        if (consistsOf(words, PhraseFamily::SearchWording))
            return true;
        for (const QString &word : words.split(QLatin1Char(' '))) {
            if (word.startsWith(QLatin1String("search")) || word == QLatin1String("find"))
                return true;
        }
    }
    return false;
}

bool looksLikeSearch(const Route &route)
{
    return route.segments.isEmpty() || pathNamesSearch(route);
}

bool hasQuery(const Route &route)
{
    return std::any_of(route.queries.cbegin(), route.queries.cend(), [](const QUrlQuery &query) { return !query.isEmpty(); });
}

bool queryNamesSearch(const Route &route)
{
    for (const QUrlQuery &query : route.queries) {
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
            if (value.compare(QLatin1String("search"), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

bool pathCarriesTerm(const Route &route, const QString &normalisedTerm)
{
    for (const QString &segment : route.segments) {
        if (containsWords(normalisedAddressPart(segment), normalisedTerm))
            return true;
    }
    return false;
}

} // namespace

bool leadsAway(const QUrl &link, const QUrl &searchPage, const QString &normalisedTerm)
{
    if (!link.isValid() || !isWebAddress(link.toString()))
        return false;
    const Route target = routeOf(link);
    const Route page = routeOf(searchPage);
    if (!target.isRoute && link.adjusted(QUrl::RemoveFragment) == searchPage.adjusted(QUrl::RemoveFragment))
        return false; // an anchor on the search page
    const QStringList targetKeys = termKeys(target, normalisedTerm);
    const bool carriesTerm = !targetKeys.isEmpty();
    if (sameOrigin(link, searchPage)) {
        if (target.segments == page.segments) {
            // Sites routed by their query ("index.php?act=view&id=42", "/?p=123",
            // "index.php?name=cafe-notes") show every page at one path; a search
            // path's other queries, and the term under any key but an entry's
            // (the search's own, a tag's, a filter's), are the search.
            const QStringList pageKeys = termKeys(page, normalisedTerm);
            const bool searchesTerm = std::any_of(targetKeys.cbegin(), targetKeys.cend(), [&](const QString &key) {
                return pageKeys.contains(key) || !keyNamesEntry(key);
            });
            return !pathNamesSearch(page) && !searchesTerm && !queryNamesSearch(target) && hasQuery(target)
                && target.queries != page.queries;
        }
        const QStringList prefix = searchPathPrefix(page, normalisedTerm);
        if (!prefix.isEmpty() && target.segments.size() > prefix.size() && target.segments.first(prefix.size()) == prefix)
            return false;
    } else if (carriesTerm) {
        return false; // a search for the term elsewhere
    }
    if (pathNamesSearch(target) && pathCarriesTerm(target, normalisedTerm))
        return false; // a search whose term is in its path ("/search/cafe-notes-free/", "/results/Cafe+Notes/date")
    return !(carriesTerm && looksLikeSearch(target));
}

bool isSearchAddress(const QUrl &address, const QString &normalisedTerm)
{
    const Route route = routeOf(address);
    return looksLikeSearch(route) || !termKeys(route, normalisedTerm).isEmpty();
}

} // namespace bw::verdicts
