/*
 * Writes the three kinds of update sets into the catalogue: sites added or replaced in tblSearch,
 * sites deleted from it, and pictures renewed in tblImage. Each function reads its set through the
 * reply grammar, which throws AppError on a malformed record. Each opens its own connection and
 * writes inside a transaction that is committed only after the last record. An AppError thrown on
 * the way is caught, logged and turned into -1, or into nothing for the deletes.
 */
#include "update/ApplyUpdates.h"

#include "catalogue/Connection.h"
#include "catalogue/MySites.h"
#include "catalogue/StoredImages.h"
#include "common/AppPaths.h"
#include "common/ErrorLog.h"
#include "http/UrlDownload.h"
#include "settings/SettingsTable.h"
#include "update/ReplyGrammar.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace bw::update {

namespace {

// Holds each parsed record together with its downloaded bytes, so that every picture is fetched
// and checked before any is written.
struct FetchedPicture
{
    PictureRecord record;
    QByteArray picture;
};

// The bytes are taken by value because QBuffer needs a pointer to a non-const array. The image is
// fully decoded, so empty bytes or a file that is not an image give false.
bool isPicture(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    return !reader.read().isNull();
}

// Removes a file when it goes out of scope.
class RemovedAtExit
{
public:
    explicit RemovedAtExit(QString path)
        : m_path(std::move(path))
    {
    }
    // Runs on every way out of ProcessUpdateImages, whether it returns or throws; a file already
    // removed only makes remove return false.
    ~RemovedAtExit() { QFile::remove(m_path); }

private:
    QString m_path;
};

// The user's own sites are numbered where the server never numbers; a record there
// is the server's mistake and is left out, so that it cannot shadow one of them.
void skipMySite(qint64 searchId, const QString &procedure)
{
    AppendToErrorLog(QStringLiteral("%1: the SearchID %2 is in the range of the user's own sites; record skipped")
                         .arg(procedure, QString::number(searchId)));
}

} // namespace

long ProcessUpdateData(const QString &setText, UpdateProgress *progress)
{
    const QString procedure = QStringLiteral("ProcessUpdateData");
    // Reported before parsing starts; 50 follows on both the success and the failure path.
    report(progress, 40);
    try {
        catalogue::Connection connection;
        // A record that fails rolls back the records written before it.
        catalogue::Transaction transaction(connection);
        // A record sets every column of its row: a new identifier adds the row, a
        // known one replaces it.
        catalogue::Statement store = connection.prepare(
            QStringLiteral("INSERT OR REPLACE INTO tblSearch (SearchURL, SearchName, SearchType, PostData, ActionURL, "
                           "LastUpdate, SearchID) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        // Counts only the rows written: a set of 5 records with one in the user's range returns 4.
        long applied = 0;
        // A record with the wrong field count, a bad number or a bad date throws out of this loop,
        // so the commit below is never reached.
        forEachSiteRecord(setText, procedure, [&](const SiteRecord &site) {
            if (catalogue::isMySiteId(site.searchId)) {
                skipMySite(site.searchId, procedure);
                // Returning from the lambda only skips this record; the loop goes on with the next
                // one.
                return;
            }
            // The values follow the INSERT's column list, with SearchID last, not the order of the
            // record's fields.
            store.bindAll({site.searchUrl, site.searchName, site.searchType, site.postData, site.actionUrl,
                           site.lastUpdate, site.searchId});
            store.run();
            // Reset so that the one prepared statement can be bound and run again for the next
            // record.
            store.reset();
            ++applied;
        });
        transaction.commit();
        report(progress, 50);
        return applied;
    } catch (const AppError &error) {
        LogOnly(error, procedure);
        report(progress, 50);
        return -1;
    }
}

void ProcessUpdateDeletes(const QString &listText)
{
    const QString procedure = QStringLiteral("ProcessUpdateDeletes");
    try {
        // A list of fewer than two fields gives nothing, and a non-numeric identifier throws
        // before anything is deleted.
        const std::optional<DeleteList> list = readDeleteList(listText, procedure);
        if (!list)
            return;

        catalogue::Connection connection;
        catalogue::Transaction transaction(connection);
        catalogue::Statement remove = connection.prepare(QStringLiteral("DELETE FROM tblSearch WHERE SearchID = ?"));
        // An identifier with no row deletes nothing and raises no error.
        for (const qint64 identifier : list->identifiers) {
            remove.bind(1, identifier);
            remove.run();
            remove.reset();
        }
        transaction.commit();
        // Saved only after the commit and only when the stamp parses; an unreadable stamp keeps
        // the previous setting while the deletions stand.
        if (const std::optional<QDateTime> when = parseServerDate(list->stamp))
            settings::saveText(settings::setting::LastUpdateDelete, catalogueDate(*when));
    } catch (const AppError &error) {
        LogOnly(error, procedure);
    }
}

long ProcessUpdateImages(const QString &setText, bool useSamplePictures)
{
    const QString procedure = QStringLiteral("ProcessUpdateImages");
    const QString downloaded = paths::inProgramFolder(QStringLiteral("img.tmp"));
    const RemovedAtExit cleanup(downloaded);
    try {
        const QList<PictureRecord> records = readPictureRecords(setText, procedure);

        catalogue::Connection connection;
        catalogue::Statement exists = connection.prepare(QStringLiteral("SELECT 1 FROM tblImage WHERE IMGID = ?"));
        QList<FetchedPicture> pictures;
        for (const PictureRecord &record : records) {
            // One file is reused for every picture; a failed download throws before any row of
            // tblImage is touched.
            if (!DownloadURLToFile(record.address, downloaded))
                raiseUpdateError(QStringLiteral("Data did not download (IMG)."), procedure);
            exists.bind(1, record.imageId);
            // next() finds a row only for a known IMGID, so pictures are renewed but never added.
            const bool found = exists.next();
            exists.reset();
            if (!found)
                raiseUpdateError(QStringLiteral("There is no picture with the identifier %1.").arg(record.imageId),
                                 procedure);
            FetchedPicture picture {record, {}};
            if (useSamplePictures)
                catalogue::Swap_Images(picture.record.imageName);
            QFile file(downloaded);
            if (!file.open(QIODevice::ReadOnly))
                raiseUpdateError(QStringLiteral("Data did not download (IMG)."), procedure);
            picture.picture = file.readAll();
            file.close();
            // Removed as soon as it is read, so that each download starts with no file there.
            QFile::remove(downloaded);
            if (!isPicture(picture.picture))
                raiseUpdateError(QStringLiteral("Data was not a picture (IMG)."), procedure);
            pictures.append(picture);
        }

        // The transaction opens only after every picture has been fetched and checked, so the
        // network time is spent outside it.
        catalogue::Transaction transaction(connection);
        catalogue::Statement update = connection.prepare(QStringLiteral(
            "UPDATE tblImage SET ImageName = ?, Image = ?, ImageLink = ?, LastUpdate = ? WHERE IMGID = ?"));
        for (const FetchedPicture &picture : std::as_const(pictures)) {
            update.bindAll({picture.record.imageName, picture.picture, picture.record.imageLink,
                            picture.record.lastUpdate, picture.record.imageId});
            update.run();
            update.reset();
        }
        transaction.commit();
        // Returns 0 on success, not the number of pictures written.
        return 0;
    } catch (const AppError &error) {
        LogOnly(error, procedure);
        return -1;
    }
}

} // namespace bw::update
