#pragma once

#include "verdicts/Verdict.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace bw::health {

// What searching a site for titles it lists and for a made-up term says about its
// search address.
enum class HealthGroup {
    Works,          // the known titles are listed and the made-up term is not
    SiteDown,       // the site could not be reached
    BrokenTemplate, // the search address itself is not found or fails
    Blocked,        // the site refuses the program (401, 403, 429, walls)
    CannotTell,     // the rule cannot tell present from absent on its pages
    KnownTitleGone, // a known title is not listed while the made-up term is not either
};

// The group's words as the report and the window show them.
QString healthGroupText(HealthGroup group);
// The group's one-word name in the CSV.
QString healthGroupName(HealthGroup group);

// One title searched on one site and what the rule made of its page.
struct TitleVerdict
{
    QString term;
    verdicts::PageVerdict page;
};

// A site's group from its known titles' verdicts and the made-up term's. A site
// without known titles is grouped on the made-up term alone ("partly checked").
struct SiteHealth
{
    HealthGroup group = HealthGroup::Works;
    bool partlyChecked = false; // no known title was searched
    QString why;                // which search put it there, in a few words
};
SiteHealth siteHealth(const QList<TitleVerdict> &known, const TitleVerdict &madeUp);

// One site's place in a self-check, for the run-wide rules and the report.
struct SiteCheck
{
    qint64 searchId = 0;
    QString name;
    QList<TitleVerdict> known;
    TitleVerdict madeUp;
    SiteHealth health;
};

// When many sites fail the same way in one run, the fault is more likely the
// network's (a proxy, a blocked address, no connection) than each site's: more
// than 5% of the sites, and at least 2, in the same failing group or answering
// with the same HTTP error. Each line names one such failure; none when the
// failures look like the sites' own.
QStringList networkFaults(const QList<SiteCheck> &sites);

// A term no site lists: two rare words and a number, fresh from the generator
// each time.
QString madeUpTerm(QRandomGenerator &random);

} // namespace bw::health
