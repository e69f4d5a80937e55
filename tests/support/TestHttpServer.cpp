/*
 * Runs a loopback HTTP or HTTPS server for tests on QAbstractHttpServer. Each request is recorded
 * first, then answered by the handler registered for its exact path, or with a 404. A reply can be
 * delayed, cut short after some bytes of its body, or withheld with the connection left open. A
 * delayed reply stamps answeredMs only if clearRequests has not run in the meantime, which
 * m_generation tracks. requestReceived is emitted once for each request.
 */
#include "support/TestHttpServer.h"

#include <QDateTime>
#include <QHostAddress>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QMetaEnum>
#include <QTcpSocket>

namespace bw::test {

QByteArray TestHttpServer::Request::header(const QByteArray &name) const
{
    // A linear scan that stops at the first match, so a repeated header gives its first value.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

TestHttpServer::TestHttpServer(QObject *parent)
    : QAbstractHttpServer(parent)
{
    // Port 0 lets the system pick a free port; the port that listen returns is kept for url().
    m_port = listen(QHostAddress::LocalHost, 0);
}

TestHttpServer::TestHttpServer(const QHostAddress &address, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_host(address.toString())
{
    m_port = listen(address, 0);
}

TestHttpServer::TestHttpServer(const QSslConfiguration &tls, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_tls(true)
{
    // The TLS setup has to be in place before listen, so connections to this port are served over
    // HTTPS.
    sslSetup(tls);
    m_port = listen(QHostAddress::LocalHost, 0);
}

QUrl TestHttpServer::url(const QString &pathAndQuery) const
{
    const QString scheme = m_tls ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(QStringLiteral("%1://%2:%3%4").arg(scheme, m_host).arg(m_port).arg(pathAndQuery));
}

void TestHttpServer::setPage(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    // The body and type are captured by value, so the page keeps serving what it was given.
    setHandler(path, [body, contentType](const Request &) {
        Reply reply;
        reply.contentType = contentType;
        reply.body = body;
        return reply;
    });
}

void TestHttpServer::setHandler(const QString &path, Handler handler)
{
    // insert replaces any handler already registered for the path; paths match exactly, with no
    // prefixes or patterns.
    m_handlers.insert(path, std::move(handler));
}

QList<TestHttpServer::Request> TestHttpServer::requestsFor(const QString &path) const
{
    QList<Request> matching;
    for (const Request &request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

bool TestHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Request recorded;
    // The method's text is the key name of its enum value; a value without a key gives an empty
    // method.
    const char *method = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
    recorded.method = QByteArray(method ? method : "").toUpper();
    recorded.path = request.url().path();
    recorded.query = request.query();
    recorded.headers = request.headers();
    recorded.body = request.body();
    recorded.receivedMs = QDateTime::currentMSecsSinceEpoch();
    // The index is taken before appending, so a delayed answer can find this record again.
    const qsizetype index = m_requests.size();
    m_requests.append(recorded);

    const auto handler = m_handlers.constFind(recorded.path);
    Reply reply;
    if (handler != m_handlers.constEnd()) {
        reply = (*handler)(recorded);
    } else {
        reply.status = 404;
        reply.contentType = "text/plain";
        reply.body = "Not found";
    }

    // Partial and stalled replies bypass QHttpServerResponse and are written raw, or not at all,
    // so answeredMs stays 0 for them.
    if (reply.sendOnly >= 0 || reply.stall) {
        if (reply.sendOnly >= 0)
            sendPart(reply, socket);
        Q_EMIT requestReceived(recorded.path);
        return true;
    }
    QHttpServerResponse response(reply.contentType, reply.body,
                                 static_cast<QHttpServerResponse::StatusCode>(reply.status));
    // The response is built with a content type; an empty one is cleared so that the reply carries
    // no Content-Type header.
    if (reply.contentType.isEmpty())
        response.clearHeader("Content-Type");
    for (const auto &[name, value] : reply.headers)
        response.addHeader(name, value);
    // The responder and the response are held by shared pointers, so the lambda stays copyable for
    // QTimer while both are moved in.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    auto answer = [this, index, generation = m_generation, socket = QPointer<QTcpSocket>(socket), responder,
                   response = std::make_shared<QHttpServerResponse>(std::move(response))] {
        // If the client closed the connection during a delay, the QPointer is null and nothing is
        // written.
        if (!socket)
            return;
        response->write(std::move(*responder));
        // After clearRequests, m_generation has moved on and index may point into a new list, so
        // no timestamp is written.
        if (generation == m_generation)
            m_requests[index].answeredMs = QDateTime::currentMSecsSinceEpoch();
    };
    // With delayMs 250 the reply is written from the event loop 250 ms later, so the test must
    // keep the loop running to see it.
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, answer);
    else
        answer();
    // Without a delay the signal comes after the reply is written; with one, it comes before.
    Q_EMIT requestReceived(recorded.path);
    return true;
}

void TestHttpServer::sendPart(const Reply &reply, QTcpSocket *socket)
{
    // Content-Length announces the whole body while only sendOnly bytes follow: with a 100-byte
    // body and sendOnly 40, the client gets 40 of the 100 announced bytes.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Partial\r\nContent-Type: " + reply.contentType
        + "\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    socket->write(head + "\r\n" + reply.body.left(reply.sendOnly));
    // Without stall the connection is closed after the partial body; with stall it stays open and
    // nothing more is sent.
    if (!reply.stall)
        socket->disconnectFromHost();
}

void TestHttpServer::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
    // Every request is answered by handleRequest.
}

} // namespace bw::test
