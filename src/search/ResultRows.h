#pragma once

#include "search/PageFacts.h"

#include <QString>

namespace bw::search {

// The name a result row or card goes by, as a person reading the listing takes it:
// its name element (a heading, a title); else its cell under a column of names
// ("Name", "Subject", "Package"); else its first cell that says more than what rows
// say besides their names (actions, sizes, dates, counts, icons) and is not a
// sentence of description. A piece of a sentence around a link never names a row.
// Empty when nothing does.
QString rowName(const ResultRow &row);

} // namespace bw::search
