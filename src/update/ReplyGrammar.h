#pragma once

#include "common/AppError.h"
#include "update/ReplyFormat.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The text grammar of the update server's replies and the rules for reading it.
namespace bw::update {

inline const QString envelopeEnd = QString::fromLatin1(reply::envelopeEnd);
inline const QString envelopeMarker = QString::fromLatin1(reply::envelopeMarker);
inline const QString setDelimiter = QString::fromLatin1(reply::setDelimiter);
inline const QString recordDelimiter = QString::fromLatin1(reply::recordDelimiter);
inline const QString fieldDelimiter = QString::fromLatin1(reply::fieldDelimiter);
inline const QString noUpdate = QString::fromLatin1(reply::noUpdate);
inline const QString updateAvailable = QString::fromLatin1(reply::updateAvailable);
inline const QString serverError = QString::fromLatin1(reply::serverError);
inline const QString escapedAmpersand = QString::fromLatin1(reply::escapedAmpersand);

// Errors raised by the update steps and by applying their replies.
inline constexpr qint32 updateErrorNumber = AppError::fromHex(0x80040201);
[[noreturn]] void raiseUpdateError(const QString &message, const QString &source);

// Checks the envelope of a reply and returns its body: the reply without any
// "NAKITA IS A DOG!##~~##!". Throws the "(2)" error when the reply has no
// "!##~~##!", the "(1)" error when the text before it is not the marker.
QString openEnvelope(const QString &reply, const QString &source);

// Fields of a record; an empty record has none.
QStringList splitFields(const QString &record);
// "The number of fields was : " + the highest field index (-1 for none).
QString fieldCountMessage(qsizetype fieldCount);

// A whole number, spaces around it allowed; nothing for anything else.
std::optional<qint64> wholeNumber(QStringView text);
// The identifier as a whole number, or the error "The identifier was not a whole number : <text>".
qint64 identifierOf(const QString &text, const QString &source);

// Dates as the server sends them: month/day/year with an optional time (24-hour, or
// 12-hour with AM/PM), or ISO 8601. Anything else is not a date.
std::optional<QDateTime> parseServerDate(QStringView text);
// The catalogue's form of a date: "YYYY-MM-DD HH:MM:SS".
QString catalogueDate(const QDateTime &when);
// The date as a catalogue value, or the error "The date was not valid : <text>".
QString catalogueDateOf(const QString &text, const QString &source);

// The since date used when there is none: 1 January 1900.
QDateTime earliestSince();
// "MO<n>=m&DA<n>=d&YE<n>=y&HO<n>=h&MI<n>=min", each a decimal number without leading zeros.
QString sinceQuery(const QDateTime &since, const QString &suffix = {});

// "&amp;" turned back into "&".
QString unescaped(QStringView text);
// The records of a set; the empty text has none.
QStringList splitRecords(const QString &text);

// The new version's download page when the server-address body announces one
// ("UPDATE_AVAILABLE=" in any letter case): the body without the marker, trimmed.
std::optional<QString> announcedVersionPage(const QString &body);

// The server-address body's five fields, "&amp;" undone first: one not used, the
// catalogue, picture and server-address request addresses, the date of the
// change. Throws the field count error for any other number of fields.
QStringList serverAddressFields(const QString &body, const QString &source);

// A catalogue body's two sets: the changed sites before the first set delimiter,
// the delete list after it. Nothing when the body has no set delimiter.
struct CatalogueSets
{
    QString changed;
    QString deleted;
};
std::optional<CatalogueSets> catalogueSets(const QString &body);

// A picture body's two parts: the picture records and the address of the server's
// own thank-you page. Nothing unless the body splits into exactly two.
struct PictureParts
{
    QString pictures;
    QString thankYouPage;
};
std::optional<PictureParts> pictureParts(const QString &body);

// A delete list, "&amp;" undone first: the sites' identifiers and the date text
// that ends it. Nothing for a list of fewer than two items, which deletes nothing;
// throws the identifier error for an identifier that is not a whole number.
struct DeleteList
{
    QList<qint64> identifiers;
    QString stamp;
};
std::optional<DeleteList> readDeleteList(const QString &listText, const QString &source);

// One site of a catalogue set, checked: whole-number identifier and search kind,
// change time as a catalogue date.
struct SiteRecord
{
    qint64 searchId = 0;
    QString searchUrl;
    QString searchName;
    qint64 searchType = 0;
    QString postData;
    QString actionUrl;
    QString lastUpdate;
};
// Hands each site of a catalogue set (records of 7 fields after "&amp;" is turned
// into "&") to visit, in order; throws the update error naming the first record
// that does not fit, after the records before it were handed over.
void forEachSiteRecord(const QString &setText, const QString &source,
                       const std::function<void(const SiteRecord &)> &visit);

// One picture of a picture set, checked before anything is fetched: whole-number
// identifier, an http or https address for the picture file, the change time as a
// catalogue date.
struct PictureRecord
{
    qint64 imageId = 0;
    QString imageName;
    QString address;
    QString imageLink;
    QString lastUpdate;
};
// The pictures of a picture set (records of 5 fields, "&amp;" undone first), in
// order; throws the update error for the first record that does not fit, and for
// a set without any field delimiter.
QList<PictureRecord> readPictureRecords(const QString &setText, const QString &source);

} // namespace bw::update
