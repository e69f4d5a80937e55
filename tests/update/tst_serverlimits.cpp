// The reference update server, a real process on 127.0.0.1, against clients that
// hold connections open, drip bytes, or send too much.

#include "support/ReferenceServer.h"
#include "update/RawClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <memory>
#include <vector>

using namespace bw;
using test::RawClient;

namespace {

const QByteArray updatePath = "/brambleworx2/update_db.asp?MO1=1&DA1=1&YE1=1900&HO1=0&MI1=0"
                              "&MO2=1&DA2=1&YE2=1900&HO2=0&MI2=0";
const QByteArray gid = "GID={0F8FAD5B-D9CB-469F-A165-70867728950E}";
constexpr qint64 memoryBoundKiB = 150 * 1024;

// A head as the program's update client sends it, with room for extra fields.
QByteArray updateHead(qint64 bodyLength, const QByteArray &extraFields = {})
{
    return "POST " + updatePath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\n" + extraFields
        + "Content-Length: " + QByteArray::number(bodyLength) + "\r\n\r\n";
}

QByteArray updateRequest(const QByteArray &extraFields = {})
{
    return updateHead(gid.size(), extraFields) + gid;
}

class ServerFolder
{
public:
    ServerFolder()
    {
        write("server.ini", "[program]\nversion=1.0.0\n");
        write("sites.tsv", "SearchID\tSearchName\tSearchURL\tSearchType\tPostData\tActionURL\tLastUpdate\n"
                           "5\tAlpha\talpha.example\t1\t\thttps://alpha.example/?q=NAKITA\t2024-03-01 10:00:00\n");
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("pictures")));
    }
    QString path() const { return m_dir.path(); }

    void write(const char *name, const QByteArray &content)
    {
        QFile file(m_dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }

    // images.tsv with an image for each picture file named, numbered from 1.
    void listImages(const QList<QByteArray> &files)
    {
        QByteArray table = "IMGID\tImageName\tFile\tImageLink\tLastUpdate\n";
        for (qsizetype i = 0; i < files.size(); ++i)
            table += QByteArray::number(i + 1) + "\tImage\t" + files[i]
                + "\thttps://www.thornvale.example/\t2024-03-03 00:00:30\n";
        write("images.tsv", table);
    }

private:
    QTemporaryDir m_dir;
};

// A client of the program's kind: one update request; the status of its reply
// when that came whole within the time.
int answeredStatus(const test::ReferenceServer &server, int withinMs)
{
    RawClient client(server.port());
    if (!client.send(updateRequest("Connection: close\r\n")) || !client.closesWithin(withinMs))
        return 0;
    return client.received().contains("NAKITA IS A DOG!##~~##!5!##!") ? client.status() : 0;
}

// Half a head, from one address each in turn.
std::vector<std::unique_ptr<RawClient>> halfOpen(const test::ReferenceServer &server, int count, int addresses)
{
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < count; ++i) {
        const QByteArray from = "127.0.1." + QByteArray::number(1 + i % addresses);
        clients.push_back(std::make_unique<RawClient>(server.port(), from.constData()));
        clients.back()->send("POST /brambleworx2/update_db.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    return clients;
}

// The flood tests hold more connections than the server may have files.
bool raiseFileLimit()
{
    rlimit files {};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_max != RLIM_INFINITY && files.rlim_max < 2500)
        return false;
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 8192);
    return setrlimit(RLIMIT_NOFILE, &files) == 0;
}

qsizetype stillOpen(const std::vector<std::unique_ptr<RawClient>> &clients)
{
    return std::count_if(clients.begin(), clients.end(), [](const auto &client) { return client->stillOpen(); });
}

} // namespace

class TestServerLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One client holding half-open connections gets its share and no more; the
    // others are closed at once and everyone else is still answered at once.
    void halfOpenConnectionsFromOneClientLockNobodyOut()
    {
        if (!raiseFileLimit())
            QSKIP("needs an open-file limit of 2,500");
        ServerFolder folder;
        test::ReferenceServer server(folder.path(), {}, 1024);
        const auto attack = halfOpen(server, 1100, 1);
        QTRY_VERIFY_WITH_TIMEOUT(stillOpen(attack) <= 16, 5000);
        QCOMPARE(answeredStatus(server, 1000), 200);
    }

    // Many addresses together fill the whole cap, which the file limit lowers: a
    // connection past it is closed at once rather than left waiting unaccepted, and
    // the server answers again once the request time-out has cut the half-open ones.
    void connectionsPastTheCapAreRefusedAtOnce()
    {
        if (!raiseFileLimit())
            QSKIP("needs an open-file limit of 2,500");
        ServerFolder folder;
        test::ReferenceServer server(folder.path(), {QStringLiteral("--request-timeout"), QStringLiteral("5")}, 1024);
        const auto attack = halfOpen(server, 1100, 110);
        QTRY_VERIFY_WITH_TIMEOUT(stillOpen(attack) < 1024, 4000);

        RawClient late(server.port());
        late.send(updateRequest());
        QVERIFY(late.closesWithin(4000));
        QCOMPARE(late.received(), QByteArray());

        QTRY_COMPARE_WITH_TIMEOUT(stillOpen(attack), 0, 15000);
        QCOMPARE(answeredStatus(server, 1000), 200);
        QVERIFY2(server.peakMemoryKiB() < memoryBoundKiB, QByteArray::number(server.peakMemoryKiB()).constData());
    }

    // A client that sends a byte a second is cut when its time is up, whether it
    // is still in the head or the body; a kept-alive connection serves a second
    // request and is closed when it then stays idle.
    void slowClientsAreCut_data()
    {
        QTest::addColumn<QByteArray>("quickly");
        QTest::addColumn<QByteArray>("dripped");
        QTest::addColumn<int>("replies");

        QTest::newRow("head dripped") << QByteArray() << updateRequest() << 0;
        QTest::newRow("body dripped") << updateHead(200) << QByteArray(200, 'x') << 0;
        QTest::newRow("idle after two replies") << updateRequest() + updateRequest() << QByteArray() << 2;
    }
    void slowClientsAreCut()
    {
        QFETCH(QByteArray, quickly);
        QFETCH(QByteArray, dripped);
        QFETCH(int, replies);
        ServerFolder folder;
        test::ReferenceServer server(folder.path(), {QStringLiteral("--request-timeout"), QStringLiteral("2"),
                                                     QStringLiteral("--idle-timeout"), QStringLiteral("3")});
        RawClient client(server.port());
        QVERIFY(client.connected());
        QVERIFY(client.send(quickly));
        // Cut after a second or more of dripping, long before the request is whole.
        const qsizetype most = std::min<qsizetype>(dripped.size(), 10);
        qsizetype sent = 0;
        while (sent < most && client.send(dripped.mid(sent, 1)) && !client.closesWithin(1000))
            ++sent;
        if (!dripped.isEmpty())
            QVERIFY2(sent >= 1 && sent < most, QByteArray::number(sent).constData());
        QVERIFY(client.closesWithin(10000));
        QCOMPARE(client.received().count("HTTP/1.1 200 OK"), replies);
    }

    // Limits on what one request may be, and the answers past them; the server's
    // memory stays small whatever was sent.
    void requestsPastTheLimitsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("bodySize");
        QTest::addColumn<int>("status");

        const QByteArray field = "X-Filler: ";
        QTest::newRow("head just under 16 KiB") << updateHead(gid.size(), field + QByteArray(15800, 'h') + "\r\n")
                                                << qint64(gid.size()) << 200;
        QTest::newRow("head of 20 KiB") << updateHead(gid.size(), field + QByteArray(20 * 1024, 'h') + "\r\n")
                                        << qint64(gid.size()) << 431;
        QTest::newRow("body of 64 KiB") << updateHead(64 * 1024) << qint64(64 * 1024) << 200;
        QTest::newRow("body of 300 MB") << updateHead(300'000'000) << qint64(300'000'000) << 413;
        QTest::newRow("body without a length")
            << "POST " + updatePath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n"
            << qint64(300'000'000) << 411;
        QTest::newRow("unknown path") << QByteArray("GET /brambleworx2/admin.asp HTTP/1.1\r\nHost: a\r\n\r\n")
                                      << qint64(0) << 404;
        QTest::newRow("update with GET") << "GET " + updatePath + " HTTP/1.1\r\nHost: a\r\n\r\n" << qint64(0) << 405;
        QTest::newRow("thank-you page with POST")
            << QByteArray("POST /brambleworx2/thankyou.asp HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n")
            << qint64(0) << 405;
    }
    void requestsPastTheLimitsAreRefused()
    {
        QFETCH(QByteArray, head);
        QFETCH(qint64, bodySize);
        QFETCH(int, status);
        if (!m_server)
            m_server = std::make_unique<test::ReferenceServer>(m_folder.path());

        RawClient client(m_server->port());
        QVERIFY(client.send(head));
        // The body is streamed until the server answers: nothing of its size is held here.
        const QByteArray chunk(64 * 1024, 'b');
        for (qint64 sent = 0; sent < bodySize && client.send(QByteArrayView(chunk).first(std::min(chunk.size(), bodySize - sent)));)
            sent += chunk.size();
        client.reply(10000);
        QCOMPARE(client.status(), status);
        if (status == 405)
            QVERIFY(client.received().contains("\r\nAllow: "));
        QVERIFY2(m_server->peakMemoryKiB() < memoryBoundKiB, QByteArray::number(m_server->peakMemoryKiB()).constData());
    }

    // A query of more parameters than a connection's memory holds is answered at
    // once, not left to the time-outs, which are long here; so is a head of more
    // fields than it holds. Up to the limit the request is answered as usual.
    void headsPastTheConnectionsMemoryAreAnsweredAtOnce_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("status");

        QByteArray thousand;
        for (int i = 0; i < 1000; ++i)
            thousand += "&p" + QByteArray::number(i) + '=' + QByteArray::number(i);
        QByteArray fields;
        for (int i = 0; i < 1000; ++i)
            fields += "X-" + QByteArray::number(i) + ":\r\n";
        QByteArray upToTheLimit;
        for (int i = 10; i < 64; ++i)
            upToTheLimit += "&p" + QByteArray::number(i) + "=1";

        QTest::newRow("a thousand parameters")
            << "POST " + updatePath + thousand + " HTTP/1.1\r\nHost: a\r\n\r\n" << 414;
        QTest::newRow("an address of 9 KiB") << "POST " + updatePath + "&p=" + QByteArray(9 * 1024, 'a')
                + " HTTP/1.1\r\nHost: a\r\n\r\n" << 414;
        QTest::newRow("a thousand fields") << "GET /brambleworx2/thankyou.asp HTTP/1.1\r\nHost: a\r\n" + fields + "\r\n"
                                           << 431;
        QTest::newRow("64 parameters") << "POST " + updatePath + upToTheLimit
                + " HTTP/1.1\r\nHost: a\r\nContent-Length: " + QByteArray::number(gid.size()) + "\r\n\r\n" + gid
                                       << 200;
    }
    void headsPastTheConnectionsMemoryAreAnsweredAtOnce()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, status);
        ServerFolder folder;
        test::ReferenceServer server(folder.path(), {QStringLiteral("--request-timeout"), QStringLiteral("600"),
                                                     QStringLiteral("--idle-timeout"), QStringLiteral("600")});
        RawClient client(server.port());
        QVERIFY(client.send(head));
        // Well before the time-outs: an answer that waits for them does not come.
        client.reply(60000);
        QCOMPARE(client.status(), status);
    }

    // The head is read strictly: what two readers may take two ways is refused,
    // whether the library or the server sees it, and the forms the standard allows
    // pass.
    void malformedHeadsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("status");

        const QByteArray thankYou = "GET /brambleworx2/thankyou.asp";
        const QByteArray host = " HTTP/1.1\r\nHost: a\r\n";
        QTest::newRow("two different lengths") << "POST " + updatePath + host
                + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd" << 400;
        QTest::newRow("a length that is a list")
            << "POST " + updatePath + host + "Content-Length: 3, 4\r\n\r\nabcd" << 400;
        QTest::newRow("a space before the colon")
            << "POST " + updatePath + host + "Transfer-Encoding : chunked\r\nContent-Length: 4\r\n\r\nabcd" << 400;
        QTest::newRow("a line without a colon") << thankYou + host + "Accept\r\n\r\n" << 400;
        QTest::newRow("a name with a tab") << thankYou + host + "X\tAccept: a\r\n\r\n" << 400;
        QTest::newRow("an empty name") << thankYou + host + ": a\r\n\r\n" << 400;
        QTest::newRow("a folded line") << thankYou + host + "Accept: a\r\n b\r\n\r\n" << 400;
        QTest::newRow("a NUL in the path") << "GET /brambleworx2/thank" + QByteArray(1, '\0') + "you.asp" + host + "\r\n"
                                           << 400;
        QTest::newRow("an escape in the path") << thankYou + "\x1b[2J" + host + "\r\n" << 400;
        QTest::newRow("a space in the path") << "GET /brambleworx2/thank you.asp" + host + "\r\n" << 400;
        QTest::newRow("a NUL in a value") << thankYou + host + "Accept: a" + QByteArray(1, '\0') + "b\r\n\r\n" << 400;
        QTest::newRow("a NUL ending a value")
            << thankYou + host + "Accept: a" + QByteArray(1, '\0') + "\r\nX-Other: b\r\n\r\n" << 400;
        QTest::newRow("a NUL ending the last value") << thankYou + host + "Accept: a" + QByteArray(1, '\0') + "\r\n\r\n"
                                                     << 400;
        QTest::newRow("an escape in a value") << thankYou + host + "Accept: \x1b]0;title\x07\r\n\r\n" << 400;
        QTest::newRow("a CR alone in a value") << thankYou + host + "Accept: a\rb\r\n\r\n" << 400;
        QTest::newRow("HTTP/1.1 without Host") << thankYou + " HTTP/1.1\r\n\r\n" << 400;
        QTest::newRow("two Hosts") << thankYou + host + "Host: b\r\n\r\n" << 400;

        QTest::newRow("the same length twice")
            << "POST " + updatePath + host + "Content-Length: " + QByteArray::number(gid.size())
                + "\r\nContent-Length: " + QByteArray::number(gid.size()) + "\r\n\r\n" + gid
            << 200;
        QTest::newRow("HTTP/1.0 without Host") << thankYou + " HTTP/1.0\r\n\r\n" << 200;
        QTest::newRow("lines ending in LF") << thankYou + " HTTP/1.1\nHost: a\n\n" << 200;
        QTest::newRow("empty, tight, padded and UTF-8 values")
            << thankYou + "?a=%41&&b" + host
                + "X-Empty:\r\nX-Tight:a\r\nX-Padded: \t a \t\r\nX-Text: \xc3\xa9t\xc3\xa9\r\n\r\n"
            << 200;
    }
    void malformedHeadsAreRefused()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, status);
        if (!m_server)
            m_server = std::make_unique<test::ReferenceServer>(m_folder.path());

        RawClient client(m_server->port());
        QVERIFY(client.send(head));
        client.reply(10000);
        QCOMPARE(client.status(), status);
    }

    // A client that reads its reply a kilobyte at a time is cut when the
    // connection's time is up, although it never leaves it idle for long.
    void slowReadersAreCutAtTheConnectionsTimeLimit()
    {
        ServerFolder folder;
        const QByteArray picture(8 * 1024 * 1024, 'p');
        folder.write("pictures/large.png", picture);
        folder.listImages({"large.png"});
        test::ReferenceServer server(folder.path(), {QStringLiteral("--connection-timeout"), QStringLiteral("3"),
                                                     QStringLiteral("--idle-timeout"), QStringLiteral("600"),
                                                     QStringLiteral("--request-timeout"), QStringLiteral("600")});
        QElapsedTimer connected;
        connected.start();
        RawClient client(server.port(), "127.0.0.1", 4096);
        QVERIFY(client.send("GET /pictures/large.png HTTP/1.1\r\nHost: a\r\n\r\n"));
        QVERIFY(client.cutWhileReadingSlowly(1024, 5000, 60000));
        QCOMPARE(client.status(), 200);
        QVERIFY2(connected.elapsed() >= 3000, QByteArray::number(connected.elapsed()).constData());
        QVERIFY(client.received().size() < picture.size());
    }

    // A picture of images.tsv outside the pictures folder is refused when the
    // folder is read, with a line naming its image, and not served.
    void picturesOutsideTheFolderAreNotServed()
    {
        ServerFolder folder;
        folder.write("pictures/inside.png", "inside");
        folder.listImages({"../server.ini", "inside.png"});
        test::ReferenceServer server(folder.path());
        QTRY_VERIFY(
            server.errorOutput().contains("image 1: the picture \"../server.ini\" lies outside the pictures folder"));
        QVERIFY(!server.errorOutput().contains("image 2"));

        for (const auto &[path, status] :
             {std::pair("/pictures/../server.ini", 404), std::pair("/pictures/inside.png", 200)}) {
            RawClient client(server.port());
            QVERIFY(client.send("GET " + QByteArray(path) + " HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"));
            QVERIFY(client.closesWithin(10000));
            QCOMPARE(client.status(), status);
        }
    }

private:
    ServerFolder m_folder;
    std::unique_ptr<test::ReferenceServer> m_server;
};

QTEST_GUILESS_MAIN(TestServerLimits)
#include "tst_serverlimits.moc"
