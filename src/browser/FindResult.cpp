/*
 * Words the find bar's result label from the search text and the engine's match counts.
 */
#include "browser/FindResult.h"

namespace bw::browser {

QString findResultText(const QString &findText, int activeMatch, int numberOfMatches)
{
    // Empty text gives an empty label, no matches gives "Not found", and otherwise, e.g., active 3
    // of 12 gives "3 of 12".
    if (findText.isEmpty())
        return QString();
    if (numberOfMatches <= 0)
        return QStringLiteral("Not found");
    return QStringLiteral("%1 of %2").arg(activeMatch).arg(numberOfMatches);
}

} // namespace bw::browser
