/*
 * Judges a site from its search verdicts. outcomeOf reduces each page verdict to an outcome, and
 * siteHealth picks one group by a fixed priority over the known titles and the made-up term
 * together. networkFaults looks across all sites for groups or HTTP statuses common enough to
 * point at the connection rather than the sites. madeUpTerm makes the term that no site should
 * list. The two naming functions give each group its words for people and its short name for the
 * table.
 */
#include "health/SiteHealth.h"

#include <QMap>

#include <algorithm>
#include <array>

namespace bw::health {

namespace {

// What one page says about the search address, before the two searches are put together.
enum class Outcome { Listed, NotListed, Down, Blocked, Broken, Unclear };

// Reasons are matched by exact text, so a reason worded any other way falls to Broken for an
// error, and to Unclear or Broken for an unknown verdict.
Outcome outcomeOf(const verdicts::PageVerdict &page)
{
    // The verdict rules' reasons for a site that did not answer at all.
    static const QStringList unreachable {
        QStringLiteral("the site could not be reached"),
        QStringLiteral("time-out"),
        QStringLiteral("the site's certificate was refused"),
    };
    // Pages that answer, but not with a search: a bad request, a file, an empty page.
    static const QStringList noSearch {
        QStringLiteral("the search address answered with a file"),
        QStringLiteral("the page shows nothing but its title"),
    };
    switch (page.verdict) {
    case verdicts::Verdict::Listed:
        return Outcome::Listed;
    case verdicts::Verdict::NotListed:
        return Outcome::NotListed;
    case verdicts::Verdict::Blocked:
        return Outcome::Blocked;
    case verdicts::Verdict::Error:
        return unreachable.contains(page.reason) ? Outcome::Down : Outcome::Broken;
    case verdicts::Verdict::Unknown:
        // For example, Unknown with HTTP 404 is Broken; Unknown with HTTP 200 and a reason outside
        // noSearch is Unclear.
        return page.httpStatus >= 400 || noSearch.contains(page.reason) ? Outcome::Broken : Outcome::Unclear;
    // A search still pending gives no answer, so it counts as Unclear.
    case verdicts::Verdict::Pending:
        break;
    }
    return Outcome::Unclear;
}

QString quoted(const QString &term)
{
    return QStringLiteral("\u201c%1\u201d").arg(term);
}

} // namespace

// The group in words for the report and the terminal; a value outside the enum gives an empty
// string.
QString healthGroupText(HealthGroup group)
{
    switch (group) {
    case HealthGroup::Works:
        return QStringLiteral("works");
    case HealthGroup::SiteDown:
        return QStringLiteral("site down");
    case HealthGroup::BrokenTemplate:
        return QStringLiteral("broken (404, error)");
    case HealthGroup::Blocked:
        return QStringLiteral("blocked");
    case HealthGroup::CannotTell:
        return QStringLiteral("the made-up term is listed too: the rule cannot tell");
    case HealthGroup::KnownTitleGone:
        return QStringLiteral("the known title is not found");
    }
    return {};
}

// Short group names, as in the table's Group column; a value outside the enum gives an empty
// string.
QString healthGroupName(HealthGroup group)
{
    switch (group) {
    case HealthGroup::Works:
        return QStringLiteral("works");
    case HealthGroup::SiteDown:
        return QStringLiteral("site down");
    case HealthGroup::BrokenTemplate:
        return QStringLiteral("broken template");
    case HealthGroup::Blocked:
        return QStringLiteral("blocked");
    case HealthGroup::CannotTell:
        return QStringLiteral("cannot tell");
    case HealthGroup::KnownTitleGone:
        return QStringLiteral("known title gone");
    }
    return {};
}

SiteHealth siteHealth(const QList<TitleVerdict> &known, const TitleVerdict &madeUp)
{
    // The made-up term goes last, so first finds a known title before it when both share an
    // outcome, and the constLast check below can tell them apart.
    QList<TitleVerdict> all = known;
    all << madeUp;
    const auto first = [&](Outcome wanted) -> const TitleVerdict * {
        const auto found = std::find_if(all.cbegin(), all.cend(),
                                        [&](const TitleVerdict &title) { return outcomeOf(title.page) == wanted; });
        return found == all.cend() ? nullptr : &*found;
    };
    const auto because = [](const TitleVerdict &title) {
        return QStringLiteral("%1: %2").arg(quoted(title.term), title.page.reason);
    };
    SiteHealth health;
    health.partlyChecked = known.isEmpty();
    // A refusal or a failing address explains whatever else the pages showed.
    if (const TitleVerdict *blocked = first(Outcome::Blocked)) {
        health.group = HealthGroup::Blocked;
        health.why = because(*blocked);
    } else if (const TitleVerdict *broken = first(Outcome::Broken)) {
        health.group = HealthGroup::BrokenTemplate;
        health.why = because(*broken);
    } else if (const TitleVerdict *down = first(Outcome::Down)) {
        // Down for one search and answering the other is still down: it cannot be checked.
        health.group = HealthGroup::SiteDown;
        health.why = because(*down);
    } else if (const TitleVerdict *unclear = first(Outcome::Unclear)) {
        health.group = HealthGroup::CannotTell;
        health.why = because(*unclear);
    } else if (outcomeOf(madeUp.page) == Outcome::Listed) {
        health.group = HealthGroup::CannotTell;
        health.why = QStringLiteral("the made-up term %1 is listed: %2").arg(quoted(madeUp.term), madeUp.page.evidence);
    } else if (const TitleVerdict *gone = first(Outcome::NotListed); gone && gone != &all.constLast()) {
        health.group = HealthGroup::KnownTitleGone;
        health.why = QStringLiteral("%1 is not listed: %2").arg(quoted(gone->term), gone->page.reason);
    } else {
        health.group = HealthGroup::Works;
        health.why = known.isEmpty()
            ? QStringLiteral("the made-up term is not listed; no known title to search")
            : QStringLiteral("the known titles are listed and the made-up term is not");
    }
    return health;
}

QStringList networkFaults(const QList<SiteCheck> &sites)
{
    const qsizetype total = sites.size();
    // More than 5%, and never a single site.
    const auto many = [total](qsizetype count) { return count >= 2 && count * 20 > total; };
    QMap<int, qsizetype> byGroup;
    QMap<int, qsizetype> byStatus;
    for (const SiteCheck &site : sites) {
        // Working sites count toward the total but toward no group or status.
        if (site.health.group == HealthGroup::Works)
            continue;
        ++byGroup[int(site.health.group)];
        // Each status is counted once per site, however many of its searches returned it.
        QList<int> statuses;
        for (const TitleVerdict &title : site.known + QList<TitleVerdict> {site.madeUp}) {
            if (title.page.httpStatus >= 400 && !statuses.contains(title.page.httpStatus))
                statuses << title.page.httpStatus;
        }
        for (const int status : statuses)
            ++byStatus[status];
    }
    QStringList faults;
    // QMap keeps its keys sorted, so group faults come in enum value order and status faults from
    // the lowest status up.
    for (auto group = byGroup.cbegin(); group != byGroup.cend(); ++group) {
        if (many(group.value()))
            faults << QStringLiteral("%1 of %2 sites: %3").arg(group.value()).arg(total)
                          .arg(healthGroupText(HealthGroup(group.key())));
    }
    for (auto status = byStatus.cbegin(); status != byStatus.cend(); ++status) {
        if (many(status.value()))
            faults << QStringLiteral("%1 of %2 sites answered HTTP %3").arg(status.value()).arg(total).arg(status.key());
    }
    return faults;
}

QString madeUpTerm(QRandomGenerator &random)
{
    // Rare words from two lists: a pair of them with a number names nothing.
    static const std::array<const char *, 16> firsts {
        "quillwort", "sorrel", "tamarack", "bryony", "lovage", "sedum", "vetchling", "fescue",
        "yarrowby", "cinquefoil", "woad", "madder", "agrimony", "sainfoin", "tansy", "burnet",
    };
    static const std::array<const char *, 16> seconds {
        "ossuary", "zither", "gimbal", "orrery", "quern", "astrolabe", "bodkin", "tholepin",
        "fipple", "cresset", "sextant", "lanyard", "wimble", "ferrule", "spurtle", "dibber",
    };
    // bounded(16) gives 0 to 15, so at stays inside the list.
    const QString first = QString::fromLatin1(firsts.at(random.bounded(int(firsts.size()))));
    const QString second = QString::fromLatin1(seconds.at(random.bounded(int(seconds.size()))));
    // The number runs from 10000 to 99999, for example "sorrel quern 48213": 256 word pairs times
    // 90000 numbers.
    return QStringLiteral("%1 %2 %3").arg(first, second).arg(random.bounded(10000, 100000));
}

} // namespace bw::health
