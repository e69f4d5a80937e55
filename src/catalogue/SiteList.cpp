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
    try {
        SiteListRows rows;
        listView->clear();
        int runningTwips = nameColumnFloorTwips;
        while (const std::optional<SiteListEntry> site = rows.next()) {
            auto *item = new QTreeWidgetItem(listView);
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
        }
    } catch (const AppError &error) {
        ShowAndLogError(error, QStringLiteral("PopulateBrambleworx"), QStringLiteral("PopulateBrambleworx "));
        return;
    }
    AutoSizeColumns(listView);
    listView->setColumnHidden(1, true);
}

} // namespace bw::catalogue
