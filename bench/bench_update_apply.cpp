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
#include <ctime>

using namespace bw;

namespace {

// Wall-clock and processor time of one run; the processor time stays meaningful
// on a machine that is busy with other work.
struct Timing
{
    double wall = 0;
    double cpu = 0;
};

class Stopwatch
{
public:
    Stopwatch()
    {
        m_wall.start();
        m_cpu = cpuSeconds();
    }
    Timing elapsed() const { return {m_wall.nsecsElapsed() / 1e9, cpuSeconds() - m_cpu}; }

private:
    static double cpuSeconds()
    {
        timespec now {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + now.tv_nsec / 1e9;
    }
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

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

Timing applyTime(const QString &set, int count)
{
    freshCatalogue();
    const Stopwatch watch;
    const long applied = update::ProcessUpdateData(set);
    const Timing timing = watch.elapsed();
    if (applied != count)
        qFatal("applied %ld of %d records", applied, count);
    return timing;
}

Timing floorTime(const QList<update::SiteRecord> &rows)
{
    freshCatalogue();
    const Stopwatch watch;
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
    return watch.elapsed();
}

QList<update::SiteRecord> parsed(const QString &set)
{
    QList<update::SiteRecord> records;
    update::forEachSiteRecord(set, QStringLiteral("bench"), [&records](const update::SiteRecord &site) {
        records.append(site);
    });
    return records;
}

// The fastest of some runs, wall-clock and processor time taken apart.
void keepFastest(Timing &fastest, const Timing &timing)
{
    fastest.wall = std::min(fastest.wall, timing.wall);
    fastest.cpu = std::min(fastest.cpu, timing.cpu);
}

template<typename Measure>
Timing best(int runs, Measure measure)
{
    Timing fastest {1e9, 1e9};
    for (int i = 0; i < runs; ++i)
        keepFastest(fastest, measure());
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
        const QList<update::SiteRecord> rows = parsed(set);
        // Taken in turns, so that both see the same load of a shared machine.
        Timing apply {1e9, 1e9};
        Timing floor {1e9, 1e9};
        for (int run = 0; run < 5; ++run) {
            keepFastest(apply, applyTime(set, count));
            keepFastest(floor, floorTime(rows));
        }
        std::printf("%6d records: apply %7.0f records/s (%.3f s, cpu %.3f s), floor %7.0f records/s (%.3f s, cpu "
                    "%.3f s), ratio %.2f (cpu %.2f)\n",
                    count, count / apply.wall, apply.wall, apply.cpu, count / floor.wall, floor.wall, floor.cpu,
                    apply.wall / floor.wall, apply.cpu / floor.cpu);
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
    const Timing parse = best(3, [&] {
        const Stopwatch watch;
        const QString body = update::openEnvelope(http::replyText(bytes), QStringLiteral("bench"));
        const QString changed = body.left(body.indexOf(update::setDelimiter));
        if (parsed(changed).size() != records)
            qFatal("parse lost records");
        return watch.elapsed();
    });
    std::printf("parse of a %.1f MB reply (%d records): %.3f s (cpu %.3f s)\n", bytes.size() / 1048576.0, records,
                parse.wall, parse.cpu);
    return 0;
}
