/*
 * Reads and writes the pictures kept in tblImage and places the sample banner and splash files.
 * GetImageFromDB looks up a row by name, updates the banner link from it, then turns the stored
 * bytes from LoadImage into a QImage. SaveImage reads a file in the pieces imageChunkSizes gives
 * and stores them with one UPDATE. GetImageFromDB, SaveImage and Swap_Images catch AppError
 * themselves and only log it, so callers get a null or empty result, or an unchanged field,
 * instead of an exception.
 */
#include "catalogue/StoredImages.h"

#include "catalogue/Connection.h"
#include "catalogue/ProgramState.h"
#include "common/AppPaths.h"
#include "common/ErrorLog.h"
#include "common/MakerAddresses.h"
#include "common/ProgramInfo.h"
#include "common/WebAddress.h"

#include <QFile>

namespace bw::catalogue {

namespace {

constexpr qint64 chunkSize = 1024;

// The numbers the platform gives these file and picture failures.
constexpr qint32 fileNotFound = 53;
constexpr qint32 fileAccessError = 75;
constexpr qint32 invalidPicture = 481;
constexpr qint32 invalidUseOfNull = 94;

const QString bannerName = QStringLiteral("banner");
const QString splashName = QStringLiteral("splash");
const QString guidPlaceholder = QStringLiteral("<GUID>");

// Chooses the not-found error when the file is absent at the time of the call, otherwise the
// access error carrying QFile's own errorString.
AppError fileError(const QFile &file)
{
    if (!file.exists())
        return AppError(fileNotFound, QStringLiteral("File not found: ") + file.fileName(), program::productName);
    return AppError(fileAccessError, QStringLiteral("Path/File access error: %1: %2").arg(file.fileName(), file.errorString()),
                    program::productName);
}

void updateBannerLink(const QString &imageName, const QVariant &imageLink)
{
    // Only the row named banner, compared lower-cased, carries a link, and a NULL link changes
    // nothing.
    if (imageLink.isNull() || imageName.toLower() != bannerName)
        return;
    // An empty string restores the home page; any other text must pass isWebAddress, and its GUID
    // marker is replaced on a copy because the const link cannot be changed in place.
    const QString link = imageLink.toString();
    if (link.isEmpty()) {
        setBannerLink(maker::homePage);
        return;
    }
    // The link comes from the update server and is opened on the desktop: only a
    // web address may take the place of the previous one.
    if (isWebAddress(link))
        setBannerLink(QString(link).replace(guidPlaceholder, UserGUID()));
}

} // namespace

QImage GetImageFromDB(const QString &imageName)
{
    try {
        Connection connection;
        Statement row = connection.prepare(
            QStringLiteral("SELECT IMGID,ImageName,Image,ImageLink FROM tblImage WHERE ImageName = ?"));
        row.bind(1, imageName);
        if (!row.next())
            return {};
        // Runs before the picture is read, so the banner link is updated even when the picture
        // then turns out empty or unreadable.
        updateBannerLink(imageName, row.value(3));
        const QByteArray picture = LoadImage(row.value(2));
        // A NULL field was already logged by LoadImage and simply yields a null image here.
        if (picture.isEmpty())
            return {};
        QImage image;
        // A decoding failure is thrown only to reach the catch below, which logs it and returns a
        // null image.
        if (!image.loadFromData(picture))
            throw AppError(invalidPicture, QStringLiteral("Invalid picture"), program::productName);
        return image;
    } catch (const AppError &error) {
        LogOnly(error, QStringLiteral("GetImageFromDB"));
        return {};
    }
}

QByteArray LoadImage(const QVariant &field)
{
    if (field.isNull()) {
        LogOnly(AppError(invalidUseOfNull, QStringLiteral("Invalid use of Null"), program::productName),
                QStringLiteral("LoadImage"));
        return {};
    }
    return field.toByteArray();
}

QList<qint64> imageChunkSizes(qint64 length)
{
    QList<qint64> sizes;
    // Example: length 2500 gives 452, then 1024 twice; 2048 gives two blocks of 1024; 0 gives an
    // empty list, so nothing is read.
    if (length % chunkSize != 0)
        sizes.append(length % chunkSize);
    for (qint64 block = 0; block < length / chunkSize; ++block)
        sizes.append(chunkSize);
    return sizes;
}

void SaveImage(Connection &connection, qint64 imageId, const QString &filePath)
{
    if (filePath.isEmpty())
        return;
    try {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            throw fileError(file);
        QByteArray picture;
        for (const qint64 size : imageChunkSizes(file.size())) {
            const QByteArray chunk = file.read(size);
            // Each piece must come back at its full size; a shorter read is raised as a file error
            // and logged by the catch.
            if (chunk.size() != size)
                throw fileError(file);
            picture.append(chunk);
        }
        if (picture.isEmpty())
            return;
        // The whole picture is written at once, so a failed read never leaves half
        // a picture behind.
        connection.prepare(QStringLiteral("UPDATE tblImage SET Image = ? WHERE IMGID = ?"))
            .bind(1, picture)
            .bind(2, imageId)
            .run();
    } catch (const AppError &error) {
        LogOnly(error, QStringLiteral("SaveImage"));
    }
}

QString sampleImagePath(const QString &kind)
{
    const QString name = kind.toLower() == bannerName ? QStringLiteral("Banner.gif") : QStringLiteral("Splash.gif");
    return paths::inProgramFolder(QStringLiteral("samples/") + name);
}

void Swap_Images(const QString &kind)
{
    const QString lowered = kind.toLower();
    if (lowered != bannerName && lowered != splashName)
        return;
    try {
        QFile sample(sampleImagePath(lowered));
        if (!sample.exists())
            throw fileError(sample);
        const QString target = paths::inProgramFolder(QStringLiteral("img.tmp"));
        // QFile::copy does not overwrite an existing file, so the old img.tmp is removed first; a
        // removal that fails shows up as the copy failing.
        QFile::remove(target);
        // The error is built from the sample file, so the log names the sample rather than
        // img.tmp.
        if (!sample.copy(target))
            throw fileError(sample);
    } catch (const AppError &error) {
        LogOnly(error, QStringLiteral("Swap_Images"));
    }
}

} // namespace bw::catalogue
