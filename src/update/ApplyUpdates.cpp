#include "update/ApplyUpdates.h"

#include "catalogue/Connection.h"
#include "catalogue/StoredImages.h"
#include "common/AppPaths.h"
#include "common/ErrorLog.h"
#include "common/WebAddress.h"
#include "http/UrlDownload.h"
#include "settings/SettingsTable.h"
#include "update/ReplyGrammar.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace bw::update {

namespace {

struct PictureRecord
{
    qint64 imageId = 0;
    QString imageName;
    QByteArray picture;
    QString imageLink;
    QString lastUpdate;
};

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
    ~RemovedAtExit() { QFile::remove(m_path); }

private:
    QString m_path;
};

} // namespace

long ProcessUpdateData(const QString &setText, UpdateProgress *progress)
{
    const QString procedure = QStringLiteral("ProcessUpdateData");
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
        long applied = 0;
        forEachSiteRecord(setText, procedure, [&](const SiteRecord &site) {
            store.bindAll({site.searchUrl, site.searchName, site.searchType, site.postData, site.actionUrl,
                           site.lastUpdate, site.searchId});
            store.run();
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
        QStringList items = splitFields(unescaped(listText));
        if (items.size() < 2)
            return;
        const QString stamp = items.takeLast();
        QList<qint64> identifiers;
        for (const QString &item : std::as_const(items))
            identifiers.append(identifierOf(item, procedure));

        catalogue::Connection connection;
        catalogue::Transaction transaction(connection);
        catalogue::Statement remove = connection.prepare(QStringLiteral("DELETE FROM tblSearch WHERE SearchID = ?"));
        for (const qint64 identifier : std::as_const(identifiers)) {
            remove.bind(1, identifier);
            remove.run();
            remove.reset();
        }
        transaction.commit();
        if (const std::optional<QDateTime> when = parseServerDate(stamp))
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
        const QString text = unescaped(setText);
        if (!text.contains(fieldDelimiter))
            raiseUpdateError(QStringLiteral("There was no data delimeters."), procedure);

        catalogue::Connection connection;
        catalogue::Statement exists = connection.prepare(QStringLiteral("SELECT 1 FROM tblImage WHERE IMGID = ?"));
        QList<PictureRecord> pictures;
        for (const QString &record : splitRecords(text)) {
            const QStringList fields = splitFields(record);
            if (fields.size() != 5)
                raiseUpdateError(QStringLiteral("Data was incorrect size (IMG)."), procedure);
            PictureRecord picture;
            picture.imageId = identifierOf(fields[0], procedure);
            if (!isWebAddress(fields[2]))
                raiseUpdateError(QStringLiteral("Data was not HyperLink (IMG)."), procedure);
            if (!DownloadURLToFile(fields[2].trimmed(), downloaded))
                raiseUpdateError(QStringLiteral("Data did not download (IMG)."), procedure);
            exists.bind(1, picture.imageId);
            const bool found = exists.next();
            exists.reset();
            if (!found)
                raiseUpdateError(QStringLiteral("There is no picture with the identifier %1.").arg(picture.imageId),
                                 procedure);
            picture.imageName = fields[1];
            if (useSamplePictures)
                catalogue::Swap_Images(picture.imageName);
            QFile file(downloaded);
            if (!file.open(QIODevice::ReadOnly))
                raiseUpdateError(QStringLiteral("Data did not download (IMG)."), procedure);
            picture.picture = file.readAll();
            file.close();
            QFile::remove(downloaded);
            if (!isPicture(picture.picture))
                raiseUpdateError(QStringLiteral("Data was not a picture (IMG)."), procedure);
            picture.imageLink = fields[3];
            picture.lastUpdate = catalogueDateOf(fields[4], procedure);
            pictures.append(picture);
        }

        catalogue::Transaction transaction(connection);
        catalogue::Statement update = connection.prepare(QStringLiteral(
            "UPDATE tblImage SET ImageName = ?, Image = ?, ImageLink = ?, LastUpdate = ? WHERE IMGID = ?"));
        for (const PictureRecord &picture : std::as_const(pictures)) {
            update.bindAll({picture.imageName, picture.picture, picture.imageLink, picture.lastUpdate,
                            picture.imageId});
            update.run();
            update.reset();
        }
        transaction.commit();
        return 0;
    } catch (const AppError &error) {
        LogOnly(error, procedure);
        return -1;
    }
}

} // namespace bw::update
