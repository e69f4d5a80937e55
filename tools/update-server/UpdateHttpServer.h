#pragma once

#include "CatalogueFolder.h"
#include "OpenConnections.h"
#include "ServerLimits.h"

#include <QHostAddress>
#include <QString>

#include <thread>

struct MHD_Daemon;

namespace bw::updateserver {

// The update server's HTTP side, on libmicrohttpd: answers the three update
// requests, the thank-you page and the pictures, and keeps the limits of
// ServerLimits: connections capped in all and per address (past the cap a new
// connection is closed at once), every request due within its time-out and every
// connection closed by its own, a head over 16 KiB answered 431, a target past
// its limits 414 and a malformed head 400 (RequestRules), and a body over the
// limit 413 without reading it.
class UpdateHttpServer
{
public:
    explicit UpdateHttpServer(const ServerLimits &limits);
    ~UpdateHttpServer();
    UpdateHttpServer(const UpdateHttpServer &) = delete;
    UpdateHttpServer &operator=(const UpdateHttpServer &) = delete;

    // Takes the address and port (0 for any free one): the port taken, or 0 with
    // errno telling why.
    quint16 listen(const QHostAddress &address, quint16 port);
    // Starts answering from the catalogue on the server's own threads.
    bool start(CatalogueFolder &catalogue);

private:
    struct Callbacks;

    const ServerLimits m_limits;
    int m_socket = -1;
    CatalogueFolder *m_catalogue = nullptr;
    OpenConnections m_connections;
    MHD_Daemon *m_daemon = nullptr;
    std::jthread m_watchdog;
};

} // namespace bw::updateserver
