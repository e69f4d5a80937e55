// libFuzzer target: any bytes as the facts of a loaded page, decided by the
// program's own verdict rules. Crashes, sanitizer reports and broken invariants
// are findings: the same facts always give the same decision, a decision is
// never pending and always names its rule, and a listing always has a match to show.
//
// Input: when it starts with "{", the page script's JSON answer for the term
// "Café Notes". Otherwise three bytes (the HTTP status, the load's end and signs,
// the reloads), then fields split at NUL bytes: the term, the search address, the
// final address, title, main heading, text, main-area text, and then six fields
// for each link (text, address, heading, name, card, text before it), the first
// byte of a link's text holding its flags.

#include "search/PageFacts.h"
#include "search/VerdictRules.h"

#include <QByteArrayList>

#include <array>
#include <cstdint>
#include <cstdlib>

using namespace bw::search;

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
    facts.challengeForm = byte(1) & 32;
    facts.reloads = byte(2) % 6;

    QByteArrayList fields = bytes.mid(3).split('\0');
    const auto next = [&fields] { return fields.isEmpty() ? QString() : QString::fromUtf8(fields.takeFirst()); };
    input.term = next();
    facts.searchAddress = next();
    facts.address = next();
    facts.title = next();
    facts.mainHeading = next();
    facts.text = next();
    facts.mainText = next();
    while (!fields.isEmpty()) {
        PageLink link;
        QByteArray first = fields.takeFirst();
        const std::uint8_t flags = first.isEmpty() ? 0 : static_cast<std::uint8_t>(first.at(0));
        link.text = QString::fromUtf8(first.mid(1));
        link.inPageChrome = flags & 1;
        link.inResults = !(flags & 2);
        link.sponsored = flags & 4;
        link.address = next();
        link.heading = next();
        link.name = next();
        link.card = next();
        link.before = next();
        facts.links.append(link);
    }
    return input;
}

bool same(const Decision &a, const Decision &b)
{
    return a.verdict == b.verdict && a.matches == b.matches && a.challenge == b.challenge
        && a.placeholder == b.placeholder && a.reason == b.reason && a.evidence == b.evidence;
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
    require(decision.matches <= input.facts.links.size() + 1);
    if (decision.verdict == Verdict::Listed)
        require(!decision.evidence.isEmpty());
    return 0;
}
