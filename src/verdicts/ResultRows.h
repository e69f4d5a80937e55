#pragma once

#include "verdicts/PageFacts.h"

#include <QString>

namespace bw::verdicts {

// The name a result row or card goes by, as a person reading the listing takes it:
// its name element (a heading, a title); else its cell under a column of names
// ("Name", "Subject", "Package"); else its first link that says more than what rows
// say besides their names (actions, sizes, dates, counts, platforms, icons); else,
// when its links say no more than that, its first text that does and is not a
// sentence of description. Empty when nothing names it.
QString rowName(const ResultRow &row);

// The cell that names the row as rowName says, or nullptr; it points into row.
const RowCell *namingCell(const ResultRow &row);

} // namespace bw::verdicts
