// Applying a catalogue reply against the floor: the same rows inserted through the
// same SQLCipher connection in one transaction. Also the parse time of a 5 MB reply.
//
//   bench_update_apply            prints one line per measurement

#include "catalogue/Connection.h"
#include "http/ReplyText.h"
#include "update/ApplyUpdates.h"
#include "update/ReplyGrammar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace bw;

namespace {

QString schema()
{
    QFile file(QStringLiteral(BW_SOURCE_DIR "/data/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("data/schema.sql not found");
    return QString::fromUtf8(file.readAll());
}

// Every record has a change time of its own, as a real reply's records do.
QString recordText(int id)
{
    const QDateTime changed = QDateTime(QDate(2024, 3, 14), QTime(0, 0), Qt::UTC).addSecs(id * 7);
    return QStringLiteral("%1!##!site%1.example!##!Site number %1!##!1!##!q=NAKITA&amp;x=%1!##!"
                          "https://site%1.example/search?q=NAKITA!##!%2")
        .arg(id)
        .arg(QLocale::c().toString(changed, QStringLiteral("M/d/yyyy h:mm:ss AP")));
}

QString setText(int count)
{
    QStringList records;
    records.reserve(count);
    for (int id = 1; id <= count; ++id)
        records.append(recordText(id));
    return records.join(update::recordDelimiter);
}

// A fresh, empty catalogue at the program folder's catalogue path.
void freshCatalogue()
{
    QFile::remove(catalogue::cataloguePath());
    catalogue::createCatalogue(catalogue::cataloguePath(), catalogue::cataloguePassword(), schema());
}

double applySeconds(const QString &set, int count)
{
    freshCatalogue();
    QElapsedTimer timer;
    timer.start();
    const long applied = update::ProcessUpdateData(set);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (applied != count)
        qFatal("applied %ld of %d records", applied, count);
    return seconds;
}

double floorSeconds(const QList<update::SiteRecord> &rows)
{
    freshCatalogue();
    QElapsedTimer timer;
    timer.start();
    catalogue::Connection connection;
    catalogue::Transaction transaction(connection);
    catalogue::Statement insert = connection.prepare(
        QStringLiteral("INSERT INTO tblSearch (SearchURL, SearchName, SearchType, PostData, ActionURL, LastUpdate, "
                       "SearchID) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const update::SiteRecord &site : rows) {
        insert.bindAll({site.searchUrl, site.searchName, site.searchType, site.postData, site.actionUrl,
                        site.lastUpdate, site.searchId});
        insert.run();
        insert.reset();
    }
    transaction.commit();
    return timer.nsecsElapsed() / 1e9;
}

template<typename Measure>
double best(int runs, Measure measure)
{
    double fastest = 1e9;
    for (int i = 0; i < runs; ++i)
        fastest = std::min(fastest, measure());
    return fastest;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("BRAMBLEWORX_HOME", home.path().toLocal8Bit());
    qputenv("BRAMBLEWORX_CONFIG", home.filePath(QStringLiteral("settings.json")).toLocal8Bit());

    for (const int count : {10000, 100000}) {
        const QString set = setText(count);
        const QList<update::SiteRecord> rows = update::parseSiteRecords(set, QStringLiteral("bench"));
        const int runs = count > 10000 ? 2 : 3;
        const double apply = best(runs, [&] { return applySeconds(set, count); });
        const double floor = best(runs, [&] { return floorSeconds(rows); });
        std::printf("%6d records: apply %8.0f records/s (%.3f s), floor %8.0f records/s (%.3f s), ratio %.2f\n",
                    count, count / apply, apply, count / floor, floor, apply / floor);
    }

    // A reply of about 5 MB, from bytes to checked records.
    QString reply = update::envelopeMarker + update::envelopeEnd;
    int records = 0;
    QStringList parts;
    for (qsizetype size = reply.size(); size < 5 * 1024 * 1024; ++records) {
        parts.append(recordText(records + 1));
        size += parts.last().size() + update::recordDelimiter.size();
    }
    const QByteArray bytes = (reply + parts.join(update::recordDelimiter) + update::setDelimiter + update::noUpdate).toUtf8();
    const double parse = best(3, [&] {
        QElapsedTimer timer;
        timer.start();
        const QString body = update::openEnvelope(http::replyText(bytes), QStringLiteral("bench"));
        const QString changed = body.left(body.indexOf(update::setDelimiter));
        if (update::parseSiteRecords(changed, QStringLiteral("bench")).size() != records)
            qFatal("parse lost records");
        return timer.nsecsElapsed() / 1e9;
    });
    std::printf("parse of a %.1f MB reply (%d records): %.3f s\n", bytes.size() / 1048576.0, records, parse);
    return 0;
}
