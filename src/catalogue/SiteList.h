#pragma once

#include "catalogue/SiteListRows.h"

#include <QHash>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// The site list: one item per catalogue site, its name in column 0 and its
// address in the hidden column 1.
namespace bw::catalogue {

// Each item keeps its key (siteKey) in this role of column 0.
inline constexpr int siteKeyRole = Qt::UserRole;
// True on items of retired sites (SearchType above 1), which are shown greyed and
// red but can still be checked.
inline constexpr int ghostedRole = siteKeyRole + 1;

// The item with that key, or nullptr.
QTreeWidgetItem *findSiteItem(const QTreeWidget *listView, const QString &key);

// Every item by its key, for finding many items in one pass over the list.
QHash<QString, QTreeWidgetItem *> siteItemsByKey(const QTreeWidget *listView);

// Sets the check box of many items without the handling of a user's check (no
// itemChanged), and repaints the list once.
void setSitesChecked(QTreeWidget *listView, const QList<QTreeWidgetItem *> &items, bool checked);

// Sizes every column to fit both its contents and its header.
void AutoSizeColumns(QTreeWidget *listView);

// Refills the list from tblSearch in the table's own order, without the list's
// signals: whoever refills it restores the checks and what follows from them. On a
// failure the error is shown and logged, and the items added so far stay.
void PopulateBrambleworx(QTreeWidget *listView);

} // namespace bw::catalogue
