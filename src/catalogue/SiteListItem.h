#pragma once

#include "catalogue/SiteListRows.h"

#include <QTreeWidgetItem>

namespace bw::catalogue {

// Each item keeps its key (siteKey) in this role of column 0.
inline constexpr int siteKeyRole = Qt::UserRole;
// True on items of retired sites (SearchType above 1), which are shown greyed and
// red but can still be checked.
inline constexpr int ghostedRole = siteKeyRole + 1;
// True on the user's own sites, which are shown in italics with a tooltip saying so.
inline constexpr int mineRole = siteKeyRole + 2;

// One site of the site list: its name in column 0, its address in column 1.
//
// It keeps its key, name and address beside the item's own data as well, so that
// finding sites and sorting a list of 100,000 sites compare numbers and strings
// instead of making a QVariant for every look at an item. The order is the one
// QTreeWidgetItem gives: the texts compared case-sensitively, code unit by code unit.
class SiteListItem : public QTreeWidgetItem
{
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    explicit SiteListItem(const SiteListEntry &site);

    const QString &key() const { return m_key; }
    // exactSiteIdFromKey of the key.
    std::optional<qint64> exactSiteId() const { return m_exactSiteId; }

    bool operator<(const QTreeWidgetItem &other) const override;
    void setData(int column, int role, const QVariant &value) override;

private:
    QString m_key;
    std::optional<qint64> m_exactSiteId;
    // Name and address as shown, while nobody has set another text in their place.
    QString m_texts[2];
    bool m_textsKept = false;
};

// The key of an item of the site list.
QString siteKeyOf(const QTreeWidgetItem *item);
// exactSiteIdFromKey of the key of an item of the site list.
std::optional<qint64> exactSiteIdOf(const QTreeWidgetItem *item);

} // namespace bw::catalogue
