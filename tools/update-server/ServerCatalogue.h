#pragma once

#include "common/MakerAddresses.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <QVersionNumber>

#include <memory>
#include <optional>
#include <vector>

namespace bw::updateserver {

class ServerCatalogue;

// A reply as pieces of bytes that live in the reading of the catalogue it came from
// (or in constants), so that a full catalogue is not copied for every request. The
// pieces stay valid as long as `source` lives.
struct Reply
{
    std::shared_ptr<const ServerCatalogue> source;
    QList<QByteArrayView> pieces;

    qsizetype size() const;
    QByteArray bytes() const;
};

// One reading of a server-side catalogue folder, made once and shared by every
// reply until the folder changes (CatalogueFolder watches it):
//
//   server.ini   [program] version=1.2.0, download=<page of the new version>
//                [addresses] changed=<when the request addresses last changed>
//                [pages] thankyou=<page shown after an image update> (optional)
//   sites.tsv    SearchID, SearchName, SearchURL, SearchType, PostData, ActionURL, LastUpdate
//   deleted.tsv  SearchID, DeletedAt
//   images.tsv   IMGID, ImageName, File, ImageLink, LastUpdate; File names a picture
//                in the folder's pictures/ folder, and an image whose picture lies
//                outside it (by its name or through a link) is refused
//
// The .tsv files are tab-separated with a header line naming the columns (any
// order); lines starting with "#" are comments. Dates are ISO 8601; they are
// compared with a request's since date to the minute, as requests carry it, so a
// change made at 10:00:30 is sent once and not again to a client that has it.
// Rows are sent oldest change first, so of two rows for one site the newer wins.
class ServerCatalogue : public std::enable_shared_from_this<ServerCatalogue>
{
public:
    // publicUrl: how clients reach this server, e.g. "http://127.0.0.1:8080".
    static std::shared_ptr<const ServerCatalogue> read(const QString &folder, const QString &publicUrl);

    // The paths of the program's own default addresses.
    static inline const QString sitesPath = maker::updateSitesPath;
    static inline const QString databasePath = maker::updateDatabasePath;
    static inline const QString imagesPath = maker::updateImagesPath;
    static inline const QString thankYouPath = maker::thankYouPath;
    static inline const QString picturesPath = QStringLiteral("/pictures/");

    // Replies to the three requests, envelope included.
    Reply sitesReply(const QUrlQuery &query) const;
    Reply databaseReply(const QUrlQuery &query) const;
    Reply imagesReply(const QUrlQuery &query) const;

    // The bytes of a picture named in images.tsv; nothing for any other name.
    std::optional<Reply> picture(const QString &file) const;

    // The files this reading depends on, pictures included (some may be missing).
    const QStringList &files() const { return m_files; }

    // A line for each entry of the folder that was refused, naming it.
    const QStringList &refusals() const { return m_refusals; }

    // The since date of a request: MO<n>, DA<n>, YE<n>, HO<n>, MI<n>.
    static std::optional<QDateTime> sinceOf(const QUrlQuery &query, const QString &suffix = {});
    // A date as the server writes it: month/day/year and a 12-hour time.
    static QString replyDate(const QDateTime &when);

    // The records of one kind joined by their delimiter, oldest change first; those
    // changed after a date are a tail of the bytes.
    struct ChangeList
    {
        QByteArray joined;
        std::vector<QDateTime> changed;
        std::vector<qsizetype> starts;

        // The records changed after `since` (to the minute); empty when none.
        QByteArrayView after(const QDateTime &since) const;
    };

private:
    ServerCatalogue() = default;

    Reply reply(QList<QByteArrayView> pieces) const;

    QStringList m_files;
    QStringList m_refusals;
    QByteArray m_updateAvailable;
    QByteArray m_addresses;
    QDateTime m_addressesChanged;
    QVersionNumber m_currentVersion;
    ChangeList m_sites;
    ChangeList m_deleted;
    QByteArray m_deletedTail;
    ChangeList m_images;
    QByteArray m_thankYou;
    QHash<QString, QByteArray> m_pictures;
};

} // namespace bw::updateserver
