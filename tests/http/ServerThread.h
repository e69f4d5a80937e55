#pragma once

#include "support/TestHttpServer.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

namespace bw::test {

// Runs a server in a thread of its own, so that it answers while the program's
// synchronous HTTP calls hold the test's thread.
class ServerThread
{
public:
    ServerThread();
    virtual ~ServerThread();
    ServerThread(const ServerThread &) = delete;
    ServerThread &operator=(const ServerThread &) = delete;

    quint16 port() const { return m_port; }
    // http://127.0.0.1:<port> followed by pathAndQuery.
    QString url(const QString &pathAndQuery) const;

protected:
    // Runs work in the server's thread and waits for it.
    void inServerThread(const std::function<void()> &work) const;
    void setPort(quint16 port) { m_port = port; }

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_anchor;
    quint16 m_port = 0;
};

// The recording test server of tests/support, in its own thread.
class ThreadedHttpServer : public ServerThread
{
public:
    ThreadedHttpServer();
    ~ThreadedHttpServer() override;

    // The handler runs in the server's thread: it may use only what it owns.
    void setHandler(const QString &path, TestHttpServer::Handler handler);
    void setPage(const QString &path, const QByteArray &body, const QByteArray &contentType = "text/plain");
    // Redirects path to target with the given status.
    void setRedirect(const QString &path, const QString &target, int status = 302);
    QList<TestHttpServer::Request> requests() const;
    void clearRequests();

private:
    TestHttpServer *m_server = nullptr;
};

// A bare TCP server that misbehaves in one fixed way once a request arrives.
class RawServer : public ServerThread
{
public:
    enum class Behaviour {
        CloseWithoutReply,
        NeverReply,
        ReplyWithoutLength, // an HTTP/1.0 reply ended by closing the connection
    };

    explicit RawServer(Behaviour behaviour, const QByteArray &body = {});
    ~RawServer() override;

private:
    QObject *m_server = nullptr;
};

// A port on 127.0.0.1 that nothing listens on.
quint16 closedPort();

} // namespace bw::test
