#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>

namespace bw::catalogue {

class Connection;

// The stored picture of that name (any case). For the banner, also sets BannerLink
// from the row's ImageLink: "<GUID>" becomes the installation GUID, an empty link
// the maker's home page; a NULL link, or one that is not an http or https address,
// leaves it unchanged.
// A null image without a row or on a failure; failures are logged only.
QImage GetImageFromDB(const QString &imageName);

// The bytes of a stored picture field, decoded from memory: no file of a shared
// temporary folder, where another user's file could block it. Empty for a NULL
// field (logged only).
QByteArray LoadImage(const QVariant &field);

// The pieces in which SaveImage reads a file of that length: the fragment of
// length % 1024 bytes first (when there is one), then whole blocks of 1024.
QList<qint64> imageChunkSizes(qint64 length);

// Stores the file's bytes as the picture of the tblImage row with that IMGID,
// replacing the previous picture. An empty path or an empty file leaves the field
// untouched. Failures are logged only and leave the field as it was.
void SaveImage(Connection &connection, qint64 imageId, const QString &filePath);

// Where the sample pictures for "banner" and "splash" are kept: the program
// folder's samples/ folder, present in a build tree, absent on a user's machine.
QString sampleImagePath(const QString &kind);

// Copies the sample picture of that kind ("banner" or "splash", any case) over
// img.tmp in the program folder; any other kind does nothing. A missing sample is
// logged only and leaves img.tmp as it was.
void Swap_Images(const QString &kind);

} // namespace bw::catalogue
