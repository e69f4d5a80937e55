#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace bw::test {

// A client the test drives byte by byte, as a hostile one would, over a plain
// socket from a chosen loopback address (the whole of 127.0.0.0/8 is local). A
// receive buffer size, when given, keeps the kernel from taking in a large reply
// on the client's behalf.
class RawClient
{
public:
    explicit RawClient(quint16 port, const char *from = "127.0.0.1", int receiveBuffer = 0)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, from, &address.sin_addr);
        m_connected = m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        address.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        m_connected = m_connected && ::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::fcntl(m_socket, F_SETFL, O_NONBLOCK) == 0;
    }
    ~RawClient()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return m_connected; }

    // Sends all of the bytes unless the server answers or closes first; false then.
    bool send(QByteArrayView bytes)
    {
        while (!bytes.isEmpty()) {
            const ssize_t sent = ::send(m_socket, bytes.data(), std::size_t(bytes.size()), MSG_NOSIGNAL);
            if (sent > 0) {
                bytes = bytes.sliced(sent);
                continue;
            }
            if (sent < 0 && errno != EAGAIN)
                return false;
            pollfd ready {m_socket, POLLOUT | POLLIN, 0};
            ::poll(&ready, 1, 1000);
            if (ready.revents & (POLLIN | POLLERR | POLLHUP))
                return false;
        }
        return true;
    }

    // Reads what the server sends until it closes the connection or `ms` pass;
    // true when it closed.
    bool closesWithin(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_closed && timer.elapsed() < ms) {
            pollfd ready {m_socket, POLLIN, 0};
            if (::poll(&ready, 1, int(std::max<qint64>(1, ms - timer.elapsed()))) > 0)
                readAvailable();
        }
        return m_closed;
    }

    // Reads `bytes` of the reply each `paceMs` from its first byte on, as a client
    // that drains it slowly, for up to `ms`; true when the server closes or resets
    // the connection meanwhile.
    bool cutWhileReadingSlowly(qsizetype bytes, int paceMs, int ms)
    {
        QElapsedTimer timer;
        timer.start();
        pollfd replied {m_socket, POLLIN, 0};
        ::poll(&replied, 1, ms);
        QByteArray chunk(bytes, Qt::Uninitialized);
        while (!m_closed && timer.elapsed() < ms) {
            const ssize_t got = ::recv(m_socket, chunk.data(), std::size_t(bytes), 0);
            if (got > 0)
                m_received.append(chunk.constData(), got);
            else if (got == 0 || errno != EAGAIN)
                m_closed = true;
            // Waits for nothing but an error or a hang-up until the next read.
            pollfd reset {m_socket, 0, 0};
            if (::poll(&reset, 1, paceMs) > 0)
                m_closed = true;
        }
        return m_closed;
    }

    // Reads what has arrived, without waiting; true while the connection is open.
    bool stillOpen()
    {
        readAvailable();
        return !m_closed;
    }

    // Waits up to `ms` for a whole reply head and what follows of it by then.
    QByteArray reply(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_closed && !m_received.contains("\r\n\r\n") && timer.elapsed() < ms) {
            pollfd ready {m_socket, POLLIN, 0};
            if (::poll(&ready, 1, int(std::max<qint64>(1, ms - timer.elapsed()))) > 0)
                readAvailable();
        }
        return m_received;
    }

    // The status code of the reply received so far; 0 when none.
    int status() const
    {
        if (!m_received.startsWith("HTTP/1.1 "))
            return 0;
        return m_received.mid(9, 3).toInt();
    }

    const QByteArray &received() const { return m_received; }

private:
    void readAvailable()
    {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (got > 0) {
                m_received.append(buffer, got);
                continue;
            }
            if (got == 0 || errno != EAGAIN)
                m_closed = true;
            return;
        }
    }

    int m_socket = -1;
    bool m_connected = false;
    bool m_closed = false;
    QByteArray m_received;
};

} // namespace bw::test
