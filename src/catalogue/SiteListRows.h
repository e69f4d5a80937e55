#pragma once

#include "catalogue/Connection.h"

#include <QList>
#include <QString>

#include <optional>

// The rows of the site list as the catalogue gives them, and the rules of their
// keys and of the name column's width.
namespace bw::catalogue {

// A site's key is "_" followed by its SearchID. A bare number is not used as a
// key, so the identifier is the key without its first character.
QString siteKey(qint64 searchId);
// The key for an identifier written as text, as the settings keep it.
QString siteKey(const QString &searchId);
// The identifier of a key; nothing when the key is not "_" and a whole number.
std::optional<qint64> siteIdFromKey(const QString &key);
// The identifier of a key that siteKey writes exactly so ("_17", not "_017" or
// "_ 17"): keys that are equal as text then have equal identifiers.
std::optional<qint64> exactSiteIdFromKey(const QString &key);

// The name column starts at 1440 twips and grows to fit the longest name at
// 105.007 twips a character; it never shrinks while the list is filled.
inline constexpr int nameColumnFloorTwips = 1440;
inline constexpr double twipsPerNameCharacter = 105.007;

struct NameColumnWidth
{
    float columnTwips;
    int runningTwips;
};

// The new column width and running width when a name of that length is wider than
// the running width; nothing otherwise.
std::optional<NameColumnWidth> widenNameColumn(int runningTwips, qsizetype nameLength);

// One site of tblSearch, or one of the user's own, as the site list shows it.
struct SiteListEntry
{
    QString key;
    QString name;
    QString address; // SearchURL without surrounding spaces
    bool retired;    // SearchType above 1
    bool mine = false;
};

// Reads the sites of tblSearch one by one, in the table's own order, then the
// user's own sites in name order. Opening either store and reading a row throw
// AppError.
class SiteListRows
{
public:
    SiteListRows();

    // The next site; nothing after the last.
    std::optional<SiteListEntry> next();

private:
    Connection m_connection;
    Statement m_rows;
    bool m_catalogueDone = false;
    QList<SiteListEntry> m_mine;
};

} // namespace bw::catalogue
