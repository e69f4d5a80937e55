// Builds the default catalogue: the schema, sites and pictures kept as text in
// data/, plus the maker's addresses, into one encrypted catalogue file keyed with
// the catalogue's default password.
//
//   bw_catalogue_builder <data folder> <catalogue file>

#include "catalogue/Connection.h"
#include "common/AppError.h"
#include "common/MakerAddresses.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

using namespace bw;

namespace {

// Builds the catalogue at a ".part" path beside the target: createCatalogue makes it from
// schema.sql, then one connection and transaction hold while fill loads sites.tsv and images.tsv.
// fill reads both files through readTable and checks each value with wholeNumber and date. Every
// error goes through fail as an AppError, which main catches by deleting the partial file and
// returning 1. Only after the commit is the partial file renamed over the target.
const QString dateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString builderSource = QStringLiteral("catalogue-builder");

// Every error in this tool is raised here with code 1 and this tool's source name, and main prints
// its description.
[[noreturn]] void fail(const QString &message)
{
    throw AppError(1, message, builderSource);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// A tab-separated table: comment lines start with "#", the first other line names
// the columns, which must be the expected ones in order.
QList<QStringList> readTable(const QString &path, const QStringList &columns)
{
    // Splitting on '\n' and then chopping a trailing '\r' accepts both LF and CRLF files, and the
    // empty line after a final newline is skipped.
    const QStringList lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'));
    QList<QStringList> rows;
    bool headerSeen = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // i + 1 is the 1-based line number in the file, with comment and blank lines counted, so
        // it matches what an editor shows.
        const QString where = QStringLiteral("%1 line %2").arg(path).arg(i + 1);
        if (!headerSeen) {
            // The header must match exactly, in case and order. A file holding only comments or
            // blank lines returns no rows rather than failing.
            if (fields != columns)
                fail(QStringLiteral("%1: the columns must be %2").arg(where, columns.join(QStringLiteral(", "))));
            headerSeen = true;
            continue;
        }
        // For example, with seven expected columns, a row ending in a stray tab splits into eight
        // fields and fails.
        if (fields.size() != columns.size())
            fail(QStringLiteral("%1: %2 fields where %3 are expected").arg(where).arg(fields.size()).arg(columns.size()));
        rows.append(fields);
    }
    return rows;
}

qint64 wholeNumber(const QString &text, const QString &what)
{
    bool isNumber = false;
    const qint64 value = text.toLongLong(&isNumber);
    if (!isNumber)
        fail(QStringLiteral("%1 is not a whole number: %2").arg(what, text));
    return value;
}

QString date(const QString &text)
{
    // Only the check uses the parsed value, and the text is returned unchanged. A date without its
    // time part fails the full pattern.
    if (!QDateTime::fromString(text, dateFormat).isValid())
        fail(QStringLiteral("Not a date in the form YYYY-MM-DD HH:MM:SS: ") + text);
    return text;
}

struct Counts
{
    qsizetype sites = 0;
    qsizetype pictures = 0;
};

Counts fill(catalogue::Connection &connection, const QDir &data)
{
    Counts counts;
    // All dates share one fixed-width format, so comparing them as strings orders them in time.
    // With no site rows, newest stays empty.
    QString newest;
    catalogue::Statement site = connection.prepare(QStringLiteral(
        "INSERT INTO tblSearch(SearchID,SearchName,SearchURL,SearchType,PostData,ActionURL,LastUpdate) "
        "VALUES(?,?,?,?,?,?,?)"));
    const QStringList siteColumns {QStringLiteral("SearchID"), QStringLiteral("SearchName"), QStringLiteral("SearchURL"),
                                   QStringLiteral("SearchType"), QStringLiteral("PostData"), QStringLiteral("ActionURL"),
                                   QStringLiteral("LastUpdate")};
    for (const QStringList &row : readTable(data.filePath(QStringLiteral("sites.tsv")), siteColumns)) {
        const QString lastUpdate = date(row[6]);
        newest = std::max(newest, lastUpdate);
        site.bindAll({wholeNumber(row[0], QStringLiteral("SearchID")), row[1], row[2],
                      wholeNumber(row[3], QStringLiteral("SearchType")), row[4], row[5], lastUpdate})
            .run();
        // Resetting lets the one prepared statement be bound and run again for the next row.
        site.reset();
        ++counts.sites;
    }

    catalogue::Statement image = connection.prepare(
        QStringLiteral("INSERT INTO tblImage(IMGID,ImageName,Image,ImageLink,LastUpdate) VALUES(?,?,?,?,?)"));
    // The File column names a file in the data folder whose bytes go into Image. ImageLink is set
    // only for the row named Banner, in any case, and is null for every other row.
    const QStringList imageColumns {QStringLiteral("IMGID"), QStringLiteral("ImageName"), QStringLiteral("File"),
                                    QStringLiteral("LastUpdate")};
    for (const QStringList &row : readTable(data.filePath(QStringLiteral("images.tsv")), imageColumns)) {
        const bool isBanner = row[1].compare(QStringLiteral("Banner"), Qt::CaseInsensitive) == 0;
        image.bindAll({wholeNumber(row[0], QStringLiteral("IMGID")), row[1], readFile(data.filePath(row[2])),
                       isBanner ? QVariant(maker::bannerLink) : QVariant(), date(row[3])})
            .run();
        image.reset();
        ++counts.pictures;
    }

    // Exactly one tblSiteData row is written, holding the maker's addresses and the newest site
    // LastUpdate. Picture dates are not counted.
    connection.prepare(QStringLiteral(
                           "INSERT INTO tblSiteData(SiteUpdateDB,SiteUpdateIMG,SiteUpdateURLs,LastUpdate) VALUES(?,?,?,?)"))
        .bindAll({maker::updateDatabase, maker::updateImages, maker::updateSites, newest})
        .run();
    return counts;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    // A usage error exits with 2, keeping it apart from build failures, which exit with 1.
    if (args.size() != 3) {
        err << "usage: bw_catalogue_builder <data folder> <catalogue file>\n";
        return 2;
    }
    const QDir data(args[1]);
    const QString target = args[2];
    // Built beside the target and moved over it at the end, so that a failed build
    // never leaves half a catalogue where the program looks for one.
    const QString partial = target + QStringLiteral(".part");
    try {
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Removes any leftover partial file so the catalogue is created from nothing.
        QFile::remove(partial);
        catalogue::createCatalogue(partial, catalogue::defaultCataloguePassword(),
                                   QString::fromUtf8(readFile(data.filePath(QStringLiteral("schema.sql")))));
        Counts counts;
        {
            // The block ends the connection's and transaction's lifetimes before the file is
            // removed and renamed.
            catalogue::Connection connection(partial, catalogue::defaultCataloguePassword());
            catalogue::Transaction transaction(connection);
            counts = fill(connection, data);
            // Reached only when fill returns, so a thrown error never commits.
            transaction.commit();
        }
        // QFile::rename does not replace an existing file, so the old target is removed first.
        QFile::remove(target);
        if (!QFile::rename(partial, target))
            fail(QStringLiteral("Cannot write ") + target);
        QTextStream(stdout) << "Built " << target << ": " << counts.sites << " sites, " << counts.pictures
                            << " pictures\n";
        return 0;
    } catch (const AppError &error) {
        QFile::remove(partial);
        err << "catalogue-builder: " << error.description() << "\n";
        return 1;
    }
}
