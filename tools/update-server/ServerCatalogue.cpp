/*
 * Builds one reading of a catalogue folder that never changes afterwards. read parses server.ini
 * and the three tables, turning each table into a ChangeList: escaped records joined in date
 * order, with the offset where each begins. The reply methods only choose pieces: prebuilt
 * constants, whole fields, or tails cut from those lists. Each Reply holds the catalogue through
 * shared_from_this, so its views stay valid after CatalogueFolder has swapped in a newer reading.
 */
#include "ServerCatalogue.h"

#include "update/ReplyFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include <algorithm>
#include <utility>

namespace bw::updateserver {

namespace {

// Every reply to the three requests begins with these bytes; picture replies carry none.
const QByteArray envelope = QByteArray(update::reply::envelopeMarker) + update::reply::envelopeEnd;
const QByteArray noUpdate(update::reply::noUpdate);
const QByteArray setDelimiter(update::reply::setDelimiter);
const QByteArray recordDelimiter(update::reply::recordDelimiter);
const QByteArray fieldDelimiter(update::reply::fieldDelimiter);
// Answered whenever a since date, or for sites the version, is missing or unreadable.
const QByteArray missingParameters =
    envelope + update::reply::serverError + QByteArrayLiteral(" missing or invalid parameters.");

using Row = QHash<QString, QString>;

// The rows of a tab-separated file with a header line; none when it is missing.
QList<Row> readTable(const QString &path)
{
    QFile file(path);
    QList<Row> rows;
    // A table that cannot be opened gives no rows, so a missing file reads as an empty list rather
    // than failing the whole reading.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    QStringList columns;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n'));
        // Blank and comment lines are skipped before the header too, so the first other line is
        // taken as the header.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (columns.isEmpty()) {
            columns = cells;
            continue;
        }
        Row row;
        // Cells are matched to the header by position: a short line leaves its last columns empty,
        // and cells past the header are dropped. For example, header "SearchID<tab>LastUpdate" and
        // line "7" give SearchID "7" and an empty LastUpdate.
        for (qsizetype i = 0; i < columns.size(); ++i)
            row.insert(columns[i].trimmed(), cells.value(i));
        rows.append(row);
    }
    return rows;
}

QDateTime isoDate(const QString &text)
{
    // A space, not a "T", separates date and time; an empty or other text gives an invalid date,
    // which changeList then drops.
    QDateTime when = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    when.setTimeSpec(Qt::UTC);
    return when;
}

// Requests carry their since date to the minute only.
bool newerToTheMinute(const QDateTime &changed, const QDateTime &since)
{
    if (!changed.isValid())
        return false;
    const QTime time = changed.time();
    // Seconds are cut off before comparing: a change at 10:00:30 against a since of 10:00 is not
    // newer, so a client that asked at 10:00 gets it once and not again.
    return QDateTime(changed.date(), QTime(time.hour(), time.minute()), Qt::UTC) > since;
}

// Clients turn "&amp;" back into "&".
QByteArray escaped(QString field)
{
    // Escaped per field before joining, so the delimiters added afterwards are left as they are.
    return field.replace(QLatin1Char('&'), QLatin1String(update::reply::escapedAmpersand)).toUtf8();
}

QByteArray joinFields(const QStringList &fields)
{
    QList<QByteArray> escapedFields;
    for (const QString &field : fields)
        escapedFields.append(escaped(field));
    return escapedFields.join(fieldDelimiter);
}

using Change = std::pair<QDateTime, QByteArray>;

// Whether a path named inside a folder leads to a file inside it through any
// links; a file not there yet is judged again when it appears, as the folder is
// read again then.
bool leadsInside(const QString &folder, const QString &path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    // An empty canonical path means nothing is there yet, which passes. The added "/" keeps a
    // sibling folder such as "pictures2" from passing as inside.
    return file.isEmpty() || file.startsWith(QFileInfo(folder).canonicalFilePath() + QLatin1Char('/'));
}

// Changes without a date are never sent.
ServerCatalogue::ChangeList changeList(std::vector<Change> changes, const QByteArray &delimiter)
{
    std::erase_if(changes, [](const Change &change) { return !change.first.isValid(); });
    // The sort is stable, so rows with the same date keep the order of the file.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change &a, const Change &b) { return a.first < b.first; });
    ServerCatalogue::ChangeList list;
    for (const auto &[changed, record] : changes) {
        if (!list.joined.isEmpty())
            list.joined += delimiter;
        list.changed.push_back(changed);
        // Recorded after the delimiter, so a tail starts at a record: records "a" and "b" give
        // starts 0 and 1 plus the delimiter's length.
        list.starts.push_back(list.joined.size());
        list.joined += record;
    }
    return list;
}

} // namespace

