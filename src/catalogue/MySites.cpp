/*
 * Keeps the user's own search sites in a plain SQLite file in the program folder, apart from the
 * catalogue, and moves them in and out as JSON. Each store method opens its own StoreConnection,
 * which creates the file and its mySites table on demand. all, find and remove first check that
 * the file exists, so reading never creates it. add, update and importJson run in a transaction
 * and check sites with mySiteProblem, comparing names against stored names and the catalogue's
 * tblSearch names, before they insert or update. SearchIDs start at firstMySiteId, so isMySiteId
 * can tell these sites apart from others by value alone.
 */
#include "catalogue/MySites.h"

#include "catalogue/Connection.h"
#include "common/AppPaths.h"
#include "common/WebAddress.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace bw::catalogue {

namespace {

const QString storeSource = QStringLiteral("MySites");
const QString fileFormat = QStringLiteral("brambleworx-my-sites");
constexpr int fileVersion = 1;

const QString schema = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS mySites(SearchID INTEGER PRIMARY KEY AUTOINCREMENT, SearchName TEXT NOT NULL, "
    "SearchURL TEXT NOT NULL, SearchType INTEGER NOT NULL, PostData TEXT, ActionURL TEXT NOT NULL, "
    "KnownTitles TEXT);");
const QString siteColumns = QStringLiteral("SearchID,SearchName,SearchURL,SearchType,PostData,ActionURL,KnownTitles");

[[noreturn]] void refuse(const QString &reason)
{
    throw AppError(MySitesStore::mySiteErrorNumber, reason, storeSource);
}

bool isUsableAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    return isWebAddress(address) && url.isValid() && !url.host().isEmpty();
}

// A connection to the store, made with its table when it is new.
class StoreConnection : public Connection
{
public:
    // An empty password opens the file unkeyed. The schema runs on every connection, and CREATE
    // TABLE IF NOT EXISTS leaves an existing table untouched.
    StoreConnection()
        : Connection(MySitesStore::path(), QString(), Open::CreateIfMissing)
    {
        execute(schema);
    }
};

