#include "search/VerdictRules.h"

#include "common/WebAddress.h"
#include "search/TermMatch.h"

#include <QSet>
#include <QStringList>
#include <QUrlQuery>

#include <initializer_list>

namespace bw::search {

namespace {

// Pages that a real browser gets past by itself after a few seconds.
const QStringList selfPassingChallenge {
    QStringLiteral("checking your browser"),
    QStringLiteral("checking if the site connection is secure"),
    QStringLiteral("just a moment"),
    QStringLiteral("this process is automatic"),
    QStringLiteral("making sure you're not a bot"),
    QStringLiteral("verifying you are human"),
    QStringLiteral("verifying that you are human"),
    QStringLiteral("please wait while we verify"),
    QStringLiteral("ddos protection by"),
};

// Pages that refuse the visit until a person does something, or for good.
const QStringList refusalWording {
    QStringLiteral("verify you are human"),
    QStringLiteral("verify that you are human"),
    QStringLiteral("confirm you are human"),
    QStringLiteral("are you a robot"),
    QStringLiteral("are you a human"),
    QStringLiteral("not a robot"),
    QStringLiteral("captcha"),
    QStringLiteral("complete the security check"),
    QStringLiteral("unusual traffic"),
    QStringLiteral("access denied"),
    QStringLiteral("access to this page has been denied"),
    QStringLiteral("you have been blocked"),
    QStringLiteral("you've been blocked"),
    QStringLiteral("request blocked"),
    QStringLiteral("request unsuccessful"),
    QStringLiteral("too many requests"),
    QStringLiteral("rate limit exceeded"),
    QStringLiteral("pardon our interruption"),
    QStringLiteral("press & hold"),
    QStringLiteral("press and hold"),
    QStringLiteral("attention required"),
};

// Refusal pages are short; on a longer page these words are more likely part of
// some other product's description than the site speaking.
constexpr qsizetype refusalPageTextLimit = 3000;

const QStringList noResultsWording {
    QStringLiteral("no results"),
    QStringLiteral("no result found"),
    QStringLiteral("no matches"),
    QStringLiteral("no matching"),
    QStringLiteral("no exact match"),
    QStringLiteral("no exact matches"),
    QStringLiteral("nothing found"),
    QStringLiteral("nothing matched"),
    QStringLiteral("nothing matches"),
    QStringLiteral("did not match any"),
    QStringLiteral("didn't match any"),
    QStringLiteral("did not return any"),
    QStringLiteral("returned no"),
    QStringLiteral("could not find any"),
    QStringLiteral("couldn't find any"),
    QStringLiteral("we couldn't find"),
    QStringLiteral("we could not find"),
    QStringLiteral("no items found"),
    QStringLiteral("no apps found"),
    QStringLiteral("no packages found"),
    QStringLiteral("no software found"),
    QStringLiteral("no products found"),
    QStringLiteral("0 results found"),
    QStringLiteral("0 packages found"),
};

// What a page shows while its scripts fetch the results.
const QStringList placeholderWording {
    QStringLiteral("loading"),
    QStringLiteral("please wait"),
};
constexpr qsizetype placeholderTextLimit = 120;

// Links and headings that only repeat the search ("results for ...", "search for
// ... on the web") rather than name an entry.
const QStringList echoWording {
    QStringLiteral("results for"),
    QStringLiteral("result for"),
    QStringLiteral("search for"),
    QStringLiteral("searches for"),
    QStringLiteral("searched for"),
    QStringLiteral("searching for"),
    QStringLiteral("search results"),
    QStringLiteral("matches for"),
    QStringLiteral("more results"),
    QStringLiteral("all results"),
};

bool containsAny(const QString &text, const QStringList &phrases)
{
    for (const QString &phrase : phrases) {
        if (containsWords(text, phrase))
            return true;
    }
    return false;
}

// A part of an address as the verdict rules read it: form encoding's "+" and the
// "-" and "_" of address slugs stand for blanks.
QString normalisedAddressPart(QString part)
{
    for (const QChar c : {QChar(u'+'), QChar(u'-'), QChar(u'_')})
        part.replace(c, QLatin1Char(' '));
    return normaliseText(part);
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

bool queryCarriesTerm(const Route &route, const QString &normalisedTerm)
{
    for (const QUrlQuery &query : route.queries) {
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
            if (containsWords(normalisedAddressPart(value), normalisedTerm))
                return true;
        }
    }
    return false;
}

bool looksLikeSearch(const Route &route)
{
    if (route.segments.isEmpty())
        return true;
    for (const QString &segment : route.segments) {
        if (segment.contains(QLatin1String("search"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isEcho(const PageLink &link, const QString &linkText, const QString &normalisedTerm)
{
    return containsAny(withoutWords(linkText, normalisedTerm), echoWording)
        || containsAny(normaliseText(link.heading), echoWording);
}

int countResultLinks(const PageFacts &facts, const QString &normalisedTerm)
{
    const QUrl page(facts.address);
    QSet<QString> targets;
    for (const PageLink &link : facts.links) {
        if (!link.inResults || link.inPageChrome)
            continue;
        const QString text = normaliseText(link.text);
        if (!containsWords(text, normalisedTerm) || isEcho(link, text, normalisedTerm))
            continue;
        const QUrl target(link.address);
        if (leadsAway(target, page, normalisedTerm))
            targets.insert(target.adjusted(QUrl::NormalizePathSegments).toString());
    }
    return static_cast<int>(targets.size());
}

Decision made(Verdict verdict, const QString &reason, int matches = 0)
{
    Decision decision;
    decision.verdict = verdict;
    decision.matches = matches;
    decision.reason = reason;
    return decision;
}

Decision blocked(bool passing, const QString &reason)
{
    Decision decision = made(Verdict::Blocked, reason);
    decision.challenge = passing;
    return decision;
}

Decision byHttpStatus(int status, bool refused, bool passing)
{
    const QString reason = QStringLiteral("HTTP %1").arg(status);
    if (status == 403 || status == 429)
        return blocked(passing, reason);
    if (status == 503 && refused)
        return blocked(passing, reason + QStringLiteral(" challenge"));
    if (status == 404 || status == 410 || (status >= 500 && status <= 599))
        return made(Verdict::Error, reason);
    return made(Verdict::Unknown, reason);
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
    if (sameOrigin(link, searchPage)) {
        if (target.segments == page.segments)
            return false;
        const QStringList prefix = searchPathPrefix(page, normalisedTerm);
        if (!prefix.isEmpty() && target.segments.size() > prefix.size() && target.segments.first(prefix.size()) == prefix)
            return false;
    }
    return !(queryCarriesTerm(target, normalisedTerm) && looksLikeSearch(target));
}

Decision decide(const PageFacts &facts, const QString &term, const SiteHints &hints)
{
    const QString needle = normaliseText(term);
    if (needle.isEmpty())
        return made(Verdict::Unknown, QStringLiteral("no search term"));
    if (facts.loadError == LoadError::Network)
        return made(Verdict::Error, QStringLiteral("the site could not be reached"));
    if (facts.loadError == LoadError::Certificate)
        return made(Verdict::Error, QStringLiteral("the site's certificate was refused"));

    const QString pageText = normaliseText(facts.title + QLatin1Char('\n') + facts.text);
    // The page's own words: an echoed term cannot make a page look like a refusal.
    const QString wording = withoutWords(pageText, needle);
    const bool passing = containsAny(wording, selfPassingChallenge);
    const bool refused = passing || containsAny(wording, refusalWording);
    if (facts.httpStatus >= 400)
        return byHttpStatus(facts.httpStatus, refused, passing);

    const int matches = facts.readable ? countResultLinks(facts, needle) : 0;
    if (facts.loadError == LoadError::Timeout) {
        if (matches > 0)
            return made(Verdict::Listed, QStringLiteral("listed, though the page did not finish loading"), matches);
        return made(Verdict::Error, QStringLiteral("time-out"));
    }
    if (!facts.readable)
        return made(Verdict::Unknown, QStringLiteral("the page could not be read"));
    if (!hints.noResultsText.isEmpty() && containsWords(pageText, normaliseText(hints.noResultsText)))
        return made(Verdict::NotListed, QStringLiteral("the site's own no-results text"));
    if (containsAny(wording, noResultsWording))
        return made(Verdict::NotListed, QStringLiteral("a no-results text"));
    if (matches > 0)
        return made(Verdict::Listed, QStringLiteral("%1 result links carry the term").arg(matches), matches);
    if (passing || (refused && wording.size() <= refusalPageTextLimit))
        return blocked(passing, QStringLiteral("a challenge or refusal page"));
    if (pageText.isEmpty() && facts.links.isEmpty())
        return made(Verdict::Unknown, QStringLiteral("an empty page"));
    if (wording.size() <= placeholderTextLimit && containsAny(wording, placeholderWording))
        {
        Decision drawing = made(Verdict::Unknown, QStringLiteral("the page is still drawing its results"));
        drawing.placeholder = true;
        return drawing;
    }
    return made(Verdict::NotListed, QStringLiteral("no result link carries the term"));
}

} // namespace bw::search