qsizetype Reply::size() const
{
    qsizetype total = 0;
    for (const QByteArrayView piece : pieces)
        total += piece.size();
    return total;
}

QByteArray Reply::bytes() const
{
    QByteArray joined;
    joined.reserve(size());
    for (const QByteArrayView piece : pieces)
        joined += piece;
    return joined;
}

QByteArrayView ServerCatalogue::ChangeList::after(const QDateTime &since) const
{
    // Needs `changed` to be in ascending order, which changeList keeps; it finds the first record
    // newer than since.
    const auto first = std::partition_point(changed.begin(), changed.end(),
                                            [&since](const QDateTime &when) { return !newerToTheMinute(when, since); });
    if (first == changed.end())
        return {};
    return QByteArrayView(joined).sliced(starts[std::size_t(first - changed.begin())]);
}

std::shared_ptr<const ServerCatalogue> ServerCatalogue::read(const QString &folder, const QString &publicUrl)
{
    // Built with new because the constructor is private; the shared_ptr owner is what
    // shared_from_this needs later.
    std::shared_ptr<ServerCatalogue> catalogue(new ServerCatalogue);
    const QString settingsFile = folder + QStringLiteral("/server.ini");
    const QString sitesFile = folder + QStringLiteral("/sites.tsv");
    const QString deletedFile = folder + QStringLiteral("/deleted.tsv");
    const QString imagesFile = folder + QStringLiteral("/images.tsv");
    // The four fixed files are watched even when missing, so one appearing later makes the folder
    // be read again.
    catalogue->m_files = {settingsFile, sitesFile, deletedFile, imagesFile};

    const QSettings settings(settingsFile, QSettings::IniFormat);
    catalogue->m_currentVersion =
        QVersionNumber::fromString(settings.value(QStringLiteral("program/version")).toString());
    catalogue->m_updateAvailable =
        envelope + update::reply::updateAvailable
        + settings.value(QStringLiteral("program/download")).toString().toUtf8();
    catalogue->m_addressesChanged = isoDate(settings.value(QStringLiteral("addresses/changed")).toString());
    // The addresses reply is a "0" field, the three request addresses under publicUrl and the date
    // they changed.
    catalogue->m_addresses = envelope
        + joinFields({QStringLiteral("0"), publicUrl + databasePath, publicUrl + imagesPath, publicUrl + sitesPath,
                      replyDate(catalogue->m_addressesChanged)});
    catalogue->m_thankYou =
        settings.value(QStringLiteral("pages/thankyou"), publicUrl + thankYouPath).toString().toUtf8();

    std::vector<Change> sites;
    for (const Row &site : readTable(sitesFile)) {
        const QDateTime changed = isoDate(site.value(QStringLiteral("LastUpdate")));
        sites.emplace_back(changed,
                           joinFields({site.value(QStringLiteral("SearchID")), site.value(QStringLiteral("SearchURL")),
                                       site.value(QStringLiteral("SearchName")),
                                       site.value(QStringLiteral("SearchType")), site.value(QStringLiteral("PostData")),
                                       site.value(QStringLiteral("ActionURL")), replyDate(changed)}));
    }
    catalogue->m_sites = changeList(std::move(sites), recordDelimiter);

    std::vector<Change> deletions;
    for (const Row &deletion : readTable(deletedFile))
        deletions.emplace_back(isoDate(deletion.value(QStringLiteral("DeletedAt"))),
                               escaped(deletion.value(QStringLiteral("SearchID"))));
    catalogue->m_deleted = changeList(std::move(deletions), fieldDelimiter);
    // The date of the newest deletion overall, which is also the newest in any tail, so it can be
    // built once and follow each deleted list.
    if (!catalogue->m_deleted.changed.empty())
        catalogue->m_deletedTail = fieldDelimiter + replyDate(catalogue->m_deleted.changed.back()).toUtf8();

    std::vector<Change> images;
    const QString pictures = QDir::cleanPath(folder + QStringLiteral("/pictures"));
    for (const Row &image : readTable(imagesFile)) {
        const QString id = image.value(QStringLiteral("IMGID"));
        const QString file = image.value(QStringLiteral("File"));
        // A name such as "../x.png" cleans to a path beside the pictures folder and fails this
        // test, so it is refused.
        const QString path = QDir::cleanPath(QDir(pictures).filePath(file));
        const bool namedInside = path.startsWith(pictures + QLatin1Char('/'));
        // Known means an earlier row already named this picture: its row is still sent, but the
        // file is neither watched nor read a second time.
        const bool known = catalogue->m_files.contains(path);
        // Watched even when refused: a link may be pointed inside without images.tsv changing.
        if (namedInside && !known)
            catalogue->m_files.append(path);
        // leadsInside follows links, so a name inside the folder that points outside through a
        // link is refused as well.
        if (!namedInside || !leadsInside(pictures, path)) {
            catalogue->m_refusals.append(
                QStringLiteral("images.tsv: image %1: the picture \"%2\" lies outside the pictures folder; the image "
                               "is left out")
                    .arg(id, file));
            continue;
        }
        const QDateTime changed = isoDate(image.value(QStringLiteral("LastUpdate")));
        images.emplace_back(changed, joinFields({id, image.value(QStringLiteral("ImageName")),
                                                 publicUrl + picturesPath + file,
                                                 image.value(QStringLiteral("ImageLink")), replyDate(changed)}));
        // Only the files that images.tsv names are served, nothing else of the folder.
        if (known)
            continue;
        // A picture that cannot be opened is not served, although its row is still sent. It is
        // keyed by the name as written in File, not by the cleaned path.
        QFile picture(path);
        if (picture.open(QIODevice::ReadOnly))
            catalogue->m_pictures.insert(file, picture.readAll());
    }
    catalogue->m_images = changeList(std::move(images), recordDelimiter);
    return catalogue;
}

