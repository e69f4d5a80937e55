#include "UpdateHttpServer.h"

#include "RequestRules.h"

#include <QMimeDatabase>
#include <QUrlQuery>

#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>

namespace bw::updateserver {

namespace {

using Clock = OpenConnections::Clock;

// Each connection's buffers live in a pool of this size (the library's default):
// a head up to the limit fits in it, a larger one is answered 431 by the library
// itself. It bounds the memory a connection can take.
constexpr std::size_t connectionMemory = 32 * 1024;

enum class Endpoint { None, Sites, Database, Images, ThankYou, Picture };

struct Route
{
    Endpoint endpoint = Endpoint::None;
    unsigned status = MHD_HTTP_NOT_FOUND;
    const char *allow = nullptr;
};

Route routeOf(const QString &path, const QString &method)
{
    const auto only = [](bool allowed, Endpoint endpoint, const char *allow) {
        return Route {endpoint, allowed ? unsigned(MHD_HTTP_OK) : unsigned(MHD_HTTP_METHOD_NOT_ALLOWED), allow};
    };
    const bool post = method == QLatin1String("POST");
    const bool get = method == QLatin1String("GET") || method == QLatin1String("HEAD");
    if (path == ServerCatalogue::sitesPath)
        return only(post, Endpoint::Sites, "POST");
    if (path == ServerCatalogue::databasePath)
        return only(post, Endpoint::Database, "POST");
    if (path == ServerCatalogue::imagesPath)
        return only(post, Endpoint::Images, "POST");
    if (path == ServerCatalogue::thankYouPath)
        return only(get, Endpoint::ThankYou, "GET, HEAD");
    if (path.startsWith(ServerCatalogue::picturesPath))
        return only(get, Endpoint::Picture, "GET, HEAD");
    return {};
}

MHD_Result queue(MHD_Connection *connection, unsigned status, MHD_Response *response)
{
    if (!response)
        return MHD_NO;
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
}

MHD_Result queueText(MHD_Connection *connection, unsigned status, const QByteArray &text,
                     const char *contentType = "text/plain; charset=utf-8", const char *allow = nullptr)
{
    MHD_Response *response =
        MHD_create_response_from_buffer(std::size_t(text.size()), const_cast<char *>(text.constData()), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, contentType);
    if (allow)
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, allow);
    return queue(connection, status, response);
}

MHD_Result queueError(MHD_Connection *connection, unsigned status, const char *allow = nullptr)
{
    return queueText(connection, status, QByteArray::number(status) + ' ' + MHD_get_reason_phrase_for(status) + '\n',
                     "text/plain; charset=utf-8", allow);
}

// Sends the pieces as they lie in the catalogue reading, which the response keeps.
MHD_Result queueReply(MHD_Connection *connection, Reply reply, const QByteArray &contentType)
{
    std::vector<MHD_IoVec> pieces;
    for (const QByteArrayView piece : std::as_const(reply.pieces))
        pieces.push_back({piece.constData(), std::size_t(piece.size())});
    auto *kept = new Reply(std::move(reply));
    MHD_Response *response = MHD_create_response_from_iovec(pieces.data(), unsigned(pieces.size()),
                                                            [](void *held) { delete static_cast<Reply *>(held); }, kept);
    if (!response) {
        delete kept;
        return MHD_NO;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, contentType.constData());
    return queue(connection, MHD_HTTP_OK, response);
}

QUrlQuery queryOf(MHD_Connection *connection)
{
    QUrlQuery query;
    MHD_get_connection_values(
        connection, MHD_GET_ARGUMENT_KIND,
        [](void *target, MHD_ValueKind, const char *key, const char *value) {
            static_cast<QUrlQuery *>(target)->addQueryItem(QString::fromUtf8(key), QString::fromUtf8(value));
            return MHD_YES;
        },
        &query);
    return query;
}

// The refusal of a request from its head alone, before any of its body is read
// (the library closes the connection after the answer rather than read the body);
// 0 when it may go on. `method` starts the head in the library's read buffer.
unsigned refusalFromHead(MHD_Connection *connection, const char *method, const char *version, QByteArrayView target,
                         std::uint64_t maxBody)
{
    const MHD_ConnectionInfo *size = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    if (!size)
        return MHD_HTTP_BAD_REQUEST;
    RequestHead head {version, {}, size->header_size};
    MHD_get_connection_values_n(
        connection, MHD_HEADER_KIND,
        [](void *collected, MHD_ValueKind, const char *name, std::size_t nameSize, const char *value,
           std::size_t valueSize) {
            static_cast<RequestHead *>(collected)->fields.push_back(
                {QByteArrayView(name, qsizetype(nameSize)), QByteArrayView(value, qsizetype(valueSize))});
            return MHD_YES;
        },
        &head);
    // A NUL the client sent does not show in the strings the library hands out,
    // only in the head they were parsed from.
    std::vector<QByteArrayView> parsed {QByteArrayView(method), target, head.version};
    for (const HeaderField &field : head.fields)
        parsed.insert(parsed.end(), {field.name, field.value});
    if (!parsedWhole(QByteArrayView(method, qsizetype(head.size)), parsed))
        return MHD_HTTP_BAD_REQUEST;
    return headStatus(head, ServerLimits::maxHead, maxBody);
}

MHD_Result queuePicture(MHD_Connection *connection, const ServerCatalogue &catalogue, const QString &path)
{
    const std::optional<Reply> picture = catalogue.picture(path.mid(ServerCatalogue::picturesPath.size()));
    if (!picture)
        return queueError(connection, MHD_HTTP_NOT_FOUND);
    return queueReply(connection, *picture, QMimeDatabase().mimeTypeForData(picture->bytes()).name().toUtf8());
}

MHD_Result answer(MHD_Connection *connection, const ServerCatalogue &catalogue, Endpoint endpoint, const QString &path)
{
    static const QByteArray text = QByteArrayLiteral("text/plain; charset=utf-8");
    switch (endpoint) {
    case Endpoint::Sites:
        return queueReply(connection, catalogue.sitesReply(queryOf(connection)), text);
    case Endpoint::Database:
        return queueReply(connection, catalogue.databaseReply(queryOf(connection)), text);
    case Endpoint::Images:
        return queueReply(connection, catalogue.imagesReply(queryOf(connection)), text);
    case Endpoint::ThankYou:
        return queueText(connection, MHD_HTTP_OK,
                         "<html><body><h1>Thank you for keeping Brambleworx up to date.</h1></body></html>",
                         "text/html; charset=utf-8");
    case Endpoint::Picture:
        return queuePicture(connection, catalogue, path);
    case Endpoint::None:
        break;
    }
    return queueError(connection, MHD_HTTP_NOT_FOUND);
}

} // namespace

