/*
 * Gives test servers a thread of their own. ServerThread starts a QThread and moves an anchor
 * QObject into it. inServerThread queues a function on that anchor and blocks until it has run
 * there. ThreadedHttpServer and RawServer create, configure, query and delete their servers only
 * through that call, so each server's objects are made and used in the server thread. Each one
 * reports its port with setPort once its server exists. closedPort is separate: it finds a port
 * that nothing listens on.
 */
#include "http/ServerThread.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace bw::test {

ServerThread::ServerThread()
    : m_anchor(std::make_unique<QObject>())
{
    // Queued work runs in the thread the anchor lives in, so the anchor must be moved before any
    // call to inServerThread can send work to the server thread.
    m_anchor->moveToThread(&m_thread);
    m_thread.start();
}

ServerThread::~ServerThread()
{
    // This runs after the derived destructors, which have already deleted their servers in this
    // thread; quit stops its event loop and wait blocks until it has ended.
    m_thread.quit();
    m_thread.wait();
}

QString ServerThread::url(const QString &pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery);
}

void ServerThread::inServerThread(const std::function<void()> &work) const
{
    // The caller blocks until work returns, which is why callers may capture their locals by
    // reference; calling this from the server thread itself would deadlock.
    QMetaObject::invokeMethod(m_anchor.get(), work, Qt::BlockingQueuedConnection);
}

ThreadedHttpServer::ThreadedHttpServer()
{
    // The server is created inside the server thread so that its sockets belong there; its port is
    // read only after the blocking call has returned.
    inServerThread([this] { m_server = new TestHttpServer; });
    setPort(m_server->port());
}

ThreadedHttpServer::~ThreadedHttpServer()
{
    inServerThread([this] { delete m_server; });
}

void ThreadedHttpServer::setHandler(const QString &path, TestHttpServer::Handler handler)
{
    inServerThread([&] { m_server->setHandler(path, std::move(handler)); });
}

void ThreadedHttpServer::setPage(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    inServerThread([&] { m_server->setPage(path, body, contentType); });
}

void ThreadedHttpServer::setRedirect(const QString &path, const QString &target, int status)
{
    // A redirect is just a handler that answers with the status and a Location header and no body.
    setHandler(path, [target, status](const TestHttpServer::Request &) {
        TestHttpServer::Reply reply;
        reply.status = status;
        reply.headers.append({"Location", target.toUtf8()});
        return reply;
    });
}

QList<TestHttpServer::Request> ThreadedHttpServer::requests() const
{
    QList<TestHttpServer::Request> copy;
    // The list is copied inside the server thread, the thread that appends requests to it.
    inServerThread([&] { copy = m_server->requests(); });
    return copy;
}

void ThreadedHttpServer::clearRequests()
{
    inServerThread([this] { m_server->clearRequests(); });
}

RawServer::RawServer(Behaviour behaviour, const QByteArray &body)
{
    quint16 port = 0;
    inServerThread([&] {
        auto *server = new QTcpServer;
        // The server is the context object, so this slot runs in the server thread; the loop takes
        // every connection waiting at that moment.
        QObject::connect(server, &QTcpServer::newConnection, server, [server, behaviour, body] {
            while (QTcpSocket *socket = server->nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, behaviour, body] {
                    // The request is read and discarded; NeverReply leaves the socket open, so the
                    // client waits until its own timeout.
                    socket->readAll();
                    switch (behaviour) {
                    case Behaviour::CloseWithoutReply:
                        socket->close();
                        break;
                    case Behaviour::NeverReply:
                        break;
                    case Behaviour::ReplyWithoutLength:
                        socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body);
                        socket->disconnectFromHost();
                        break;
                    }
                });
            }
        });
        // Port 0 lets the system pick a free port, which is read back straight after.
        server->listen(QHostAddress::LocalHost, 0);
        port = server->serverPort();
        m_server = server;
    });
    setPort(port);
}

RawServer::~RawServer()
{
    inServerThread([this] { delete m_server; });
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace bw::test
