#include "catalogue/SiteListRows.h"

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
    return id && siteKey(*id) == key ? id : std::nullopt;
}

std::optional<NameColumnWidth> widenNameColumn(int runningTwips, qsizetype nameLength)
{
    const double width = static_cast<double>(nameLength) * twipsPerNameCharacter;
    if (width <= runningTwips)
        return std::nullopt;
    return NameColumnWidth {static_cast<float>(width), static_cast<int>(std::lround(width))};
}

SiteListRows::SiteListRows()
    : m_rows(m_connection.prepare(QStringLiteral("SELECT SearchID,SearchName,SearchURL,SearchType FROM tblSearch")))
{
}

std::optional<SiteListEntry> SiteListRows::next()
{
    if (!m_rows.next())
        return std::nullopt;
    return SiteListEntry {siteKey(m_rows.integer(0)), m_rows.text(1), m_rows.text(2).trimmed(), m_rows.integer(3) > 1};
}

} // namespace bw::catalogue
