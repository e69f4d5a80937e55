#pragma once

#include <QString>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

// The site list: one item per catalogue site, its name in column 0 and its
// address in the hidden column 1.
namespace bw::catalogue {

// Each item keeps its key, "_" followed by the site's SearchID, in this role of
// column 0. A bare number is not used as a key, so the identifier is the key
// without its first character.
inline constexpr int siteKeyRole = Qt::UserRole;
// True on items of retired sites (SearchType above 1), which are shown greyed and
// red but can still be checked.
inline constexpr int ghostedRole = siteKeyRole + 1;

QString siteKey(qint64 searchId);
// The key for an identifier written as text, as the settings keep it.
QString siteKey(const QString &searchId);
// The identifier of a key; nothing when the key is not "_" and a whole number.
std::optional<qint64> siteIdFromKey(const QString &key);
// The item with that key, or nullptr.
QTreeWidgetItem *findSiteItem(const QTreeWidget *listView, const QString &key);

// The name column starts at 1440 twips and grows to fit the longest name at
// 105.007 twips a character; it never shrinks while the list is filled.
inline constexpr int nameColumnFloorTwips = 1440;
inline constexpr double twipsPerNameCharacter = 105.007;

struct NameColumnWidth
{
    float columnTwips;
    int runningTwips;
};

// The new column width and running width when a name of that length is wider than
// the running width; nothing otherwise.
std::optional<NameColumnWidth> widenNameColumn(int runningTwips, qsizetype nameLength);

// Sizes every column to fit both its contents and its header.
void AutoSizeColumns(QTreeWidget *listView);

// Refills the list from tblSearch in the table's own order. On a failure the
// error is shown and logged, and the items added so far stay.
void PopulateBrambleworx(QTreeWidget *listView);

} // namespace bw::catalogue
