#pragma once

#include "catalogue/SearchSite.h"
#include "common/AppError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The user's own sites: kept in a file of their own beside the catalogue, so that
// an update or a fresh default catalogue never changes them, and numbered from a
// SearchID the update server never hands out.
namespace bw::catalogue {

inline constexpr qint64 firstMySiteId = 1'000'000'000;
inline const QString mySitesFileName = QStringLiteral("mysites.db");
// Files the user hands over (descriptions, exported sites) are refused beyond this.
inline constexpr qint64 mySitesInputLimit = 1024 * 1024;

struct MySite
{
    qint64 searchId = 0;
    QString name;
    QString searchUrl; // the site's home address
    int searchType = searchByAddress;
    QString postData;
    QString actionUrl;
    QStringList knownTitles;

    bool operator==(const MySite &) const = default;
};

bool isMySiteId(qint64 searchId);

// The site as the search request reads catalogue sites.
SearchSite searchSiteOf(const MySite &site);

// The home address of a search address: its scheme, host and port.
QString homeOf(const QString &address);

// What is wrong with the site, in words for the user; empty when nothing is.
// usedNames are the names of the other sites, compared without letter case.
QString mySiteProblem(const MySite &site, const QStringList &usedNames);

// The sites as the JSON file the user exports and imports (no SearchIDs: they
// belong to one program folder).
QByteArray mySitesJson(const QList<MySite> &sites);

// The sites of such a file, or the reason it is refused.
struct MySitesFile
{
    QList<MySite> sites;
    QString problem;
};
MySitesFile readMySitesJson(const QByteArray &json);

// The store of the user's sites, mysites.db in the program folder: plain SQLite,
// as nothing in it is secret. Every call opens and closes its own connection. A
// refused site throws AppError with mySiteErrorNumber and the reason; a file that
// cannot be read or written throws AppError from the database.
class MySitesStore
{
public:
    static constexpr qint32 mySiteErrorNumber = AppError::fromHex(0x80040301);

    static QString path();

    // In name order, without letter case.
    static QList<MySite> all();
    static std::optional<MySite> find(qint64 searchId);
    // Returns the new SearchID; SearchIDs of removed sites are not given again, so a
    // tick kept in the settings never lands on another site.
    static qint64 add(const MySite &site);
    static void update(const MySite &site);
    static void remove(qint64 searchId);

    static QByteArray exportJson();
    // All or nothing. A site named like one of the user's sites replaces it; one
    // named like a catalogue site, or a file that is refused, changes nothing.
    // Returns the number of sites imported.
    static int importJson(const QByteArray &json);
};

} // namespace bw::catalogue
