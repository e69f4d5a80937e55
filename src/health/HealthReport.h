#pragma once

#include "health/SiteHealth.h"
#include "results/ResultsExport.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace bw::health {

// One self-check of the sites' searches, as the command reports it.
struct HealthRun
{
    QDateTime started;
    QList<SiteCheck> sites;  // in SearchID order
    QStringList networkFaults; // see networkFaults()
};

// The columns of healthTable in order.
inline const QStringList healthCsvColumns {
    QStringLiteral("SearchID"), QStringLiteral("Site"),       QStringLiteral("Group"),
    QStringLiteral("PartlyChecked"), QStringLiteral("Search"), QStringLiteral("Term"),
    QStringLiteral("Verdict"),  QStringLiteral("HttpStatus"), QStringLiteral("Address"),
    QStringLiteral("Reason"),   QStringLiteral("Evidence"),
};

// The run's searches, one row per site and search, in the columns of healthCsvColumns.
results::ExportTable healthTable(const HealthRun &run);

// The run as CSV (see results::tableBytes), fields written as resultsCsv writes them.
QByteArray healthCsv(const HealthRun &run);

// The report page: the network line when the failures look like the network's,
// then each group with its sites, why each is there and the evidence of each
// search. Everything from outside is escaped, only http(s) addresses become links,
// and the page allows no scripts.
QString healthReportHtml(const HealthRun &run);

// One site's outcome for the window: the group in words, why, and each search's
// verdict with its evidence, escaped as the report is.
QString siteTrialHtml(const SiteCheck &site);

// A few lines for the terminal: the sites of each group and the network line, the
// sites' names escaped as terminalText escapes them.
QString healthSummary(const HealthRun &run);

} // namespace bw::health
