#pragma once

#include <QString>
#include <Qt>

// Text from outside the program (page titles, site names, terms, addresses,
// reasons, evidence) is shown as the characters it holds, whatever it looks like:
// never read as markup, a shortcut key or a window's placeholder. Every widget
// that shows such text takes it through here.
namespace bw {

// The format of labels and message boxes: their text is drawn as it is. (Left to
// guess, Qt reads a text that looks like markup as markup, pictures and all.)
inline constexpr Qt::TextFormat shownTextFormat = Qt::PlainText;

// For tooltips, which have no format of their own and are read as markup when
// they look like it: the text as markup that draws exactly its characters, spaces
// and line breaks kept, or the text itself where Qt reads it as plain already.
// Empty stays empty (no tooltip).
QString toolTipText(const QString &text);

// For tab bars, where '&' marks the tab's shortcut key: each '&' drawn as itself;
// fromTabBarText reads such a text back.
QString tabBarText(const QString &text);
QString fromTabBarText(const QString &shown);

// For window captions, where "[*]" marks the place of the unsaved-changes star.
QString windowTitleText(const QString &text);

} // namespace bw
