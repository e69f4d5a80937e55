#pragma once

#include "catalogue/SiteListItem.h"

#include <QList>
#include <QSet>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// The site list: one item per catalogue site, its name in column 0 and its
// address in the hidden column 1.
namespace bw::catalogue {

// The item with that key, or nullptr.
QTreeWidgetItem *findSiteItem(const QTreeWidget *listView, const QString &key);

// Checks the items whose key has one of the identifiers (exactSiteIdOf), as
// setSitesChecked does, and returns the number of checked items then.
int checkSitesWithIds(QTreeWidget *listView, const QSet<qint64> &exactIds);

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