struct UpdateHttpServer::Callbacks
{
    // The state of one request between the library's calls.
    struct Request
    {
        // As the client sent it; its bytes change when the library parses the query.
        QByteArrayView target;
        unsigned targetRefusal = 0;
        bool headRead = false;
        Route route;
        bool answered = false;
    };

    static MHD_Result admit(void *cls, const sockaddr *, socklen_t)
    {
        const auto *server = static_cast<UpdateHttpServer *>(cls);
        return server->m_connections.count() < server->m_limits.connections ? MHD_YES : MHD_NO;
    }

    // Called with the request line, before the library parses the target's query;
    // the request it starts is the state of the library's calls that follow.
    static void *targetReceived(void *, const char *uri, MHD_Connection *)
    {
        auto *request = new Request;
        request->target = QByteArrayView(uri);
        request->targetRefusal = targetStatus(request->target);
        if (request->targetRefusal == MHD_HTTP_URI_TOO_LONG) {
            // The library parses the query in place right after this call, one record
            // of the connection's fixed memory per parameter, and when they run it out
            // it leaves the request unanswered (libmicrohttpd 0.9.75). Its buffer is
            // writable: the query ended at its first byte leaves nothing to parse.
            if (char *query = const_cast<char *>(std::strchr(uri, '?')))
                query[1] = '\0';
        }
        return request;
    }

    static MHD_Result request(void *cls, MHD_Connection *connection, const char *url, const char *method,
                              const char *version, const char *, std::size_t *uploadSize, void **state)
    {
        auto *server = static_cast<UpdateHttpServer *>(cls);
        auto *request = static_cast<Request *>(*state);
        if (!request->headRead) {
            // The head has come in whole.
            request->headRead = true;
            request->route = routeOf(QString::fromUtf8(url), QString::fromUtf8(method));
            unsigned status = request->targetRefusal;
            if (status == 0)
                status = refusalFromHead(connection, method, version, request->target, server->m_limits.maxBody);
            if (status == 0)
                status = request->route.status;
            if (status == MHD_HTTP_OK)
                return MHD_YES;
            request->answered = true;
            server->m_connections.received(connection);
            return queueError(connection, status, status == MHD_HTTP_METHOD_NOT_ALLOWED ? request->route.allow : nullptr);
        }
        if (*uploadSize > 0 || request->answered) {
            // The body is not kept: the update requests carry all they ask in the address.
            *uploadSize = 0;
            return MHD_YES;
        }
        request->answered = true;
        server->m_connections.received(connection);
        return answer(connection, *server->m_catalogue->current(), request->route.endpoint, QString::fromUtf8(url));
    }

