#include "catalogue/SiteList.h"

#include "common/ErrorLog.h"
#include "common/Twips.h"

#include <QColor>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace bw::catalogue {

namespace {

const QColor retiredText(255, 0, 0);
const QColor retiredBackground(224, 224, 224);

void showAsRetired(QTreeWidgetItem *item)
{
    item->setData(0, ghostedRole, true);
    for (int column : {0, 1}) {
        item->setForeground(column, retiredText);
        item->setBackground(column, retiredBackground);
    }
}

} // namespace

QTreeWidgetItem *findSiteItem(const QTreeWidget *listView, const QString &key)
{
    for (int i = 0; i < listView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = listView->topLevelItem(i);
        if (item->data(0, siteKeyRole).toString() == key)
            return item;
    }
    return nullptr;
}

QHash<QString, QTreeWidgetItem *> siteItemsByKey(const QTreeWidget *listView)
{
    QHash<QString, QTreeWidgetItem *> items;
    items.reserve(listView->topLevelItemCount());
    for (int i = 0; i < listView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = listView->topLevelItem(i);
        items.insert(item->data(0, siteKeyRole).toString(), item);
    }
    return items;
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
            auto *item = new QTreeWidgetItem;
            item->setData(0, siteKeyRole, site->key);
            item->setText(0, site->name);
            item->setCheckState(0, Qt::Unchecked);
            item->setText(1, site->address);
            if (const auto widened = widenNameColumn(runningTwips, site->name.size())) {
                listView->setColumnWidth(0, TwipsToPixels(widened->columnTwips, false));
                runningTwips = widened->runningTwips;
            }
            if (site->retired)
                showAsRetired(item);
            items.append(item);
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
