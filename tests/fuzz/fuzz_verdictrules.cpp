// libFuzzer target: any bytes as the facts of a loaded page, decided by the
// program's own verdict rules. Crashes, sanitizer reports and broken invariants
// are findings: the same facts always give the same decision, a decision is
// never pending and always names its rule, and a listing always has a match to
// show, one for each row or address at most. A captcha that does not stand in
// the way (hidden, in a dialog, in a form kept for something else) never changes
// the verdict. A row's name is one of its cells and never one of details alone.
// A link that only repeats the search, by its path or by its wording around the
// term, never makes a page listed.
//
// Input: when it starts with "{", the page script's JSON answer for the term
// "Café Notes". Otherwise three bytes (the HTTP status; the load's end and signs,
// bit 5 a captcha standing in the way; the reloads in the low three bits and the
// seconds of a refresh tag above them), then fields split at NUL bytes: the term,
// the search address, the final address, title, main heading, text, main-area
// text, and then six fields for each link (text, address, heading, name, card,
// text before it), the first byte of a link's text holding its flags (chrome,
// outside the results, sponsored, pictured; its row, plus one, in the next three
// bits; the top bit free, so that the byte need not be NUL) and its heading
// followed by 0x1d and its section heading. A field of a lone 0x1e ends the
// links; the fields after it are rows, one each, cells split at 0x1f, each cell's
// first byte its flags (a link, a name, a piece; 0x40 free) and its column after
// 0x1d; another lone 0x1e, and the fields after it are captcha widgets, each a
// flags byte (shown, in a dialog, a password field, a text area; 0x40 free) and
// the words of its form.

#include "verdicts/ChallengeWidgets.h"
#include "verdicts/LinkTargets.h"
#include "verdicts/PageFacts.h"
#include "verdicts/ResultRows.h"
#include "verdicts/TermMatch.h"
#include "verdicts/VerdictPhrases.h"
#include "verdicts/VerdictRules.h"

#include <QByteArrayList>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

using namespace bw::verdicts;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

int statusOf(std::uint8_t byte)
{
    static constexpr std::array common {0, 200, 204, 301, 400, 401, 403, 404, 410, 429, 451, 500, 502, 503, 504};
    return byte < 128 ? common[byte % common.size()] : 100 + (byte - 128) * 4;
}

struct Input
{
    PageFacts facts;
    QString term = QStringLiteral("Café Notes");
};

std::uint8_t flagsOf(const QByteArray &field)
{
    return field.isEmpty() ? 0 : static_cast<std::uint8_t>(field.at(0));
}

ResultRow rowOf(const QByteArray &field)
{
    ResultRow row;
    for (const QByteArray &piece : field.split('\x1f')) {
        const std::uint8_t flags = flagsOf(piece);
        const QList<QByteArray> textAndColumn = piece.mid(1).split('\x1d');
        RowCell cell;
        cell.text = QString::fromUtf8(textAndColumn.value(0));
        cell.column = QString::fromUtf8(textAndColumn.value(1));
        cell.link = flags & 1;
        cell.name = flags & 2;
        cell.part = flags & 4;
        row.cells.append(cell);
    }
    return row;
}

ChallengeWidget widgetOf(const QByteArray &field)
{
    const std::uint8_t flags = flagsOf(field);
    return {bool(flags & 1), bool(flags & 2), QString::fromUtf8(field.mid(1)), bool(flags & 4), bool(flags & 8)};
}

Input fromFields(const QByteArray &bytes)
{
    Input input;
    if (bytes.size() < 3)
        return input;
    const auto byte = [&](qsizetype at) { return static_cast<std::uint8_t>(bytes.at(at)); };
    PageFacts &facts = input.facts;
    facts.httpStatus = statusOf(byte(0));
    facts.loadError = static_cast<LoadError>((byte(1) & 7) % 6);
    facts.readable = byte(1) & 8;
    facts.busy = byte(1) & 16;
    if (byte(1) & 32)
        facts.challenges.append({true, false, QStringLiteral("challenge-form"), false, false});
    facts.reloads = (byte(2) & 7) % 6;
    facts.refreshAfter = (byte(2) >> 3) == 0 ? -1 : ((byte(2) >> 3) - 1) * 4;

    QByteArrayList fields = bytes.mid(3).split('\0');
    const auto next = [&fields] { return fields.isEmpty() ? QString() : QString::fromUtf8(fields.takeFirst()); };
    input.term = next();
    facts.searchAddress = next();
    facts.address = next();
    facts.title = next();
    facts.mainHeading = next();
    facts.text = next();
    facts.mainText = next();
    const QByteArray end("\x1e");
    while (!fields.isEmpty() && fields.first() != end) {
        PageLink link;
        const QByteArray first = fields.takeFirst();
        const std::uint8_t flags = flagsOf(first);
        link.text = QString::fromUtf8(first.mid(1));
        link.inPageChrome = flags & 1;
        link.inResults = !(flags & 2);
        link.sponsored = flags & 4;
        link.pictured = flags & 8;
        link.row = ((flags >> 4) & 7) - 1;
        link.address = next();
        const QStringList heading = next().split(QChar(0x1d));
        link.heading = heading.value(0);
        link.section = heading.value(1);
        link.name = next();
        link.card = next();
        link.before = next();
        facts.links.append(link);
    }
    if (!fields.isEmpty())
        fields.removeFirst();
    while (!fields.isEmpty() && fields.first() != end)
        facts.rows.append(rowOf(fields.takeFirst()));
    if (!fields.isEmpty())
        fields.removeFirst();
    for (const QByteArray &field : std::as_const(fields))
        facts.challenges.append(widgetOf(field));
    // Rows the facts do not hold are no rows, as when the page script's answer is read.
    for (PageLink &link : facts.links) {
        if (link.row >= facts.rows.size())
            link.row = -1;
    }
    return input;
}

