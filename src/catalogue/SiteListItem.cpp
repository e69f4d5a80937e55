/*
 * Builds a site list item from a SiteListEntry and keeps plain copies of its key, exact identifier
 * and texts, so that sorting and lookups do not go through QVariant. The setData override keeps
 * those copies in step: a new display or edit text in column 0 or 1 drops the kept texts, and a
 * new key recomputes the identifier. operator< uses the kept texts only while both items still
 * have them, and otherwise falls back to QTreeWidgetItem's comparison.
 */
#include "catalogue/SiteListItem.h"

#include <QColor>
#include <QFont>
#include <QTreeWidget>

namespace bw::catalogue {

namespace {

const QColor retiredText(255, 0, 0);
const QColor retiredBackground(224, 224, 224);

} // namespace

SiteListItem::SiteListItem(const SiteListEntry &site)
    : QTreeWidgetItem(Type)
{
    // Goes through the override, so m_key and m_exactSiteId are set here as well.
    setData(0, siteKeyRole, site.key);
    setText(0, site.name);
    setCheckState(0, Qt::Unchecked);
    setText(1, site.address);
    if (site.retired) {
        setData(0, ghostedRole, true);
        for (int column : {0, 1}) {
            setForeground(column, retiredText);
            setBackground(column, retiredBackground);
        }
    }
    if (site.mine) {
        setData(0, mineRole, true);
        QFont italic = font(0);
        italic.setItalic(true);
        setFont(0, italic);
        setToolTip(0, QStringLiteral("Your own site"));
    }
    // Set after the setText calls, because each of them clears m_textsKept through setData.
    m_texts[0] = site.name;
    m_texts[1] = site.address;
    m_textsKept = true;
}

bool SiteListItem::operator<(const QTreeWidgetItem &other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const auto *site = other.type() == Type ? static_cast<const SiteListItem *>(&other) : nullptr;
    // A sort column other than 0 or 1, changed texts, or an item of another type all use the base
    // order.
    if (column < 0 || column > 1 || !m_textsKept || !site || !site->m_textsKept)
        return QTreeWidgetItem::operator<(other);
    return m_texts[column].compare(site->m_texts[column], Qt::CaseSensitive) < 0;
}

void SiteListItem::setData(int column, int role, const QVariant &value)
{
    if ((column == 0 || column == 1) && (role == Qt::DisplayRole || role == Qt::EditRole))
        m_textsKept = false;
    if (column == 0 && role == siteKeyRole) {
        m_key = value.toString();
        m_exactSiteId = exactSiteIdFromKey(m_key);
    }
    QTreeWidgetItem::setData(column, role, value);
}

QString siteKeyOf(const QTreeWidgetItem *item)
{
    if (item->type() == SiteListItem::Type)
        return static_cast<const SiteListItem *>(item)->key();
    return item->data(0, siteKeyRole).toString();
}

std::optional<qint64> exactSiteIdOf(const QTreeWidgetItem *item)
{
    if (item->type() == SiteListItem::Type)
        return static_cast<const SiteListItem *>(item)->exactSiteId();
    return exactSiteIdFromKey(item->data(0, siteKeyRole).toString());
}

} // namespace bw::catalogue
