#include "verdicts/VerdictRules.h"

#include "verdicts/ChallengeWidgets.h"
#include "verdicts/LinkTargets.h"
#include "verdicts/ResultRows.h"
#include "verdicts/TermMatch.h"
#include "verdicts/VerdictPhrases.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace bw::verdicts {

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
// A wall refreshes itself within seconds; a page that refreshes every few minutes
// keeps its news fresh.
constexpr int wallRefreshLimit = 30;

bool contains(const QString &text, PhraseFamily family)
{
    return !foundPhrase(text, family).isEmpty();
}

bool sameSite(const QUrl &a, const QUrl &b)
{
    const auto host = [](const QUrl &url) {
        QString name = url.host().toLower();
        return name.startsWith(QLatin1String("www.")) ? name.mid(4) : name;
    };
    return host(a) == host(b);
}

// A sentence around the quoted term ("no apps for “<term>”", "results for „<term>“"):
// the site speaking of the search, never an entry's name.
bool quotesTerm(const QString &name, const QString &nameTerm)
{
    const QString text = normaliseName(name);
    const QRegularExpression quoted(QStringLiteral("([\"'])\\s?%1\\s?\\1").arg(QRegularExpression::escape(nameTerm)));
    const QRegularExpressionMatch match = quoted.match(text);
    if (!match.hasMatch())
        return false;
    static const QRegularExpression word(QStringLiteral("\\p{L}+"));
    const QString around = text.left(match.capturedStart()) + QLatin1Char(' ') + text.mid(match.capturedEnd());
    constexpr int sentenceWords = 3;
    int words = 0;
    for (auto found = word.globalMatch(around); found.hasNext() && words < sentenceWords; found.next())
        ++words;
    return words >= sentenceWords;
}

// A name that only repeats the search: "results for <term>", "picture of <term>",
// "Search: <term> (2 results)", or a sentence around the quoted term.
bool isEchoName(const QString &name, const QString &nameTerm)
{
    const QString rest = withoutWords(normaliseName(name), nameTerm);
    return contains(rest, PhraseFamily::Echo) || consistsOf(rest, PhraseFamily::SearchWording) || quotesTerm(name, nameTerm);
}

