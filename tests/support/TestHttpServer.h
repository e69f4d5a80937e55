#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHostAddress>
#include <QHash>
#include <QSslConfiguration>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <utility>

namespace bw::test {

// A real HTTP server on 127.0.0.1 with a port of its own choosing. It serves the
// pages and handlers registered by path and records every request it receives;
// unregistered paths get 404. Requests are kept in arrival order.
class TestHttpServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray method; // "GET", "POST", ...
        QString path;
        QUrlQuery query;
        HeaderList headers;
        QByteArray body;
        // When it arrived and when its reply went out, in milliseconds since the
        // epoch; answeredMs stays 0 for a reply that never went out whole.
        qint64 receivedMs = 0;
        qint64 answeredMs = 0;

        // The first header of that name (case ignored), or empty.
        QByteArray header(const QByteArray &name) const;
    };

    struct Reply
    {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8"; // empty: no Content-Type header
        QByteArray body;
        HeaderList headers;
        // When 0 or more: the reply announces the whole body but sends only that
        // many bytes of it, then cuts the connection, or leaves it hanging with stall.
        qint64 sendOnly = -1;
        // Alone: nothing at all is sent and the connection stays open; a page that never answers.
        bool stall = false;
        // The reply goes out this long after the request came in.
        int delayMs = 0;
    };
    using Handler = std::function<Reply(const Request &)>;

    explicit TestHttpServer(QObject *parent = nullptr);
    // The same on another loopback address (127.0.0.2, ...), a host of its own to a browser.
    explicit TestHttpServer(const QHostAddress &address, QObject *parent = nullptr);
    // The same over TLS with the given certificate and key (https addresses).
    explicit TestHttpServer(const QSslConfiguration &tls, QObject *parent = nullptr);

    quint16 port() const { return m_port; }
    // http(s)://<address>:<port> followed by pathAndQuery (which starts with "/").
    QUrl url(const QString &pathAndQuery) const;

    void setPage(const QString &path, const QByteArray &body,
                 const QByteArray &contentType = "text/html; charset=utf-8");
    void setHandler(const QString &path, Handler handler);

    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requestsFor(const QString &path) const;
    void clearRequests()
    {
        m_requests.clear();
        ++m_generation;
    }

Q_SIGNALS:
    void requestReceived(const QString &path);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    static void sendPart(const Reply &reply, QTcpSocket *socket);

    QString m_host = QStringLiteral("127.0.0.1");
    quint16 m_port = 0;
    bool m_tls = false;
    QHash<QString, Handler> m_handlers;
    QList<Request> m_requests;
    // Counts the clearings, so that a late reply marks no request of a later list.
    quint64 m_generation = 0;
};

} // namespace bw::test
