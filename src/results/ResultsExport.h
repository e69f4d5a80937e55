#pragma once

#include "results/RunRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace bw::results {

// What changed for the sites checked in both of two runs of the same term.
struct RunChanges
{
    QList<SiteResult> newlyListed;   // listed now, not before
    QList<SiteResult> noLongerListed; // listed before, not listed now
    QList<SiteResult> newlyBlocked;  // blocked now, not before
};

RunChanges compareRuns(const RunRecord &current, const RunRecord &previous);

// The columns of resultsCsv in order. Term, last, is written only when asked for.
inline const QStringList resultsCsvColumns {
    QStringLiteral("SearchID"), QStringLiteral("Site"),    QStringLiteral("Verdict"), QStringLiteral("Matches"),
    QStringLiteral("HttpStatus"), QStringLiteral("Address"), QStringLiteral("Title"),   QStringLiteral("Checked"),
    QStringLiteral("Reason"),   QStringLiteral("Evidence"), QStringLiteral("Term"),
};

// Verdicts to write out: the names of the columns, and each row's values in their
// order, each a number, a text, or nothing (a null QVariant).
struct ExportTable
{
    QStringList columns;
    QList<QVariantList> rows;
};

// How a table is written.
enum class TableFormat {
    Csv,       // UTF-8, lines ended by CR LF, the header first; fields as csvCell writes them
    JsonLines, // one compact JSON object a line, the column names its keys: numbers, texts, null
};

QByteArray tableBytes(const ExportTable &table, TableFormat format);

// The runs' verdicts, one after the other, in the columns of resultsCsvColumns;
// withTerm adds the Term column at the end, so that a file holding several terms,
// or a shard to merge with others, says which run each line belongs to.
ExportTable resultsTable(const QList<RunRecord> &runs, bool withTerm);

// The runs as CSV: UTF-8, lines ended by CR LF, the header
// SearchID,Site,Verdict,Matches,HttpStatus,Address,Title,Checked,Reason,Evidence, and fields
// quoted as RFC 4180 says. Texts from outside that a spreadsheet would take for a
// formula get a leading apostrophe.
QByteArray resultsCsv(const QList<RunRecord> &runs, bool withTerm);
// One run without the Term column.
QByteArray resultsCsv(const RunRecord &run);

// The first characters before which csvCell puts an apostrophe: those that make a
// spreadsheet read a formula, and the apostrophe itself, so that a reader can take
// the added one off again without mistaking a text's own.
inline const QString csvApostropheBefore = QStringLiteral("=+-@\t\r'");

// One CSV field as resultsCsv writes it: quoted as RFC 4180 says, a text starting
// with one of csvApostropheBefore led by an apostrophe.
QString csvCell(const QString &value);

// The start of a report page up to its open body: the title escaped, a policy that
// allows no scripts nor anything fetched, the shared style and then style.
QString reportHead(const QString &title, const QString &style);

} // namespace bw::results
