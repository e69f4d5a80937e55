/*
 * Turns outside text into the form each widget kind needs so it draws literally: escaped markup
 * for tooltips, doubled '&' for tab bars, and doubled "[*]" for window captions.
 */
#include "common/OutsideText.h"

#include <QTextDocument>

namespace bw {

QString toolTipText(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // The text is escaped and wrapped in a pre-wrap paragraph, so "<b>x</b>" shows its tags and
    // keeps its spaces and line breaks.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString tabBarText(const QString &text)
{
    // "A&B" becomes "A&&B", which the tab bar draws as "A&B" with no shortcut key.
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString fromTabBarText(const QString &shown)
{
    return QString(shown).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QString windowTitleText(const QString &text)
{
    // Qt draws "[*][*]" as a literal "[*]" rather than as the unsaved-changes marker.
    return QString(text).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

} // namespace bw
