#pragma once

#include <QString>

// The stored values of the main window and the user options, all text in section
// "Settings", with the defaults their readers use and the text forms they are
// written in.
namespace bw::settings {

namespace name {
inline const QString Height = QStringLiteral("Height");
inline const QString Width = QStringLiteral("Width");
inline const QString Left = QStringLiteral("Left");
inline const QString Top = QStringLiteral("Top");
inline const QString WindowState = QStringLiteral("WindowState");
inline const QString LastSearch = QStringLiteral("LastSearch");
inline const QString SearchParam = QStringLiteral("SearchParam");
inline const QString NewWindow = QStringLiteral("NewWindow");
inline const QString WhenClosingTab = QStringLiteral("WhenClosingTab");
inline const QString AllowAllSearch = QStringLiteral("AllowAllSearch");
inline const QString GoToLastPage = QStringLiteral("GoToLastPage");
inline const QString lstvSelected = QStringLiteral("lstvSelected");
inline const QString ColumnHeaderSorted = QStringLiteral("ColumnHeaderSorted");
inline const QString ColumnHeaderIndex = QStringLiteral("ColumnHeaderIndex");
inline const QString ColumnHeaderIcon = QStringLiteral("ColumnHeaderIcon");
} // namespace name

// Defaults when reading; Left and Top default to the centred position.
namespace fallback {
inline const QString Height = QStringLiteral("8000");
inline const QString Width = QStringLiteral("10800");
inline const QString WindowState = QStringLiteral("0");
inline const QString LastSearch;
inline const QString SearchParam = QStringLiteral("-1");
inline const QString NewWindow = QStringLiteral("True");
inline const QString WhenClosingTab = QStringLiteral("False");
inline const QString AllowAllSearch = QStringLiteral("0");
inline const QString GoToLastPage = QStringLiteral("0");
inline const QString lstvSelected;
inline const QString ColumnHeaderSorted = QStringLiteral("True");
inline const QString ColumnHeaderIndex = QStringLiteral("1");
inline const QString ColumnHeaderIcon = QStringLiteral("UP");
} // namespace fallback

// Sort icons of the site list's column headers.
inline const QString iconUp = QStringLiteral("UP");
inline const QString iconDown = QStringLiteral("DOWN");

// Window states as stored.
inline constexpr int stateNormal = 0;
inline constexpr int stateMinimised = 1;
inline constexpr int stateMaximised = 2;

// Error numbers of a stored text that does not convert.
inline constexpr qint32 errOverflow = 6;
inline constexpr qint32 errTypeMismatch = 13;

// The locale is the program's (the system's unless set otherwise).
// Numbers are written with the locale's decimal separator and no grouping, in
// the shortest form that reads back as the same single-precision value.
QString numberText(double value);
QString booleanText(bool value);

// Readers in the locale's form. They throw AppError errTypeMismatch for text that
// is not a number (or, for Booleans, not "True"/"False" in any letter case), and
// errOverflow for a number beyond a 32-bit integer.
float readSingle(const QString &text);
qint32 readLong(const QString &text);
bool readBoolean(const QString &text);

// The default left (or top) edge: the window centred on the screen, in twips.
double centredEdge(double screenLength, double windowLength);

} // namespace bw::settings
