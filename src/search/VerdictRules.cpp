#include "search/VerdictRules.h"

#include "common/WebAddress.h"
#include "search/TermMatch.h"
#include "search/VerdictPhrases.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUrlQuery>

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace bw::search {

namespace {

// Wall and refusal wording counts on short pages with hardly a link only, or in
// the page's title and main heading: on a longer page, or one that lists
// entries, such words are more likely part of some entry's description than the
// site speaking.
constexpr qsizetype wallPageTextLimit = 1500;
constexpr qsizetype wallPageLinkLimit = 5;
constexpr qsizetype placeholderTextLimit = 120;
// A page that has loaded its own address this many times more is going in circles.
constexpr int reloadLoop = 3;

bool contains(const QString &text, PhraseFamily family)
{
    return !foundPhrase(text, family).isEmpty();
}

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

// A path that names a search ("/search", "/dyn-search.php", "/find/windows"): its
// addresses with other queries are the search again, or a facet of it.
bool pathNamesSearch(const Route &route)
{
    for (const QString &segment : route.segments) {
        for (const QString &word : normaliseName(segment).split(QLatin1Char(' '))) {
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
    for (const QUrlQuery &query : route.queries) {
        if (!query.isEmpty())
            return true;
    }
    return false;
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

bool sameSite(const QUrl &a, const QUrl &b)
{
    const auto host = [](const QUrl &url) {
        QString name = url.host().toLower();
        return name.startsWith(QLatin1String("www.")) ? name.mid(4) : name;
    };
    return host(a) == host(b);
}

// A name that only repeats the search: "results for <term>", "picture of <term>".
bool isEchoName(const QString &name, const QString &nameTerm)
{
    return contains(withoutWords(normaliseName(name), nameTerm), PhraseFamily::Echo);
}

// The term alone after an echo wording: "You searched for: <a>term</a>".
bool echoesBefore(const PageLink &link, const QString &name, const QString &nameTerm)
{
    return withoutWords(normaliseName(name), nameTerm).trimmed().isEmpty()
        && contains(normaliseText(link.before), PhraseFamily::Echo);
}

QString firstLine(const QString &text)
{
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    return {};
}

struct Match
{
    QString name;
    QString address;
};

// A name that is the term itself, give or take a version number ("Café Notes 3.2").
bool isExactName(const QString &name, const QString &nameTerm)
{
    static const QRegularExpression versionOnly(QStringLiteral("^[^\\p{L}]*(v[^\\p{L}]*)?$"));
    return versionOnly.match(withoutWords(normaliseName(name), nameTerm)).hasMatch();
}

// The result a link stands for, when its own name or the name of its result
// card names the term.
std::optional<QString> resultName(const PageLink &link, const QString &nameTerm)
{
    const QString own = link.name.isEmpty() ? firstLine(link.text) : link.name;
    const bool headedByEcho = contains(normaliseText(link.heading), PhraseFamily::Echo);
    if (containsWords(normaliseName(own), nameTerm) && !isEchoName(own, nameTerm) && !headedByEcho
        && !echoesBefore(link, own, nameTerm))
        return own;
    if (containsWords(normaliseName(link.card), nameTerm) && !isEchoName(link.card, nameTerm))
        return link.card;
    return std::nullopt;
}

QList<Match> resultLinks(const PageFacts &facts, const QString &nameTerm)
{
    const QUrl page(facts.address);
    QSet<QString> targets;
    QList<Match> matches;
    for (const PageLink &link : facts.links) {
        if (!link.inResults || link.inPageChrome || link.sponsored)
            continue;
        const std::optional<QString> name = resultName(link, nameTerm);
        if (!name)
            continue;
        const QUrl target(link.address);
        if (!leadsAway(target, page, nameTerm))
            continue;
        const QString key = target.adjusted(QUrl::NormalizePathSegments).toString();
        if (!targets.contains(key)) {
            targets.insert(key);
            matches.append({*name, link.address});
        }
    }
    return matches;
}

// The search went straight to an entry's own page: same site, not the home page
// nor a search page, and the page's main heading (or its title) names the term.
std::optional<QString> productPageName(const PageFacts &facts, const QString &nameTerm)
{
    const QUrl start(facts.searchAddress);
    const QUrl end(facts.address);
    if (facts.searchAddress.isEmpty() || start.adjusted(QUrl::RemoveFragment) == end.adjusted(QUrl::RemoveFragment)
        || !sameSite(start, end))
        return std::nullopt;
    const Route route = routeOf(end);
    if (looksLikeSearch(route) || queryCarriesTerm(route, nameTerm))
        return std::nullopt;
    for (const QString &name : {facts.mainHeading, facts.title}) {
        if (containsWords(normaliseName(name), nameTerm) && !isEchoName(name, nameTerm))
            return name;
    }
    return std::nullopt;
}

Decision made(Verdict verdict, const QString &reason, const QString &evidence, int matches = 0)
{
    Decision decision;
    decision.verdict = verdict;
    decision.matches = matches;
    decision.reason = reason;
    decision.evidence = evidence;
    return decision;
}

Decision blocked(bool passing, const QString &reason, const QString &evidence)
{
    Decision decision = made(Verdict::Blocked, reason, evidence);
    decision.challenge = passing;
    return decision;
}

QString shown(const QString &name, const QString &address)
{
    return name + QStringLiteral(" \u2014 ") + address;
}

// What the page's wording says about it, the echoed term taken out.
struct Wording
{
    QString text;        // all the visible text
    QString main;        // outside navigation and asides
    QString headline;    // title and main heading
    QString challenge;   // the marker of a browser check that passes by itself
    QString refusal;     // the marker of a captcha or block notice
    QString noResults;   // the marker of the site's no-results text
    bool hinted = false; // the marker is the site's known wording
    QString notFound;    // the headline's marker of an address that does not exist
};

Wording wordingOf(const PageFacts &facts, const QString &needle, const SiteHints &hints)
{
    Wording w;
    w.text = withoutWords(normaliseText(facts.text), needle);
    w.main = withoutWords(normaliseText(facts.mainText), needle);
    w.headline = withoutWords(normaliseText(facts.title + QLatin1Char('\n') + facts.mainHeading), needle);
    const bool shortPage = w.text.size() <= wallPageTextLimit && facts.links.size() < wallPageLinkLimit;
    const auto wall = [&](PhraseFamily family) {
        const QString inHeadline = foundPhrase(w.headline, family);
        return inHeadline.isEmpty() && shortPage ? foundPhrase(w.text, family) : inHeadline;
    };
    w.challenge = wall(PhraseFamily::Challenge);
    w.refusal = w.challenge.isEmpty() ? wall(PhraseFamily::Refusal) : w.challenge;
    const QString hinted = normaliseText(hints.noResultsText);
    if (!hinted.isEmpty() && containsWords(normaliseText(facts.title + QLatin1Char('\n') + facts.text), hinted))
    {
        w.noResults = hints.noResultsText.trimmed();
        w.hinted = true;
    } else
        w.noResults = foundPhrase(w.main, PhraseFamily::NoResults);
    w.notFound = foundPhrase(w.headline, PhraseFamily::NotFound);
    return w;
}

Decision byHttpStatus(const PageFacts &facts, const Wording &w)
{
    const int status = facts.httpStatus;
    const QString reason = QStringLiteral("HTTP %1").arg(status);
    const bool passing = !w.challenge.isEmpty();
    const QString marker = w.refusal.isEmpty() ? reason : w.refusal;
    if (status == 401 || status == 403 || status == 429)
        return blocked(passing, reason, marker);
    if (status == 503) {
        if (!w.refusal.isEmpty())
            return blocked(passing, reason + QStringLiteral(" challenge"), w.refusal);
        const QString limited = foundPhrase(w.text + QLatin1Char('\n') + w.headline, PhraseFamily::RateLimit);
        if (!limited.isEmpty())
            return blocked(false, reason, limited);
    }
    // A search's "nothing found" page sent with 404 still answers the search.
    if (status == 404 && !w.noResults.isEmpty() && w.notFound.isEmpty())
        return made(Verdict::NotListed, QStringLiteral("site's no-results text"), w.noResults);
    if (status == 404 || status == 410 || (status >= 500 && status <= 599))
        return made(Verdict::Error, reason, facts.title.isEmpty() ? reason : facts.title);
    return made(Verdict::Unknown, reason, facts.title.isEmpty() ? reason : facts.title);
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
    const bool carriesTerm = queryCarriesTerm(target, normalisedTerm);
    if (sameOrigin(link, searchPage)) {
        if (target.segments == page.segments) {
            // Sites routed by their query ("index.php?act=view&id=42", "/?p=123")
            // show every page at one path; a search path's other queries are the search.
            return !pathNamesSearch(page) && !carriesTerm && !queryNamesSearch(target)
                && hasQuery(target) && target.queries != page.queries;
        }
        const QStringList prefix = searchPathPrefix(page, normalisedTerm);
        if (!prefix.isEmpty() && target.segments.size() > prefix.size() && target.segments.first(prefix.size()) == prefix)
            return false;
    } else if (carriesTerm) {
        return false; // a search for the term elsewhere
    }
    if (pathNamesSearch(target) && pathCarriesTerm(target, normalisedTerm))
        return false; // a search whose term is in its path ("/search/cafe-notes-free/")
    return !(carriesTerm && looksLikeSearch(target));
}

Decision decide(const PageFacts &facts, const QString &term, const SiteHints &hints)
{
    const QString needle = normaliseText(term);
    const QString nameTerm = normaliseName(term);
    if (needle.isEmpty() || nameTerm.isEmpty())
        return made(Verdict::Unknown, QStringLiteral("no search term"), {});
    if (facts.loadError == LoadError::Network)
        return made(Verdict::Error, QStringLiteral("the site could not be reached"), {});
    if (facts.loadError == LoadError::Certificate)
        return made(Verdict::Error, QStringLiteral("the site's certificate was refused"), {});
    if (facts.loadError == LoadError::File)
        return made(Verdict::Unknown, QStringLiteral("the search address answered with a file"),
                    facts.searchAddress.isEmpty() ? facts.address : facts.searchAddress);

    const Wording w = wordingOf(facts, needle, hints);
    if (facts.httpStatus >= 400)
        return byHttpStatus(facts, w);

    const QList<Match> matches = facts.readable ? resultLinks(facts, nameTerm) : QList<Match> {};
    const int count = static_cast<int>(matches.size());
    const QString firstMatch = count > 0 ? shown(matches[0].name, matches[0].address) : QString();
    if (facts.loadError == LoadError::Timeout) {
        if (count > 0)
            return made(Verdict::Listed, QStringLiteral("result link, though the page did not finish loading"),
                        firstMatch, count);
        return made(Verdict::Error, QStringLiteral("time-out"), facts.address);
    }
    if (!facts.readable)
        return made(Verdict::Unknown, QStringLiteral("the page could not be read"), facts.address);
    // A result under the term's own name shows the no-results text speaks of
    // something else (a facet, a section); longer names are the site's suggestions.
    const bool exactResult = std::any_of(matches.cbegin(), matches.cend(),
                                         [&](const Match &match) { return isExactName(match.name, nameTerm); });
    if (!w.noResults.isEmpty() && (w.hinted || !exactResult))
        return made(Verdict::NotListed, QStringLiteral("site's no-results text"), w.noResults);
    if (!w.notFound.isEmpty())
        return made(Verdict::Error, QStringLiteral("the page says the address was not found"), w.notFound);
    if (count > 0)
        return made(Verdict::Listed, QStringLiteral("result link"), firstMatch, count);
    if (const std::optional<QString> product = productPageName(facts, nameTerm))
        return made(Verdict::Listed, QStringLiteral("redirected to the product page"), shown(*product, facts.address), 1);
    if (!w.challenge.isEmpty())
        return blocked(true, QStringLiteral("browser check wording"), w.challenge);
    if (!w.refusal.isEmpty())
        return blocked(false, QStringLiteral("captcha wording"), w.refusal);
    if (facts.challengeForm)
        return blocked(true, QStringLiteral("challenge form"), facts.address);
    if (facts.reloads >= reloadLoop)
        return blocked(true, QStringLiteral("the page keeps reloading itself"), facts.address);
    if (normaliseText(facts.text).isEmpty() && facts.links.isEmpty())
        return made(Verdict::Unknown, QStringLiteral("the page shows nothing but its title"), facts.title);
    const QString loading = w.text.size() <= placeholderTextLimit ? foundPhrase(w.text, PhraseFamily::Placeholder)
                                                                   : QString();
    if (!loading.isEmpty() || facts.busy) {
        Decision drawing = made(Verdict::Unknown, QStringLiteral("the page is still drawing its results"),
                                loading.isEmpty() ? QStringLiteral("a loading indicator") : loading);
        drawing.placeholder = true;
        return drawing;
    }
    const qsizetype links = facts.links.size();
    return made(Verdict::NotListed, QStringLiteral("no result names the term"),
                links == 1 ? QStringLiteral("1 link on the page") : QStringLiteral("%1 links on the page").arg(links));
}

} // namespace bw::search