MySite siteOfRow(const Statement &row)
{
    // Column order follows siteColumns. KnownTitles is stored as one newline-joined text and split
    // back with empty lines dropped, so NULL or empty text gives an empty list.
    return MySite {row.integer(0),
                   row.text(1),
                   row.text(2),
                   static_cast<int>(row.integer(3)),
                   row.text(4),
                   row.text(5),
                   row.text(6).split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
}

QList<MySite> readAll(Connection &connection)
{
    Statement rows = connection.prepare(QStringLiteral("SELECT %1 FROM mySites").arg(siteColumns));
    QList<MySite> sites;
    while (rows.next())
        sites << siteOfRow(rows);
    // Sorted here rather than in SQL, by name and ignoring case, so "apple" comes before "Banana".
    std::sort(sites.begin(), sites.end(), [](const MySite &a, const MySite &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return sites;
}

QStringList catalogueNames()
{
    // With no catalogue file no names are taken. A catalogue that exists but cannot be opened
    // throws AppError from the Connection below.
    if (!QFileInfo::exists(cataloguePath()))
        return {};
    Connection catalogue;
    Statement rows = catalogue.prepare(QStringLiteral("SELECT SearchName FROM tblSearch"));
    QStringList names;
    while (rows.next())
        names << rows.text(0);
    return names;
}

// update passes the edited site's own ID so that its current name does not count against it. add
// passes 0.
QStringList namesBesides(const QList<MySite> &sites, qint64 searchId)
{
    QStringList names;
    for (const MySite &site : sites) {
        if (site.searchId != searchId)
            names << site.name;
    }
    return names;
}

QVariantList rowValues(const MySite &site)
{
    // The order matches the placeholders of insert and replace, which both append the SearchID as
    // the seventh value. PostData is stored only for form sites, so an address site gets NULL even
    // when postData holds text.
    return {site.name.trimmed(), site.searchUrl.trimmed(), site.searchType,
            site.searchType == searchByForm ? QVariant(site.postData) : QVariant(),
            site.actionUrl.trimmed(), site.knownTitles.join(QLatin1Char('\n'))};
}

qint64 insert(Connection &connection, const MySite &site)
{
    // AUTOINCREMENT never gives a removed site's SearchID again; the first one
    // is placed at the start of the user's range.
    Statement next = connection.prepare(
        QStringLiteral("SELECT MAX(?, COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'mySites'), 0) + 1)"));
    // With seq at 41 the next ID is the larger of firstMySiteId and 42. On a new table there is no
    // sequence row, COALESCE gives 0, and the first site gets firstMySiteId.
    next.bind(1, firstMySiteId);
    next.next();
    const qint64 searchId = next.integer(0);
    // Ends the SELECT on this connection before the INSERT runs.
    next.reset();
    Statement add = connection.prepare(QStringLiteral(
        "INSERT INTO mySites(SearchName,SearchURL,SearchType,PostData,ActionURL,KnownTitles,SearchID) "
        "VALUES(?,?,?,?,?,?,?)"));
    // An explicit SearchID above the recorded seq is written back to sqlite_sequence, so the next
    // insert continues from it.
    add.bindAll(rowValues(site) << searchId).run();
    return searchId;
}

void replace(Connection &connection, const MySite &site)
{
    // A SearchID that matches no row updates nothing and raises no error. update checks that the
    // row exists before calling this.
    connection
        .prepare(QStringLiteral("UPDATE mySites SET SearchName=?,SearchURL=?,SearchType=?,PostData=?,ActionURL=?,"
                                "KnownTitles=? WHERE SearchID=?"))
        .bindAll(rowValues(site) << site.searchId)
        .run();
}

} // namespace

bool isMySiteId(qint64 searchId)
{
    return searchId >= firstMySiteId;
}

SearchSite searchSiteOf(const MySite &site)
{
    return SearchSite {site.name, site.searchUrl, site.searchType,
                       site.searchType == searchByForm ? QVariant(site.postData) : QVariant(), site.actionUrl};
}

QString homeOf(const QString &address)
{
    const QUrl url(address.trimmed());
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
               .toString()
        + QLatin1Char('/');
}

// Returns the first problem as a message for the user, or an empty string when the site may be
// saved. Checks run in order: the name, then both addresses, then the placeholder the method
// needs. The name is trimmed and compared ignoring case. The placeholder is looked for, ignoring
// case, in the search address for GET and in the form fields for POST.
QString mySiteProblem(const MySite &site, const QStringList &usedNames)
{
    const QString name = site.name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Give the site a name.");
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
        return QStringLiteral("The name must fit on one line.");
    if (usedNames.contains(name, Qt::CaseInsensitive))
        return QStringLiteral("A site named \"%1\" is in the list already; choose another name.").arg(name);
    if (!isUsableAddress(site.searchUrl.trimmed()))
        return QStringLiteral("The site's address must be a web address beginning with http:// or https://.");
    if (!isUsableAddress(site.actionUrl.trimmed()))
        return QStringLiteral("The search address must be a web address beginning with http:// or https://.");
    if (site.searchType == searchByAddress) {
        if (!site.actionUrl.contains(termPlaceholder, Qt::CaseInsensitive))
            return QStringLiteral("The search address has no %1 to show where the searched words go.")
                .arg(termPlaceholder);
    } else if (site.searchType == searchByForm) {
        if (!site.postData.contains(termPlaceholder, Qt::CaseInsensitive))
            return QStringLiteral("The form's fields have no %1 to show where the searched words go.")
                .arg(termPlaceholder);
    } else {
        // Any searchType other than the two known values is refused.
        return QStringLiteral("Choose whether the site is searched by its address (GET) or by a form (POST).");
    }
    return {};
}

QByteArray mySitesJson(const QList<MySite> &sites)
{
    QJsonArray list;
    for (const MySite &site : sites) {
        QJsonObject entry {{QStringLiteral("name"), site.name},
                           {QStringLiteral("home"), site.searchUrl},
                           {QStringLiteral("method"), site.searchType == searchByForm ? QStringLiteral("POST")
                                                                                      : QStringLiteral("GET")},
                           {QStringLiteral("address"), site.actionUrl},
                           {QStringLiteral("knownTitles"), QJsonArray::fromStringList(site.knownTitles)}};
        if (site.searchType == searchByForm)
            entry.insert(QStringLiteral("form"), site.postData);
        list.append(entry);
    }
    const QJsonObject file {{QStringLiteral("format"), fileFormat},
                            {QStringLiteral("version"), fileVersion},
                            {QStringLiteral("sites"), list}};
    return QJsonDocument(file).toJson(QJsonDocument::Indented);
}

MySitesFile readMySitesJson(const QByteArray &json)
{
    const auto refused = [](const QString &reason) { return MySitesFile {{}, reason}; };
    // Size is checked before any parsing is done.
    if (json.size() > mySitesInputLimit)
        return refused(QStringLiteral("The file is larger than 1 MiB."));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (document.isNull())
        return refused(QStringLiteral("The file is not valid JSON: %1.").arg(parseError.errorString()));
    // A document whose top level is an array gives an empty object here, so it fails the format
    // check below.
    const QJsonObject file = document.object();
    if (file.value(QStringLiteral("format")).toString() != fileFormat)
        return refused(QStringLiteral("The file is not a list of sites exported by Brambleworx."));
    // Only fileVersion exactly is accepted.
    if (file.value(QStringLiteral("version")).toInt() != fileVersion)
        return refused(QStringLiteral("The file was written by a newer version of Brambleworx."));
    if (!file.value(QStringLiteral("sites")).isArray())
        return refused(QStringLiteral("The file has no list of sites."));

    MySitesFile read;
    QStringList names;
    const QJsonArray list = file.value(QStringLiteral("sites")).toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject entry = list.at(i).toObject();
        const QString where = QStringLiteral("Site %1 of the file: ").arg(i + 1);
        // The method is upper-cased, so "post" is accepted. Form text is read even for GET
        // entries, but it is stored only for POST.
        const QString method = entry.value(QStringLiteral("method")).toString().toUpper();
        if (method != QLatin1String("GET") && method != QLatin1String("POST"))
            return refused(where + QStringLiteral("its method must be GET or POST."));
        MySite site;
        site.name = entry.value(QStringLiteral("name")).toString().trimmed();
        site.searchUrl = entry.value(QStringLiteral("home")).toString().trimmed();
        site.searchType = method == QLatin1String("POST") ? searchByForm : searchByAddress;
        site.postData = entry.value(QStringLiteral("form")).toString();
        site.actionUrl = entry.value(QStringLiteral("address")).toString().trimmed();
        for (const QJsonValue title : entry.value(QStringLiteral("knownTitles")).toArray()) {
            if (!title.toString().trimmed().isEmpty())
                site.knownTitles << title.toString().trimmed();
        }
        // Names are checked only against earlier entries of the same file, so a file that names a
        // site twice is refused. The first bad entry refuses the whole file.
        if (const QString problem = mySiteProblem(site, names); !problem.isEmpty())
            return refused(where + problem);
        names << site.name;
        read.sites << site;
    }
    return read;
}

QString MySitesStore::path()
{
    return paths::inProgramFolder(mySitesFileName);
}

QList<MySite> MySitesStore::all()
{
    // Reading makes no file: a program folder without sites of the user's stays so.
    if (!QFileInfo::exists(path()))
        return {};
    StoreConnection connection;
    return readAll(connection);
}

std::optional<MySite> MySitesStore::find(qint64 searchId)
{
    // IDs below firstMySiteId cannot belong to this store, so no file is opened for them.
    if (!isMySiteId(searchId) || !QFileInfo::exists(path()))
        return std::nullopt;
    StoreConnection connection;
    Statement row = connection.prepare(QStringLiteral("SELECT %1 FROM mySites WHERE SearchID = ?").arg(siteColumns));
    row.bind(1, searchId);
    return row.next() ? std::make_optional(siteOfRow(row)) : std::nullopt;
}

qint64 MySitesStore::add(const MySite &site)
{
    StoreConnection connection;
    Transaction transaction(connection);
    // The names are read inside the transaction, which already holds the write lock, so they are
    // the ones present when the insert happens.
    if (const QString problem = mySiteProblem(site, namesBesides(readAll(connection), 0) + catalogueNames());
        !problem.isEmpty())
        refuse(problem);
    const qint64 searchId = insert(connection, site);
    transaction.commit();
    return searchId;
}

void MySitesStore::update(const MySite &site)
{
    StoreConnection connection;
    Transaction transaction(connection);
    const QList<MySite> sites = readAll(connection);
    // A site removed since it was loaded is refused rather than leaving an update that changes
    // nothing.
    if (std::none_of(sites.cbegin(), sites.cend(), [&](const MySite &kept) { return kept.searchId == site.searchId; }))
        refuse(QStringLiteral("That site is no longer among your sites."));
    if (const QString problem = mySiteProblem(site, namesBesides(sites, site.searchId) + catalogueNames());
        !problem.isEmpty())
        refuse(problem);
    replace(connection, site);
    transaction.commit();
}

void MySitesStore::remove(qint64 searchId)
{
    // Removing from a missing file, or removing an ID that is not stored, does nothing.
    if (!QFileInfo::exists(path()))
        return;
    StoreConnection connection;
    connection.prepare(QStringLiteral("DELETE FROM mySites WHERE SearchID = ?")).bind(1, searchId).run();
}

QByteArray MySitesStore::exportJson()
{
    return mySitesJson(all());
}

int MySitesStore::importJson(const QByteArray &json)
{
    const MySitesFile file = readMySitesJson(json);
    if (!file.problem.isEmpty())
        refuse(file.problem);
    // Read before the store's transaction begins; the catalogue connection is closed again when
    // catalogueNames returns.
    const QStringList makerNames = catalogueNames();
    StoreConnection connection;
    Transaction transaction(connection);
    const QList<MySite> kept = readAll(connection);
    // Sites are merged by name, ignoring case. A file site named like a stored one replaces it
    // under the stored SearchID, and the others are added. kept is read once, and readMySitesJson
    // has already refused repeated names within the file.
    for (MySite site : file.sites) {
        // Checked against catalogue names only. A name already in the store is allowed, since a
        // match means replacement.
        if (const QString problem = mySiteProblem(site, makerNames); !problem.isEmpty())
            refuse(problem);
        const auto same = std::find_if(kept.cbegin(), kept.cend(), [&](const MySite &mine) {
            return mine.name.compare(site.name, Qt::CaseInsensitive) == 0;
        });
        if (same == kept.cend()) {
            insert(connection, site);
        } else {
            site.searchId = same->searchId;
            replace(connection, site);
        }
    }
    transaction.commit();
    // The count is every site in the file, replaced and added alike.
    return static_cast<int>(file.sites.size());
}

} // namespace bw::catalogue
