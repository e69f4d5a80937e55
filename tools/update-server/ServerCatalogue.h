#pragma once

#include "common/MakerAddresses.h"

#include <QDateTime>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace bw::updateserver {

// The replies of the update server, read from a server-side catalogue folder:
//
//   server.ini   [program] version=1.2.0, download=<page of the new version>
//                [addresses] changed=<when the request addresses last changed>
//                [pages] thankyou=<page shown after an image update> (optional)
//   sites.tsv    SearchID, SearchName, SearchURL, SearchType, PostData, ActionURL, LastUpdate
//   deleted.tsv  SearchID, DeletedAt
//   images.tsv   IMGID, ImageName, File, ImageLink, LastUpdate; File names a picture
//                in the folder's pictures/ folder
//
// The .tsv files are tab-separated with a header line naming the columns (any
// order); lines starting with "#" are comments. Dates are ISO 8601; they are
// compared with a request's since date to the minute, as requests carry it, so a
// change made at 10:00:30 is sent once and not again to a client that has it. The
// folder is read anew for every request, so it can be edited while the server runs.
class ServerCatalogue
{
public:
    // publicUrl: how clients reach this server, e.g. "http://127.0.0.1:8080".
    ServerCatalogue(QString folder, QString publicUrl);

    // The paths of the program's own default addresses.
    static inline const QString sitesPath = maker::updateSitesPath;
    static inline const QString databasePath = maker::updateDatabasePath;
    static inline const QString imagesPath = maker::updateImagesPath;
    static inline const QString thankYouPath = maker::thankYouPath;
    static inline const QString picturesPath = QStringLiteral("/pictures/");

    // Replies to the three requests, envelope included.
    QString sitesReply(const QUrlQuery &query) const;
    QString databaseReply(const QUrlQuery &query) const;
    QString imagesReply(const QUrlQuery &query) const;

    // The bytes of a picture named in images.tsv; nothing for any other name.
    std::optional<QByteArray> picture(const QString &file) const;

    // The since date of a request: MO<n>, DA<n>, YE<n>, HO<n>, MI<n>.
    static std::optional<QDateTime> sinceOf(const QUrlQuery &query, const QString &suffix = {});
    // A date as the server writes it: month/day/year and a 12-hour time.
    static QString replyDate(const QDateTime &when);

private:
    QString m_folder;
    QString m_publicUrl;
};

} // namespace bw::updateserver