bool same(const Decision &a, const Decision &b)
{
    return a.verdict == b.verdict && a.matches == b.matches && a.challenge == b.challenge
        && a.placeholder == b.placeholder && a.reason == b.reason && a.evidence == b.evidence;
}

// How many entries the page's links could stand for: one for each row, and for
// each address outside rows.
qsizetype entriesOf(const PageFacts &facts)
{
    QSet<QString> entries;
    for (const PageLink &link : facts.links)
        entries.insert(link.row >= 0 ? QStringLiteral("row %1").arg(link.row) : link.address);
    return entries.size();
}

void checkRowNames(const PageFacts &facts)
{
    for (const ResultRow &row : facts.rows) {
        const QString name = rowName(row);
        require(name == rowName(row));
        if (name.isEmpty())
            continue;
        require(std::any_of(row.cells.cbegin(), row.cells.cend(), [&](const RowCell &cell) { return cell.text == name; }));
        require(std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLetter(); }));
        require(!consistsOf(normaliseText(name), PhraseFamily::RowDetail));
    }
}

// The captchas that stand in nobody's way change nothing.
void checkChallengeWidgets(const Input &input, const Decision &decision)
{
    PageFacts inTheWay = input.facts;
    inTheWay.challenges.clear();
    for (const ChallengeWidget &widget : input.facts.challenges) {
        const bool counts = standsInTheWay(widget);
        if (counts)
            inTheWay.challenges.append(widget);
        require(!counts || (widget.shown && !widget.inDialog && !widget.password && !widget.textArea));
    }
    require(same(decision, decide(inTheWay, input.term, {})));
}

// A term written in letters, digits and blanks alone, so that the echoes below are
// well-formed addresses of it.
bool plainTerm(const QString &term)
{
    const QString words = normaliseName(term);
    return !words.isEmpty() && words.size() < 60
        && std::all_of(words.cbegin(), words.cend(), [](QChar c) { return c.isLetterOrNumber() || c == u' '; });
}

// Links that only repeat the search never lead away and never make the page listed.
void checkEchoes(const Input &input, const Decision &decision)
{
    const QUrl page(input.facts.address);
    const QString scheme = page.scheme().toLower();
    if (!plainTerm(input.term) || page.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    const QString words = normaliseName(input.term);
    const QString origin = page.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    const QString encoded = QString::fromUtf8(QUrl::toPercentEncoding(input.term.simplified()));
    QString slug = words;
    slug.replace(QLatin1Char(' '), QLatin1Char('-'));
    const QStringList echoes {origin + QStringLiteral("/results/") + encoded + QStringLiteral("/date"),
                              origin + QStringLiteral("/search/") + slug + QStringLiteral("/page/2")};
    for (const QString &echo : echoes) {
        require(!leadsAway(QUrl(echo), page, words));
        PageFacts echoed = input.facts;
        PageLink link;
        link.text = input.term;
        link.address = echo;
        echoed.links.append(link);
        const Decision withEcho = decide(echoed, input.term, {});
        require(withEcho.verdict != Verdict::Listed || (decision.verdict == Verdict::Listed && withEcho.matches == decision.matches));
    }
    for (const QString &wording : {QStringLiteral("Search: %1 (2 results)"), QStringLiteral("we found nothing for \u201c%1\u201d today")}) {
        PageFacts echoed = input.facts;
        PageLink link;
        link.text = wording.arg(input.term.simplified()); // on one line, as a page shows it
        link.address = origin + QStringLiteral("/app/entry");
        echoed.links.append(link);
        const Decision withEcho = decide(echoed, input.term, {});
        require(withEcho.verdict != Verdict::Listed || decision.verdict == Verdict::Listed);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Input input;
    if (bytes.startsWith('{'))
        input.facts = factsFromJson(bytes);
    else
        input = fromFields(bytes);

    const Decision decision = decide(input.facts, input.term, {});
    require(same(decision, decide(input.facts, input.term, {})));
    require(decision.verdict != Verdict::Pending);
    require(!decision.reason.isEmpty());
    require((decision.matches > 0) == (decision.verdict == Verdict::Listed));
    require(decision.matches <= std::max<qsizetype>(1, entriesOf(input.facts)));
    if (decision.verdict == Verdict::Listed)
        require(!decision.evidence.isEmpty());
    checkRowNames(input.facts);
    checkChallengeWidgets(input, decision);
    checkEchoes(input, decision);
    return 0;
}
