#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <type_traits>

// The table of stored values: each row names a value of section "Settings", the
// text its readers take when nothing is stored, and, through the type the program
// holds it as, the text form it is written and read in.
namespace bw::settings {

// The name and default of a stored value, whatever its type.
struct StoredValue
{
    QStringView name;
    QStringView fallback;
};

// A stored value the program holds as T.
template<typename T>
struct Setting : StoredValue
{
    constexpr Setting(QStringView valueName, QStringView defaultText)
        : StoredValue {valueName, defaultText}
    {
    }
};

namespace setting {
// The main window's placement in twips. Left and Top have no default of their own:
// their reader centres the window.
inline constexpr Setting<float> Height {u"Height", u"8000"};
inline constexpr Setting<float> Width {u"Width", u"10800"};
inline constexpr Setting<float> Left {u"Left", u""};
inline constexpr Setting<float> Top {u"Top", u""};
// 0 normal, 1 minimised, 2 maximised.
inline constexpr Setting<qint32> WindowState {u"WindowState", u"0"};
inline constexpr Setting<QString> LastSearch {u"LastSearch", u""};
// The list index of the chosen batch size, -1 for none.
inline constexpr Setting<qint32> SearchParam {u"SearchParam", u"-1"};
inline constexpr Setting<bool> NewWindow {u"NewWindow", u"True"};
inline constexpr Setting<bool> WhenClosingTab {u"WhenClosingTab", u"False"};
inline constexpr Setting<bool> AllowAllSearch {u"AllowAllSearch", u"0"};
inline constexpr Setting<bool> GoToLastPage {u"GoToLastPage", u"0"};
// The SearchIDs of the checked sites, in list order.
inline constexpr Setting<QStringList> lstvSelected {u"lstvSelected", u""};
inline constexpr Setting<bool> ColumnHeaderSorted {u"ColumnHeaderSorted", u"True"};
inline constexpr Setting<qint32> ColumnHeaderIndex {u"ColumnHeaderIndex", u"1"};
// The sort icon on that column's header: "UP" or "DOWN".
inline constexpr Setting<QString> ColumnHeaderIcon {u"ColumnHeaderIcon", u"UP"};
// "True" once the installation GUID is stored.
inline constexpr Setting<bool> bGUIDSet {u"bGUIDSet", u"False"};
// The day of the last update check the start-up question ran, as ISO text (the
// locale's short date in earlier versions).
inline constexpr Setting<QString> MyLastUpdate {u"MyLastUpdate", u""};
// The web address the first tab, the New Home entry and F2 start from; empty for
// the start page shipped with the program. The installation GUID follows "GID=".
inline constexpr Setting<QString> StartPage {u"StartPage", u""};
// Seconds the update client's requests may take to connect and in all; a value
// that is not a positive whole number keeps the default.
inline constexpr Setting<QString> HttpConnectTimeout {u"HttpConnectTimeout", u"15"};
inline constexpr Setting<QString> HttpTotalTimeout {u"HttpTotalTimeout", u"60"};
// Seconds one load of a search page may take before its site counts as an error
// ("time-out"); a value that is not a positive whole number keeps the default.
inline constexpr Setting<QString> PageTimeout {u"PageTimeout", u"30"};
// The date of the last delete list applied, as catalogue text; without it the
// delete list is asked for since the catalogue's newest change.
inline constexpr Setting<QString> LastUpdateDelete {u"LastUpdateDelete", u""};
} // namespace setting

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

// The text forms by the type a value is held as.
template<typename T>
struct TextForm;

template<>
struct TextForm<float>
{
    static QString write(float value) { return numberText(value); }
    static float read(const QString &text) { return readSingle(text); }
};

template<>
struct TextForm<qint32>
{
    static QString write(qint32 value) { return QString::number(value); }
    static qint32 read(const QString &text) { return readLong(text); }
};

template<>
struct TextForm<bool>
{
    static QString write(bool value) { return booleanText(value); }
    static bool read(const QString &text) { return readBoolean(text); }
};

template<>
struct TextForm<QString>
{
    static QString write(const QString &value) { return value; }
    static QString read(const QString &text) { return text; }
};

// Items separated by ",", no trailing comma; "" for none.
template<>
struct TextForm<QStringList>
{
    static QString write(const QStringList &value) { return value.join(QLatin1Char(',')); }
    static QStringList read(const QString &text)
    {
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
    }
};

// The stored text; the row's default (or the one given) when nothing but blanks
// is stored.
QString storedText(const StoredValue &value);
QString storedText(const StoredValue &value, const QString &fallback);

void saveText(const StoredValue &value, const QString &text);

// Writing "" over a value makes the next read take its default.
inline void clear(const StoredValue &value)
{
    saveText(value, QString());
}

// Reads the value in its text form; throws AppError as the readers above do.
template<typename T>
T read(const Setting<T> &setting)
{
    return TextForm<T>::read(storedText(setting));
}

template<typename T>
void save(const Setting<T> &setting, const std::type_identity_t<T> &value)
{
    saveText(setting, TextForm<T>::write(value));
}

// The default left (or top) edge: the window centred on the screen, in twips.
double centredEdge(double screenLength, double windowLength);

} // namespace bw::settings