bool namesTerm(const QString &name, const QString &nameTerm)
{
    return containsWords(normaliseName(name), nameTerm) && !isEchoName(name, nameTerm);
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

// The names of a page's rows, each worked out when first asked for; a row none of
// whose cells holds the term is not worth naming for a match (a page may have
// tens of thousands).
class RowNames
{
public:
    RowNames(const QList<ResultRow> &rows, const QString &nameTerm)
        : m_rows(rows)
        , m_nameTerm(nameTerm)
    {
    }

    // The row's name, or nothing.
    const RowCell *of(int row)
    {
        if (row < 0 || row >= m_rows.size())
            return nullptr;
        auto known = m_names.find(row);
        if (known == m_names.end())
            known = m_names.insert(row, namingCell(m_rows.at(row)));
        return *known;
    }

    bool mayName(int row)
    {
        if (row < 0 || row >= m_rows.size())
            return false;
        auto known = m_holdsTerm.find(row);
        if (known == m_holdsTerm.end()) {
            const QList<RowCell> &cells = m_rows.at(row).cells;
            known = m_holdsTerm.insert(row, std::any_of(cells.cbegin(), cells.cend(), [this](const RowCell &cell) {
                return containsWords(normaliseName(cell.text), m_nameTerm);
            }));
        }
        return *known;
    }

private:
    const QList<ResultRow> &m_rows;
    const QString m_nameTerm;
    QHash<int, const RowCell *> m_names;
    QHash<int, bool> m_holdsTerm;
};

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

// The result a link stands for, when one of the names its entry goes by names
// the term: its own words, the name element of its card, the name of its row,
// or, for a link that says no more than what it does ("download apk"), the
// heading of its section. A picture's alternative text or caption is the entry's
// name only where the entry has no other: beside a story's or a video's own
// title it echoes the query.
std::optional<QString> resultName(const PageLink &link, RowNames &rows, const QString &nameTerm)
{
    const QString own = link.name.isEmpty() ? firstLine(link.text) : link.name;
    if (namesTerm(own, nameTerm) && !isEchoName(link.heading, nameTerm) && !echoesBefore(link, own, nameTerm)
        && (!link.pictured || (link.card.isEmpty() && !rows.of(link.row))))
        return own;
    if (namesTerm(link.card, nameTerm))
        return link.card;
    // A row named by one of its links' words is that link's to name: it counts by
    // itself where it leads away, and an echo names no row.
    if (const RowCell *row = rows.mayName(link.row) ? rows.of(link.row) : nullptr;
        row && !row->link && namesTerm(row->text, nameTerm))
        return row->text;
    if (namesTerm(link.section, nameTerm) && consistsOf(normaliseText(link.text), PhraseFamily::RowDetail))
        return link.section;
    return std::nullopt;
}

// The entries that name the term, one for each row or, outside rows, each target.
// An entry is shown by the link that best stands for it: one that names it, else
// one with words of its own, else its first (an icon).
QList<Match> resultLinks(const PageFacts &facts, const QString &nameTerm)
{
    const QUrl page(facts.address);
    RowNames rows(facts.rows, nameTerm);
    QHash<QString, qsizetype> entries;
    QList<Match> matches;
    QList<int> ranks;
    for (const PageLink &link : facts.links) {
        if (!link.inResults || link.inPageChrome || link.sponsored)
            continue;
        const std::optional<QString> name = resultName(link, rows, nameTerm);
        if (!name)
            continue;
        const QUrl target(link.address);
        if (!leadsAway(target, page, nameTerm))
            continue;
        const QString key = link.row >= 0 ? QStringLiteral("row %1").arg(link.row)
                                          : target.adjusted(QUrl::NormalizePathSegments).toString();
        const int rank = namesTerm(link.text, nameTerm) ? 2 : link.text.trimmed().isEmpty() ? 0 : 1;
        const auto known = entries.constFind(key);
        if (known == entries.cend()) {
            entries.insert(key, matches.size());
            matches.append({*name, link.address});
            ranks.append(rank);
        } else if (rank > ranks[*known]) {
            matches[*known].address = link.address;
            ranks[*known] = rank;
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
    if (isSearchAddress(end, nameTerm))
        return std::nullopt;
    if (namesTerm(facts.mainHeading, nameTerm))
        return facts.mainHeading;
    // A title carries the site's name beside the page's ("Café Notes 3.2 - Downloads").
    static const QRegularExpression siteSeparator(QStringLiteral("\\s+[-|\u2013\u2014\u00b7\u00bb:]{1,2}\\s+"));
    const QStringList parts = facts.title.split(siteSeparator, Qt::SkipEmptyParts);
    const bool echoed = std::any_of(parts.cbegin(), parts.cend(), [&](const QString &part) {
        return containsWords(normaliseName(part), nameTerm) && isEchoName(part, nameTerm);
    });
    if (!echoed && namesTerm(facts.title, nameTerm))
        return facts.title;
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
    QString forwarding;  // the marker of a page that says it will reload or send the visitor on
    bool wallShaped = false; // a short page with hardly a link: what bot walls look like
};

Wording wordingOf(const PageFacts &facts, const QString &needle, const SiteHints &hints)
{
    Wording w;
    w.text = withoutWords(normaliseText(facts.text), needle);
    w.main = withoutWords(normaliseText(facts.mainText), needle);
    w.headline = withoutWords(normaliseText(facts.title + QLatin1Char('\n') + facts.mainHeading), needle);
    w.wallShaped = w.text.size() <= wallPageTextLimit && facts.links.size() < wallPageLinkLimit;
    const auto wall = [&](PhraseFamily family) {
        const QString inHeadline = foundPhrase(w.headline, family);
        return inHeadline.isEmpty() && w.wallShaped ? foundPhrase(w.text, family) : inHeadline;
    };
    w.challenge = wall(PhraseFamily::Challenge);
    w.refusal = w.challenge.isEmpty() ? wall(PhraseFamily::Refusal) : w.challenge;
    w.forwarding = wall(PhraseFamily::Forwarding);
    if (w.forwarding.isEmpty() && w.wallShaped && facts.refreshAfter >= 0 && facts.refreshAfter <= wallRefreshLimit)
        w.forwarding = QStringLiteral("a refresh after %1 s").arg(facts.refreshAfter);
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
    if (std::any_of(facts.challenges.cbegin(), facts.challenges.cend(), standsInTheWay))
        return blocked(true, QStringLiteral("challenge form"), facts.address);
    // A wall that says it will pass on, or that went round once already, is waited for.
    if (!w.forwarding.isEmpty())
        return blocked(true, QStringLiteral("the page says it will reload or forward"), w.forwarding);
    if (facts.reloads >= reloadLoop || (facts.reloads > 0 && w.wallShaped))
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

} // namespace bw::verdicts
