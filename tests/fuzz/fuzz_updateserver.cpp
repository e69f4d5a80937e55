// libFuzzer target: any bytes as the query of a request to the update server,
// answered the way the server answers its three requests from a small catalogue.
// Crashes, sanitizer reports and broken invariants are findings: every reply is in
// its envelope, and the sites sent are exactly those changed after the request's
// since date to the minute, oldest first, whatever the date.

#include "ServerCatalogue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <cstdint>
#include <cstdlib>

using bw::updateserver::ServerCatalogue;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

struct Site
{
    QByteArray id;
    QDateTime changed;
};

// Sites changed at times around minute, day, year and century edges, listed out
// of order, one of them twice.
const QList<QByteArray> changes = {"2024-03-01 10:00:59", "1999-12-31 23:59:00", "2024-03-01 10:01:00",
                                   "2000-02-29 12:00:30", "2024-03-01 10:00:00", "2038-01-19 03:14:07",
                                   "1900-01-01 00:00:00", "2024-03-01 10:01:00"};

struct Fixture
{
    Fixture()
    {
        QByteArray rows = "SearchID\tSearchName\tSearchURL\tSearchType\tPostData\tActionURL\tLastUpdate\n";
        for (qsizetype i = 0; i < changes.size(); ++i) {
            const QByteArray id = QByteArray::number(i + 1);
            rows += id + "\tSite " + id + "\tsite.example\t1\ta=1&b=NAKITA\thttps://site.example/\t" + changes[i] + '\n';
            QDateTime changed = QDateTime::fromString(QString::fromLatin1(changes[i]), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            changed.setTimeSpec(Qt::UTC);
            sites.append({id, changed});
        }
        std::stable_sort(sites.begin(), sites.end(), [](const Site &a, const Site &b) { return a.changed < b.changed; });
        QFile file(folder.filePath(QStringLiteral("sites.tsv")));
        require(file.open(QIODevice::WriteOnly) && file.write(rows) == rows.size());
        file.close();
        catalogue = ServerCatalogue::read(folder.path(), QStringLiteral("http://127.0.0.1:8080"));
    }

    QTemporaryDir folder;
    QList<Site> sites;
    std::shared_ptr<const ServerCatalogue> catalogue;
};

// The identifiers of the sites a catalogue reply sends, in order.
QList<QByteArray> sentSites(const QByteArray &body)
{
    QList<QByteArray> sent;
    const QByteArray changed = body.left(body.indexOf("!!########!!"));
    if (changed == "NO UPDATE")
        return sent;
    for (const QString &record : QString::fromUtf8(changed).split(QStringLiteral("!$$!")))
        sent.append(record.section(QStringLiteral("!##!"), 0, 0).toUtf8());
    return sent;
}

// What the server must send for a since date, worked out the slow way.
QList<QByteArray> expectedSites(const Fixture &fixture, const QDateTime &since)
{
    QList<QByteArray> expected;
    for (const Site &site : fixture.sites) {
        const QTime time = site.changed.time();
        if (QDateTime(site.changed.date(), QTime(time.hour(), time.minute()), Qt::UTC) > since)
            expected.append(site.id);
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const Fixture fixture;
    const QUrlQuery query(QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    const QByteArray envelope = "NAKITA IS A DOG!##~~##!";

    require(fixture.catalogue->sitesReply(query).bytes().startsWith(envelope));
    require(fixture.catalogue->imagesReply(query).bytes().startsWith(envelope));

    const QByteArray reply = fixture.catalogue->databaseReply(query).bytes();
    require(reply.startsWith(envelope));
    const std::optional<QDateTime> since = ServerCatalogue::sinceOf(query, QStringLiteral("1"));
    if (since && ServerCatalogue::sinceOf(query, QStringLiteral("2")))
        require(sentSites(reply.mid(envelope.size())) == expectedSites(fixture, *since));
    else
        require(reply.contains("There was and error because of"));
    return 0;
}
