#include "catalogue/SiteList.h"

#include "catalogue/Connection.h"
#include "common/ErrorLog.h"
#include "common/Twips.h"

#include <QColor>
#include <QTreeWidget>

#include <cmath>

namespace bw::catalogue {

namespace {

const QString keyPrefix = QStringLiteral("_");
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

QString siteKey(qint64 searchId)
{
    return siteKey(QString::number(searchId));
}

QString siteKey(const QString &searchId)
{
    return keyPrefix + searchId;
}

std::optional<qint64> siteIdFromKey(const QString &key)
{
    if (!key.startsWith(keyPrefix))
        return std::nullopt;
    bool isNumber = false;
    const qint64 id = key.mid(keyPrefix.size()).toLongLong(&isNumber);
    return isNumber ? std::optional<qint64>(id) : std::nullopt;
}

QTreeWidgetItem *findSiteItem(const QTreeWidget *listView, const QString &key)
{
    for (int i = 0; i < listView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = listView->topLevelItem(i);
        if (item->data(0, siteKeyRole).toString() == key)
            return item;
    }
    return nullptr;
}

std::optional<NameColumnWidth> widenNameColumn(int runningTwips, qsizetype nameLength)
{
    const double width = static_cast<double>(nameLength) * twipsPerNameCharacter;
    if (width <= runningTwips)
        return std::nullopt;
    return NameColumnWidth {static_cast<float>(width), static_cast<int>(std::lround(width))};
}

void AutoSizeColumns(QTreeWidget *listView)
{
    for (int column = 0; column < listView->columnCount(); ++column)
        listView->resizeColumnToContents(column);
}

void PopulateBrambleworx(QTreeWidget *listView)
{
    try {
        Connection connection;
        Statement rows = connection.prepare(
            QStringLiteral("SELECT SearchID,SearchName,SearchURL,SearchType FROM tblSearch"));
        listView->clear();
        int runningTwips = nameColumnFloorTwips;
        while (rows.next()) {
            const QString key = siteKey(rows.integer(0));
            const QString name = rows.text(1);
            auto *item = new QTreeWidgetItem(listView);
            item->setData(0, siteKeyRole, key);
            item->setText(0, name);
            item->setCheckState(0, Qt::Unchecked);
            item->setText(1, rows.text(2).trimmed());
            if (const auto widened = widenNameColumn(runningTwips, name.size())) {
                listView->setColumnWidth(0, TwipsToPixels(widened->columnTwips, false));
                runningTwips = widened->runningTwips;
            }
            if (rows.integer(3) > 1)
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
