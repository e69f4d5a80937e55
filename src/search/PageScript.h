#pragma once

#include <QString>

namespace bw::search {

// The script that reads a loaded page for the verdict rules. It runs in a world
// of its own, so the page's scripts can neither see it nor change what it reads,
// and returns the page's facts as JSON text (see factsFromJson). The selector of
// the site's result area, when it has one, marks the links inside it.
QString pageFactsScript(const QString &resultLinksSelector);

} // namespace bw::search
