#include "ServerCatalogue.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSettings>
#include <QVersionNumber>

namespace bw::updateserver {

namespace {

const QString envelope = QStringLiteral("NAKITA IS A DOG!##~~##!");
const QString noUpdate = QStringLiteral("NO UPDATE");
const QString setDelimiter = QStringLiteral("!!########!!");
const QString recordDelimiter = QStringLiteral("!$$!");
const QString fieldDelimiter = QStringLiteral("!##!");

using Row = QHash<QString, QString>;

// The rows of a tab-separated file with a header line; none when it is missing.
QList<Row> readTable(const QString &path)
{
    QFile file(path);
    QList<Row> rows;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    QStringList columns;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n'));
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (columns.isEmpty()) {
            columns = cells;
            continue;
        }
        Row row;
        for (qsizetype i = 0; i < columns.size(); ++i)
            row.insert(columns[i].trimmed(), cells.value(i));
        rows.append(row);
    }
    return rows;
}

QDateTime isoDate(const QString &text)
{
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
    return QDateTime(changed.date(), QTime(time.hour(), time.minute()), Qt::UTC) > since;
}

// Clients turn "&amp;" back into "&".
QString escaped(QString field)
{
    return field.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
}

QString joinFields(const QStringList &fields)
{
    QStringList escapedFields;
    for (const QString &field : fields)
        escapedFields.append(escaped(field));
    return escapedFields.join(fieldDelimiter);
}

QString missingParameters()
{
    return envelope + QStringLiteral("There was and error because of missing or invalid parameters.");
}

} // namespace

ServerCatalogue::ServerCatalogue(QString folder, QString publicUrl)
    : m_folder(std::move(folder))
    , m_publicUrl(std::move(publicUrl))
{
}

std::optional<QDateTime> ServerCatalogue::sinceOf(const QUrlQuery &query, const QString &suffix)
{
    int parts[5] = {};
    const char *names[5] = {"MO", "DA", "YE", "HO", "MI"};
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        parts[i] = query.queryItemValue(QLatin1String(names[i]) + suffix).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QDateTime when(QDate(parts[2], parts[0], parts[1]), QTime(parts[3], parts[4]), Qt::UTC);
    return when.isValid() ? std::optional<QDateTime>(when) : std::nullopt;
}

QString ServerCatalogue::replyDate(const QDateTime &when)
{
    return QLocale::c().toString(when, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

QString ServerCatalogue::sitesReply(const QUrlQuery &query) const
{
    const std::optional<QDateTime> since = sinceOf(query);
    const QVersionNumber clientVersion = QVersionNumber::fromString(query.queryItemValue(QStringLiteral("VER")));
    if (!since || clientVersion.isNull())
        return missingParameters();

    const QSettings settings(m_folder + QStringLiteral("/server.ini"), QSettings::IniFormat);
    const QVersionNumber current =
        QVersionNumber::fromString(settings.value(QStringLiteral("program/version")).toString());
    if (clientVersion < current)
        return envelope + QStringLiteral("UPDATE_AVAILABLE=") + settings.value(QStringLiteral("program/download")).toString();

    const QDateTime changed = isoDate(settings.value(QStringLiteral("addresses/changed")).toString());
    if (!newerToTheMinute(changed, *since))
        return envelope + noUpdate;
    return envelope
        + joinFields({QStringLiteral("0"), m_publicUrl + databasePath, m_publicUrl + imagesPath,
                      m_publicUrl + sitesPath, replyDate(changed)});
}

QString ServerCatalogue::databaseReply(const QUrlQuery &query) const
{
    const std::optional<QDateTime> changedSince = sinceOf(query, QStringLiteral("1"));
    const std::optional<QDateTime> deletedSince = sinceOf(query, QStringLiteral("2"));
    if (!changedSince || !deletedSince)
        return missingParameters();

    QStringList records;
    for (const Row &site : readTable(m_folder + QStringLiteral("/sites.tsv"))) {
        const QDateTime changed = isoDate(site.value(QStringLiteral("LastUpdate")));
        if (newerToTheMinute(changed, *changedSince)) {
            records.append(joinFields({site.value(QStringLiteral("SearchID")), site.value(QStringLiteral("SearchURL")),
                                       site.value(QStringLiteral("SearchName")),
                                       site.value(QStringLiteral("SearchType")), site.value(QStringLiteral("PostData")),
                                       site.value(QStringLiteral("ActionURL")), replyDate(changed)}));
        }
    }

    QStringList deleted;
    QDateTime newestDeletion;
    for (const Row &deletion : readTable(m_folder + QStringLiteral("/deleted.tsv"))) {
        const QDateTime when = isoDate(deletion.value(QStringLiteral("DeletedAt")));
        if (newerToTheMinute(when, *deletedSince)) {
            deleted.append(escaped(deletion.value(QStringLiteral("SearchID"))));
            if (!newestDeletion.isValid() || when > newestDeletion)
                newestDeletion = when;
        }
    }

    const QString changedSet = records.isEmpty() ? noUpdate : records.join(recordDelimiter);
    const QString deletedSet =
        deleted.isEmpty() ? noUpdate : deleted.join(fieldDelimiter) + fieldDelimiter + replyDate(newestDeletion);
    return envelope + changedSet + setDelimiter + deletedSet;
}

QString ServerCatalogue::imagesReply(const QUrlQuery &query) const
{
    const std::optional<QDateTime> since = sinceOf(query);
    if (!since)
        return missingParameters();

    QStringList records;
    for (const Row &image : readTable(m_folder + QStringLiteral("/images.tsv"))) {
        const QDateTime changed = isoDate(image.value(QStringLiteral("LastUpdate")));
        if (newerToTheMinute(changed, *since)) {
            records.append(joinFields({image.value(QStringLiteral("IMGID")), image.value(QStringLiteral("ImageName")),
                                       m_publicUrl + picturesPath + image.value(QStringLiteral("File")),
                                       image.value(QStringLiteral("ImageLink")), replyDate(changed)}));
        }
    }
    const QSettings settings(m_folder + QStringLiteral("/server.ini"), QSettings::IniFormat);
    const QString thankYou = settings.value(QStringLiteral("pages/thankyou"), m_publicUrl + thankYouPath).toString();
    return envelope + (records.isEmpty() ? noUpdate : records.join(recordDelimiter)) + setDelimiter + thankYou;
}

std::optional<QByteArray> ServerCatalogue::picture(const QString &file) const
{
    // Only the files that images.tsv names are served, nothing else of the folder.
    for (const Row &image : readTable(m_folder + QStringLiteral("/images.tsv"))) {
        if (image.value(QStringLiteral("File")) == file) {
            QFile picture(QDir(m_folder + QStringLiteral("/pictures")).filePath(file));
            if (picture.open(QIODevice::ReadOnly))
                return picture.readAll();
        }
    }
    return std::nullopt;
}

} // namespace bw::updateserver
