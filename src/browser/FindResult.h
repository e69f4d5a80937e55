#pragma once

#include <QString>

namespace bw::browser {

// What the find bar says of a search in the page: "3 of 12" (activeMatch of
// numberOfMatches), "Not found", or nothing while there is no text to find.
QString findResultText(const QString &findText, int activeMatch, int numberOfMatches);

} // namespace bw::browser