    static void completed(void *cls, MHD_Connection *connection, void **state, MHD_RequestTerminationCode)
    {
        auto *server = static_cast<UpdateHttpServer *>(cls);
        delete static_cast<Request *>(*state);
        *state = nullptr;
        server->m_connections.answered(connection, Clock::now() + std::chrono::seconds(server->m_limits.idleTimeout));
    }

    static void connection(void *cls, MHD_Connection *connection, void **, MHD_ConnectionNotificationCode code)
    {
        auto *server = static_cast<UpdateHttpServer *>(cls);
        if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
            server->m_connections.closed(connection);
            return;
        }
        const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        const Clock::time_point now = Clock::now();
        const ServerLimits &limits = server->m_limits;
        server->m_connections.opened(connection, info->connect_fd, now + std::chrono::seconds(limits.requestTimeout),
                                     now + std::chrono::seconds(limits.connectionTimeout));
    }
};

UpdateHttpServer::UpdateHttpServer(const ServerLimits &limits)
    : m_limits(limits)
{
}

UpdateHttpServer::~UpdateHttpServer()
{
    if (m_watchdog.joinable()) {
        m_watchdog.request_stop();
        m_watchdog.join();
    }
    if (m_daemon)
        MHD_stop_daemon(m_daemon);
    if (m_socket >= 0)
        ::close(m_socket);
}

quint16 UpdateHttpServer::listen(const QHostAddress &address, quint16 port)
{
    sockaddr_storage socketAddress {};
    socklen_t length = sizeof(sockaddr_in);
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *ipv6 = reinterpret_cast<sockaddr_in6 *>(&socketAddress);
        ipv6->sin6_family = AF_INET6;
        ipv6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&ipv6->sin6_addr, &bytes, sizeof bytes);
        length = sizeof(sockaddr_in6);
    } else {
        auto *ipv4 = reinterpret_cast<sockaddr_in *>(&socketAddress);
        ipv4->sin_family = AF_INET;
        ipv4->sin_port = htons(port);
        ipv4->sin_addr.s_addr = htonl(address.toIPv4Address());
    }
    m_socket = ::socket(socketAddress.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (m_socket < 0 || ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0
        || ::bind(m_socket, reinterpret_cast<sockaddr *>(&socketAddress), length) != 0
        || ::listen(m_socket, SOMAXCONN) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&socketAddress), &length) != 0)
        return 0;
    return ntohs(socketAddress.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 *>(&socketAddress)->sin6_port
                                                      : reinterpret_cast<sockaddr_in *>(&socketAddress)->sin_port);
}

bool UpdateHttpServer::start(CatalogueFolder &catalogue)
{
    m_catalogue = &catalogue;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
    // The cap in all is kept by admit(), which closes a connection past it at once;
    // the library's own cap, split among its threads, would leave new connections
    // waiting unaccepted instead. Each thread's share is set above the whole cap.
    const unsigned libraryCap = threads * (m_limits.connections + threads);
    m_daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL, 0, &Callbacks::admit, this, &Callbacks::request, this,
        MHD_OPTION_LISTEN_SOCKET, m_socket, MHD_OPTION_THREAD_POOL_SIZE, threads, MHD_OPTION_CONNECTION_LIMIT,
        libraryCap, MHD_OPTION_PER_IP_CONNECTION_LIMIT, m_limits.connectionsPerClient,
        MHD_OPTION_CONNECTION_TIMEOUT, m_limits.idleTimeout, MHD_OPTION_CONNECTION_MEMORY_LIMIT, connectionMemory,
        MHD_OPTION_URI_LOG_CALLBACK, &Callbacks::targetReceived, this, MHD_OPTION_NOTIFY_COMPLETED,
        &Callbacks::completed, this, MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::connection, this, MHD_OPTION_END);
    if (!m_daemon)
        return false;
    // The daemon closes the socket when it stops.
    m_socket = -1;
    m_watchdog = std::jthread([this](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        while (!wake.wait_for(lock, stop, std::chrono::milliseconds(250), [&stop] { return stop.stop_requested(); }))
            m_connections.shutDownOverdue(Clock::now());
    });
    return true;
}

} // namespace bw::updateserver
