/*
 * Tests the HTTP class and DownloadURLToFile against local servers. ThreadedHttpServer gives
 * scripted replies and records every request, RawServer breaks the connection in a fixed way, and
 * closedPort gives a port where connections are refused. Each test runs the usual sequence of
 * Connect, OpenRequest, then SendRequest, HTML, QueryInfo, Download or Upload. It checks what HTTP
 * returned, raised or signalled against what the server recorded. init gives each test a fresh
 * TestEnvironment and a one-second total timeout setting, and cleanup drops it.
 */
#include "common/AppError.h"
#include "common/CDialog.h"
#include "http/CurlTransfer.h"
#include "http/HTTP.h"
#include "http/ServerThread.h"
#include "http/UrlDownload.h"
#include "settings/SettingsTable.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace bw;
using test::RawServer;
using test::ThreadedHttpServer;

namespace {

// The alphabet repeats, so each block of the content differs from a zero fill and a wrong copy
// shows: bytes(28) is "abc…zab".
QByteArray bytes(qsizetype count)
{
    QByteArray data(count, '\0');
    for (qsizetype i = 0; i < count; ++i)
        data[i] = char('a' + i % 26);
    return data;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array, so a comparison fails instead of the
    // test stopping.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A failing QVERIFY returns only from this helper; the test itself carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Each FileProgress emission's first argument, in emission order.
QList<float> progressValues(const QSignalSpy &spy)
{
    QList<float> values;
    for (const QList<QVariant> &call : spy)
        values.append(call.at(0).toFloat());
    return values;
}

// Runs the call and returns the error it raised; a call that raises nothing fails the test.
template<typename Call>
AppError raised(Call call)
{
    // Only AppError is caught; any other exception passes through to the test.
    try {
        call();
    } catch (const AppError &error) {
        return error;
    }
    // Number 0 stands for no error raised, so the caller's comparison of numbers fails.
    return AppError(0, QStringLiteral("nothing was raised"), {});
}

} // namespace

class TestHttp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<test::TestEnvironment>();
        // Keeps the never-answering server's wait short.
        settings::saveText(settings::setting::HttpTotalTimeout, QStringLiteral("1"));
    }

    void cleanup() { m_env.reset(); }

    void postExchangeSendsTheFormAndReadsTheReply()
    {
        ThreadedHttpServer server;
        server.setPage(QStringLiteral("/update"), "NAKITA IS A DOG!##~~##!NO UPDATE");

        HTTP http;
        QSignalSpy status(&http, &HTTP::StatusChanged);
        QSignalSpy progress(&http, &HTTP::FileProgress);
        http.InternetStart();
        http.Connect(server.url(QStringLiteral("/update?MO=1&DA=1")));
        http.setRaiseInternetAPIErrors(false);
        // With API errors silenced, OpenRequest returns an empty string here.
        QCOMPARE(http.OpenRequest(HTTP::verbPost), QString());
        QVERIFY(http.AddHeaders(http.HTTPPostHeaders(), HTTP::addHeader));
        QVERIFY(http.SendRequest(QStringLiteral("GID={ABC}")));
        QCOMPARE(http.HTML(), QStringLiteral("NAKITA IS A DOG!##~~##!NO UPDATE"));
        // Size is the reply's length, 32 bytes for this body.
        QCOMPARE(http.Size(), 32);
        http.Disconnect();

        const auto requests = server.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("POST"));
        QCOMPARE(requests[0].path, QStringLiteral("/update"));
        QCOMPARE(requests[0].query.queryItemValue(QStringLiteral("DA")), QStringLiteral("1"));
        QCOMPARE(requests[0].body, QByteArray("GID={ABC}"));
        QCOMPARE(requests[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(requests[0].header("User-Agent"), QByteArray("WinInet-InternetTransferLib"));
        // A plain form exchange emits no FileProgress.
        QVERIFY(progress.isEmpty());
        // InternetStart emits two of these and Disconnect the third; Connect, the request and the
        // reply emit none.
        QCOMPARE(status.size(), 3);
        QCOMPARE(status[0][0].toString(), QStringLiteral("Attempting to initialize internet functions"));
        QCOMPARE(status[1][0].toString(), QStringLiteral("Successfully initialized internet functions"));
        QCOMPARE(status[2][0].toString(), QStringLiteral("Successfully unloaded internet functions"));
    }

    void addressForms_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        // The server's own port stands for any port written in an address.
        QTest::newRow("no scheme, path and query") << "127.0.0.1:%1/a/b.asp?x=1 2" << "/a/b.asp" << "x=1%202";
        QTest::newRow("scheme in capitals") << "HTTP://127.0.0.1:%1/c" << "/c" << "";
        QTest::newRow("https:// inside the query") << "127.0.0.1:%1/d?next=https://x" << "/d" << "next=https://x";
    }

    void addressForms()
    {
        QFETCH(QString, address);
        QFETCH(QString, path);
        QFETCH(QString, query);
        ThreadedHttpServer server;
        server.setPage(path, "ok");

        HTTP http;
        http.Connect(address.arg(server.port()));
        // With no SendRequest, HTML sends the GET itself, and the server records a single request.
        http.OpenRequest(HTTP::verbGet);
        QCOMPARE(http.HTML(), QStringLiteral("ok"));
        const auto requests = server.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("GET"));
        QCOMPARE(requests[0].path, path);
        QCOMPARE(requests[0].query.toString(QUrl::FullyEncoded), query);
    }

    void callsOutOfOrderRaiseTheClassErrors()
    {
        const QString connectFirst = QStringLiteral(
            "Internet functions are not in an initialized state. Please use the Connect and then the OpenRequest "
            "methods first.");
        HTTP http;
        // SendRequest before Connect and OpenRequest raises the shared not-initialized number,
        // with the source named after the method.
        AppError error = raised([&] { http.SendRequest(QStringLiteral("x")); });
        QCOMPARE(error.number(), -2147211623);
        QCOMPARE(error.description(), connectFirst);
        QCOMPARE(error.source(), QStringLiteral("HTTP -- SendRequest"));

        // OpenRequest before Connect raises the same number, but with wording of its own.
        error = raised([&] { http.OpenRequest(HTTP::verbPost); });
        QCOMPARE(error.number(), -2147211623);
        QCOMPARE(error.description(), QStringLiteral("Internet functions are not in an initialized state. Please use "
                                                     "the Connect method before calling MakeRequest."));
        error = raised([&] { http.QueryInfo(HTTP::queryStatusCode); });
        QCOMPARE(error.description(), QStringLiteral("Internet functions are not in an initialized state."));
        error = raised([&] { http.HTML(); });
        QCOMPARE(error.description(), connectFirst);

        // An address with no host fails in Connect with a different number, and the description
        // quotes the address.
        error = raised([&] { http.Connect(QStringLiteral("http://")); });
        QCOMPARE(error.number(), -2147211625);
        QCOMPARE(error.source(), QStringLiteral("HTTP -- Connect"));
        QCOMPARE(error.description(), QStringLiteral("Unknown error occurred while trying to connect to the specified "
                                                     "location 'http://'.\r\nPlease verify that the URL is valid."));

        // An empty header is accepted without a request being needed further.
        http.Connect(QStringLiteral("127.0.0.1:1/"));
        http.OpenRequest(HTTP::verbPost);
        QVERIFY(http.AddHeaders(QString()));
    }

    void networkFailures_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("number");
        // The server column picks the failure: "none" leaves no server running, so the address
        // falls back to a port where the connection is refused.
        QTest::newRow("nothing listening") << "none" << 12029;
        QTest::newRow("never answers") << "silent" << 12002;
        QTest::newRow("closes without reply") << "closing" << 12152;
        QTest::newRow("10 MB body") << "huge" << 12004;
    }

    void networkFailures()
    {
        QFETCH(QString, server);
        QFETCH(int, number);
        std::unique_ptr<test::ServerThread> running;
        if (server == QStringLiteral("silent")) {
            running = std::make_unique<RawServer>(RawServer::Behaviour::NeverReply);
        } else if (server == QStringLiteral("closing")) {
            running = std::make_unique<RawServer>(RawServer::Behaviour::CloseWithoutReply);
        } else if (server == QStringLiteral("huge")) {
            auto http = std::make_unique<ThreadedHttpServer>();
            // A ten-megabyte body ends in an error number of its own, not in a reply.
            http->setPage(QStringLiteral("/x"), QByteArray(10 * 1024 * 1024, 'x'));
            running = std::move(http);
        }
        const QString address = running ? running->url(QStringLiteral("/x"))
                                        : QStringLiteral("http://127.0.0.1:%1/x").arg(test::closedPort());

        HTTP http;
        http.Connect(address);
        http.OpenRequest(HTTP::verbPost);
        const AppError error = raised([&] { http.SendRequest(QStringLiteral("GID=1")); });
        QCOMPARE(error.number(), number);
        QCOMPARE(error.source(), QStringLiteral("HTTP -- SendRequest"));
        QVERIFY(!error.description().isEmpty());

        // Silenced, the same exchange ends in empty results.
        http.setRaiseInternetAPIErrors(false);
        // The request is opened again before it is resent; silenced, the failed send still returns
        // true and HTML returns an empty string.
        http.OpenRequest(HTTP::verbPost);
        QVERIFY(http.SendRequest(QStringLiteral("GID=1")));
        QCOMPARE(http.HTML(), QString());
    }

    void replyWithoutLengthHasSizeMinusOne()
    {
        RawServer server(RawServer::Behaviour::ReplyWithoutLength, "no length here");
        HTTP http;
        http.Connect(server.url(QStringLiteral("/")));
        http.OpenRequest(HTTP::verbGet);
        QCOMPARE(http.HTML(), QStringLiteral("no length here"));
        // With no Content-Length, the closed connection ends the body: HTML still has all of it,
        // and Size is -1.
        QCOMPARE(http.Size(), -1);
    }

    void replyBytesThatAreNotUtf8AreKept()
    {
        ThreadedHttpServer server;
        server.setPage(QStringLiteral("/latin"), "caf\xe9 cr\xe8me");
        server.setPage(QStringLiteral("/utf8"), "caf\xc3\xa9");
        HTTP http;
        http.Connect(server.url(QStringLiteral("/latin")));
        http.OpenRequest(HTTP::verbGet);
        // Bytes that are not valid UTF-8 each become the character of the same number, while the
        // valid UTF-8 body below is decoded.
        QCOMPARE(http.HTML(), QStringLiteral("caf\u00e9 cr\u00e8me"));
        http.Connect(server.url(QStringLiteral("/utf8")));
        http.OpenRequest(HTTP::verbGet);
        QCOMPARE(http.HTML(), QStringLiteral("caf\u00e9"));
    }

    void queryInfoLevels()
    {
        ThreadedHttpServer server;
        server.setPage(QStringLiteral("/q"), "body", "text/plain; charset=utf-8");
        HTTP http;
        http.Connect(server.url(QStringLiteral("/q")));
        http.OpenRequest(HTTP::verbGet);
        // The first query sends the request.
        QCOMPARE(http.QueryInfo(HTTP::queryStatusCode), QVariant(QStringLiteral("200")));
        // numberFlag turns the status into a number.
        QCOMPARE(http.QueryInfo(HTTP::queryStatusCode | HTTP::numberFlag).toLongLong(), 200);
        QCOMPARE(http.QueryInfo(HTTP::queryContentType).toString(), QStringLiteral("text/plain; charset=utf-8"));
        // For a header that is absent, a given default is returned; with no default, 12150 is
        // raised; an unknown level raises 12154.
        QCOMPARE(http.QueryInfo(HTTP::queryLocation, QStringLiteral("none")).toString(), QStringLiteral("none"));
        QCOMPARE(raised([&] { http.QueryInfo(HTTP::queryLocation); }).number(), 12150);
        QCOMPARE(raised([&] { http.QueryInfo(9999); }).number(), 12154);
        // Every query is answered from the single reply the first query fetched.
        QCOMPARE(server.requests().size(), 1);
    }

    void redirects()
    {
        ThreadedHttpServer server;
        server.setPage(QStringLiteral("/final"), "arrived");
        server.setRedirect(QStringLiteral("/moved"), server.url(QStringLiteral("/final")), 301);
        // The chain runs /loop0 → /loop1 → … → /loop5 → /loop6, with /loop6 never set up.
        for (int i = 0; i < 6; ++i)
            server.setRedirect(QStringLiteral("/loop%1").arg(i), server.url(QStringLiteral("/loop%1").arg(i + 1)));
        server.setRedirect(QStringLiteral("/file"), QStringLiteral("file:///etc/passwd"));

        HTTP http;
        QSignalSpy redirected(&http, &HTTP::Redirect);
        http.Connect(server.url(QStringLiteral("/moved")));
        http.OpenRequest(HTTP::verbGet);
        QCOMPARE(http.HTML(), QStringLiteral("arrived"));
        QCOMPARE(redirected.size(), 1);
        // Redirect carries the old address and then the new one.
        QCOMPARE(redirected[0][0].toString(), server.url(QStringLiteral("/moved")));
        QCOMPARE(redirected[0][1].toString(), server.url(QStringLiteral("/final")));

        http.Connect(server.url(QStringLiteral("/loop0")));
        http.OpenRequest(HTTP::verbGet);
        QCOMPARE(raised([&] { http.SendRequest(); }).number(), 12156);
        // One request each for /moved and /final, and six for /loop0 to /loop5: the sixth redirect
        // is not followed and raises 12156 instead.
        QCOMPARE(server.requests().size(), 1 + 1 + 6);

        http.Connect(server.url(QStringLiteral("/file")));
        http.OpenRequest(HTTP::verbGet);
        // A redirect to a file: address is refused with its own number.
        QCOMPARE(raised([&] { http.SendRequest(); }).number(), 12006);
    }

    void downloadProgressAndOverwrite()
    {
        ThreadedHttpServer server;
        const QByteArray content = bytes(10000);
        server.setPage(QStringLiteral("/file.bin"), content, "application/octet-stream");
        const QString target = m_env->path(QStringLiteral("file.bin"));
        writeFile(target, "old");

        HTTP http;
        QSignalSpy progress(&http, &HTTP::FileProgress);
        http.Connect(server.url(QStringLiteral("/file.bin")));
        http.OpenRequest(HTTP::verbGet);
        const AppError error = raised([&] { http.Download(target); });
        // An existing target is not overwritten unless asked; the old content stays.
        QCOMPARE(error.number(), -2147211620);
        QCOMPARE(error.description(), QStringLiteral("The file specified, '") + target
                     + QStringLiteral("'\r\nalready exists. Either delete the file before calling the 'Download' "
                                      "method, or set the OverWriteIfPresent argument in the method call to True."));
        QCOMPARE(readAll(target), QByteArray("old"));

        QCOMPARE(http.Download(target, {}, true), target);
        QCOMPARE(readAll(target), content);
        // Progress comes in 4096-byte blocks out of 10000: 4096 gives 40.96, 8192 gives 81.92, and
        // the last 1808 bytes give 100, followed by a further 100.
        QCOMPARE(progressValues(progress), (QList<float> {40.96f, 81.92f, 100.0f, 100.0f}));
        QCOMPARE(http.Size(), 10000);
    }

    void htmlOffersAFileReplyForSaving()
    {
        ThreadedHttpServer server;
        server.setPage(QStringLiteral("/files/setup.zip"), "PK-zip", "application/zip");
        const QString target = m_env->path(QStringLiteral("saved.zip"));

        HTTP http;
        QSignalSpy status(&http, &HTTP::StatusChanged);
        // For this application/zip reply, HTML offers the body for saving and returns an empty
        // string; the next file name set here answers the save dialog.
        CDialog::setNextFileName(target);
        http.Connect(server.url(QStringLiteral("/files/setup.zip")));
        http.OpenRequest(HTTP::verbGet);
        QCOMPARE(http.HTML(), QString());
        QCOMPARE(readAll(target), QByteArray("PK-zip"));
        QCOMPARE(status.last()[0].toString(),
                 QStringLiteral("Saved 127.0.0.1/files/setup.zip to ") + target + QStringLiteral("."));

        // Cancelling the dialog saves nothing and says nothing.
        status.clear();
        // An empty next name acts as a cancel: nothing is written and no status is emitted.
        CDialog::setNextFileName(QString());
        http.OpenRequest(HTTP::verbGet);
        QCOMPARE(http.HTML(), QString());
        QVERIFY(status.isEmpty());
    }

    void textReadsAFileReplyAsText()
    {
        ThreadedHttpServer server;
        server.setPage(QStringLiteral("/files/setup.zip"), "PK\x03\x04-zip", "application/zip");
        HTTP http;
        http.Connect(server.url(QStringLiteral("/files/setup.zip")));
        http.OpenRequest(HTTP::verbGet);
        QSignalSpy status(&http, &HTTP::StatusChanged);
        // Text returns the body of the same reply as text, with no save dialog and no status, from
        // one request.
        QCOMPARE(http.Text(), QStringLiteral("PK\x03\x04-zip"));
        QVERIFY(status.isEmpty());
        QCOMPARE(server.requests().size(), 1);
    }

    void uploadProgress_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QList<float>>("expected");
        // Upload progress also counts 4096-byte blocks: 8192 bytes give 50 and then 100, 5000
        // bytes give 4096/5000 = 81.92 and then 100, and an empty file emits nothing.
        QTest::newRow("two whole blocks") << 8192 << QList<float> {50.0f, 100.0f};
        QTest::newRow("block and remainder") << 5000 << QList<float> {81.92f, 100.0f};
        QTest::newRow("empty file") << 0 << QList<float> {};
    }

    void uploadProgress()
    {
        QFETCH(int, length);
        QFETCH(QList<float>, expected);
        ThreadedHttpServer server;
        server.setHandler(QStringLiteral("/upload"), [](const test::TestHttpServer::Request &request) {
            test::TestHttpServer::Reply reply;
            reply.contentType = "text/plain";
            reply.body = "received " + QByteArray::number(request.body.size());
            return reply;
        });
        const QString source = m_env->path(QStringLiteral("upload.bin"));
        const QByteArray content = bytes(length);
        writeFile(source, content);

        HTTP http;
        QSignalSpy progress(&http, &HTTP::FileProgress);
        http.Connect(server.url(QStringLiteral("/upload")));
        http.OpenRequest(HTTP::verbPost);
        // With false, Upload returns the reply's body; the handler echoes the size it received.
        QCOMPARE(http.Upload(source, false), QStringLiteral("received %1").arg(length));
        QCOMPARE(progressValues(progress), expected);
        const auto requests = server.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].body, content);
        QCOMPARE(requests[0].header("Content-Length"), QByteArray::number(length));

        http.OpenRequest(HTTP::verbPut);
        // With true, the PUT still sends the whole file, but Upload returns an empty string.
        QCOMPARE(http.Upload(source, true), QString());
        QCOMPARE(server.requests().last().method, QByteArray("PUT"));
        QCOMPARE(server.requests().last().body, content);
    }

    void downloadUrlToFile()
    {
        ThreadedHttpServer server;
        server.setPage(QStringLiteral("/pic.gif"), "GIF89a-picture", "image/gif");
        server.setHandler(QStringLiteral("/missing.gif"), [](const test::TestHttpServer::Request &) {
            test::TestHttpServer::Reply reply;
            reply.status = 404;
            reply.body = "not here";
            return reply;
        });
        const QString target = m_env->path(QStringLiteral("img.tmp"));

        // On success, DownloadURLToFile returns true and the target holds the body.
        QVERIFY(DownloadURLToFile(server.url(QStringLiteral("/pic.gif")), target));
        QCOMPARE(readAll(target), QByteArray("GIF89a-picture"));

        // A failed fetch leaves the file as it was and nothing beside it.
        QVERIFY(!DownloadURLToFile(server.url(QStringLiteral("/missing.gif")), target));
        // With 5 as the third argument, the same picture's fetch fails and the target keeps its
        // old content.
        QVERIFY(!DownloadURLToFile(server.url(QStringLiteral("/pic.gif")), target, 5));
        // Neither the file: nor the ftp: address reaches the server, which is why it records only
        // three requests.
        QVERIFY(!DownloadURLToFile(QStringLiteral("file:///etc/hostname"), target));
        QVERIFY(!DownloadURLToFile(QStringLiteral("ftp://127.0.0.1:%1/pic.gif").arg(server.port()), target));
        QCOMPARE(readAll(target), QByteArray("GIF89a-picture"));
        // The program folder holds only the target afterwards: no failed fetch left another file
        // beside it.
        QCOMPARE(QDir(m_env->programFolder()).entryList(QDir::Files), QStringList {QStringLiteral("img.tmp")});
        QCOMPARE(server.requests().size(), 3);
    }

private:
    // Replaced for each test in init and dropped in cleanup, so no files or settings pass from one
    // test to the next.
    std::unique_ptr<test::TestEnvironment> m_env;
};

QTEST_MAIN(TestHttp)
#include "tst_http.moc"
