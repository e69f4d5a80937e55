#pragma once

#include "verdicts/Verdict.h"

#include <QList>
#include <QString>

namespace bw::results {

// Follows the status bar's summary when the run's verdicts cannot be stored.
inline const QString verdictsNotStoredNotice = QStringLiteral("(not saved: results.db cannot be written)");

// The word the window shows for a verdict: "Listed", "Not listed", "Blocked",
// "Error", "Unknown", and "Checking" while the page still loads.
QString verdictWord(verdicts::Verdict verdict);

// A verdict for a tooltip: the word and the rule that decided, then what it saw:
// "Listed: result link" and "Cafe Notes 2.1 — https://...". Long evidence is cut.
QString verdictNote(const verdicts::PageVerdict &verdict);

// The run in one line for the status bar: "Listed 7, Not listed 3, Blocked 1,
// Error 1". The four main counts always show, zeros included, so the line keeps
// its shape while a run fills; "Unknown" and "Checking" follow only when some site
// has them. Empty when no site has a verdict yet.
QString runSummaryText(const QList<verdicts::Verdict> &verdicts);

} // namespace bw::results
