#include "catalogue/SiteList.h"

#include "common/ErrorLog.h"
#include "common/Twips.h"

#include <QSignalBlocker>
#include <QTreeWidget>

namespace bw::catalogue {

QTreeWidgetItem *findSiteItem(const QTreeWidget *listView, const QString &key)
{
    for (int i = 0; i < listView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = listView->topLevelItem(i);
        if (siteKeyOf(item) == key)
            return item;
    }
    return nullptr;
}

int checkSitesWithIds(QTreeWidget *listView, const QSet<qint64> &exactIds)
{
    // One pass over the list for both: on a list of 100,000 sites every pass costs.
    // Identifiers rather than keys: a number kept in the item is found without
    // reading the key's text from elsewhere in memory.
    int checked = 0;
    {
        // As in setSitesChecked: no reports of the changed check boxes.
        const QSignalBlocker noReports(listView->model());
        for (int i = 0; i < listView->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = listView->topLevelItem(i);
            if (const std::optional<qint64> id = exactSiteIdOf(item); id && exactIds.contains(*id))
                item->setCheckState(0, Qt::Checked);
            if (item->checkState(0) == Qt::Checked)
                ++checked;
        }
    }
    listView->viewport()->update();
    return checked;
}

void setSitesChecked(QTreeWidget *listView, const QList<QTreeWidgetItem *> &items, bool checked)
{
    {
        // The model reports each change with the item's row, which it looks up
        // by walking the list, and the view measures every reported row again;
        // a check box changes neither the order nor the size of a row.
        const QSignalBlocker noReports(listView->model());
        for (QTreeWidgetItem *item : items)
            item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    listView->viewport()->update();
}

void AutoSizeColumns(QTreeWidget *listView)
{
    for (int column = 0; column < listView->columnCount(); ++column)
        listView->resizeColumnToContents(column);
}

void PopulateBrambleworx(QTreeWidget *listView)
{
    // Filling is not checking: the list's own check handling would follow every
    // new item and rebuild the batch list from a count that is not yet right.
    const QSignalBlocker noItemCheck(listView);
    // Items are made outside the list and added in one go: an item in the list
    // reports every change of its text and check box, and those who listen look at
    // the whole list each time.
    QList<QTreeWidgetItem *> items;
    try {
        SiteListRows rows;
        listView->clear();
        int runningTwips = nameColumnFloorTwips;
        while (const std::optional<SiteListEntry> site = rows.next()) {
            items.append(new SiteListItem(*site));
            if (const auto widened = widenNameColumn(runningTwips, site->name.size())) {
                listView->setColumnWidth(0, TwipsToPixels(widened->columnTwips, false));
                runningTwips = widened->runningTwips;
            }
        }
    } catch (const AppError &error) {
        listView->addTopLevelItems(items);
        ShowAndLogError(error, QStringLiteral("PopulateBrambleworx"), QStringLiteral("PopulateBrambleworx "));
        return;
    }
    listView->addTopLevelItems(items);
    AutoSizeColumns(listView);
    listView->setColumnHidden(1, true);
}

} // namespace bw::catalogue
