/*
 * Makes and reads site keys and works out the name column's width. SiteListRows streams the
 * catalogue's rows and then the user's sites as SiteListEntry values. Its constructor prepares the
 * tblSearch query on its own connection and loads all of the user's sites at once. next then steps
 * the query until it ends, and after that hands out those sites.
 */
#include "catalogue/SiteListRows.h"

#include "catalogue/MySites.h"

#include <cmath>

namespace bw::catalogue {

namespace {

const QString keyPrefix = QStringLiteral("_");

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

std::optional<qint64> exactSiteIdFromKey(const QString &key)
{
    const std::optional<qint64> id = siteIdFromKey(key);
    // Round trip: "_017" parses to 17, but siteKey(17) is "_17", so the result is nothing.
    return id && siteKey(*id) == key ? id : std::nullopt;
}

std::optional<NameColumnWidth> widenNameColumn(int runningTwips, qsizetype nameLength)
{
    const double width = static_cast<double>(nameLength) * twipsPerNameCharacter;
    // Example: 20 characters give 2100.14 twips, which is wider than 1440, so the column becomes
    // 2100.14 and the running width 2100.
    if (width <= runningTwips)
        return std::nullopt;
    return NameColumnWidth {static_cast<float>(width), static_cast<int>(std::lround(width))};
}

SiteListRows::SiteListRows()
    : m_rows(m_connection.prepare(QStringLiteral("SELECT SearchID,SearchName,SearchURL,SearchType FROM tblSearch")))
{
    const QList<MySite> mine = MySitesStore::all();
    // Taken from the back, so kept in reverse.
    for (auto site = mine.crbegin(); site != mine.crend(); ++site)
        m_mine << SiteListEntry {siteKey(site->searchId), site->name, site->searchUrl.trimmed(), false, true};
}

std::optional<SiteListEntry> SiteListRows::next()
{
    // A finished statement that is stepped again starts over.
    if (m_catalogueDone || !m_rows.next()) {
        m_catalogueDone = true;
        if (m_mine.isEmpty())
            return std::nullopt;
        return m_mine.takeLast();
    }
    return SiteListEntry {siteKey(m_rows.integer(0)), m_rows.text(1), m_rows.text(2).trimmed(), m_rows.integer(3) > 1};
}

} // namespace bw::catalogue