std::optional<QDateTime> ServerCatalogue::sinceOf(const QUrlQuery &query, const QString &suffix)
{
    int parts[5] = {};
    const char *names[5] = {"MO", "DA", "YE", "HO", "MI"};
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        // A missing item gives an empty value, which fails toInt, so all five parts are needed.
        parts[i] = query.queryItemValue(QLatin1String(names[i]) + suffix).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QDateTime when(QDate(parts[2], parts[0], parts[1]), QTime(parts[3], parts[4]), Qt::UTC);
    // Numbers that do not form a date, such as month 2 and day 30, are refused like missing ones.
    return when.isValid() ? std::optional<QDateTime>(when) : std::nullopt;
}

QString ServerCatalogue::replyDate(const QDateTime &when)
{
    // The C locale keeps "AM" and "PM" the same whatever the system language; month, day and hour
    // are not zero-padded.
    return QLocale::c().toString(when, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

Reply ServerCatalogue::reply(QList<QByteArrayView> pieces) const
{
    return Reply {shared_from_this(), std::move(pieces)};
}

Reply ServerCatalogue::sitesReply(const QUrlQuery &query) const
{
    const std::optional<QDateTime> since = sinceOf(query);
    const QVersionNumber clientVersion = QVersionNumber::fromString(query.queryItemValue(QStringLiteral("VER")));
    // The checks go in order: parameters first, then version, then the addresses date.
    if (!since || clientVersion.isNull())
        return reply({missingParameters});
    // An older client is told to update whatever its since date, e.g. 1.1 against 1.2.0.
    if (clientVersion < m_currentVersion)
        return reply({m_updateAvailable});
    // An invalid addresses date is never newer, so then the answer is always no update.
    if (!newerToTheMinute(m_addressesChanged, *since))
        return reply({envelope, noUpdate});
    return reply({m_addresses});
}

Reply ServerCatalogue::databaseReply(const QUrlQuery &query) const
{
    const std::optional<QDateTime> changedSince = sinceOf(query, QStringLiteral("1"));
    const std::optional<QDateTime> deletedSince = sinceOf(query, QStringLiteral("2"));
    if (!changedSince || !deletedSince)
        return reply({missingParameters});
    const QByteArrayView changed = m_sites.after(*changedSince);
    const QByteArrayView deleted = m_deleted.after(*deletedSince);
    // Laid out as envelope, changed sites or noUpdate, set delimiter, then deletions with the
    // newest deletion date, or noUpdate.
    QList<QByteArrayView> pieces {envelope, changed.isEmpty() ? QByteArrayView(noUpdate) : changed, setDelimiter};
    if (deleted.isEmpty())
        pieces.append(noUpdate);
    else
        pieces.append({deleted, m_deletedTail});
    return reply(std::move(pieces));
}

Reply ServerCatalogue::imagesReply(const QUrlQuery &query) const
{
    const std::optional<QDateTime> since = sinceOf(query);
    if (!since)
        return reply({missingParameters});
    const QByteArrayView changed = m_images.after(*since);
    // The thank-you page is appended whether or not any image changed.
    return reply({envelope, changed.isEmpty() ? QByteArrayView(noUpdate) : changed, setDelimiter, m_thankYou});
}

std::optional<Reply> ServerCatalogue::picture(const QString &file) const
{
    // Only the names read from images.tsv are found, spelled exactly as in its File column.
    const auto found = m_pictures.constFind(file);
    if (found == m_pictures.constEnd())
        return std::nullopt;
    return reply({*found});
}

} // namespace bw::updateserver
