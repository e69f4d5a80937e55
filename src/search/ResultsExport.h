#pragma once

#include "search/RunRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace bw::search {

// What changed for the sites checked in both of two runs of the same term.
struct RunChanges
{
    QList<SiteResult> newlyListed;   // listed now, not before
    QList<SiteResult> noLongerListed; // listed before, not listed now
    QList<SiteResult> newlyBlocked;  // blocked now, not before
};

RunChanges compareRuns(const RunRecord &current, const RunRecord &previous);

// The run as CSV: UTF-8, lines ended by CR LF, the header
// SearchID,Site,Verdict,Matches,HttpStatus,Address,Title,Checked,Reason,Evidence, and fields
// quoted as RFC 4180 says. Texts from outside that a spreadsheet would take for a
// formula get a leading apostrophe.
QByteArray resultsCsv(const RunRecord &run);

// One CSV field as resultsCsv writes it: quoted as RFC 4180 says, a text a
// spreadsheet would take for a formula led by an apostrophe.
QString csvCell(const QString &value);

// The start of a report page up to its open body: the title escaped, a policy that
// allows no scripts nor anything fetched, the shared style and then style.
QString reportHead(const QString &title, const QString &style);

// Writes bytes to a file whole or not at all; false when it could not.
bool saveResultsFile(const QString &path, const QByteArray &bytes);

} // namespace bw::search
