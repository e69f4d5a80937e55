#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace bw::updateserver {

// What one client may take of the server: the server keeps them itself, whatever
// is in front of it.
struct ServerLimits
{
    // Open connections in all and from one address (0: no cap per address, for a
    // proxy in front whose own address every connection has).
    unsigned connections = 1000;
    unsigned connectionsPerClient = 16;
    // Seconds a client has to send a whole request (head and body) after it
    // connects, and to send the next one after a reply on a kept-alive
    // connection; a connection idle longer is closed.
    unsigned requestTimeout = 10;
    unsigned idleTimeout = 30;
    // Seconds any connection may stay open, however busy, so that a client reading
    // its reply a little at a time is cut too: twice the program's own limit on one
    // request, with room for a few more on the same connection.
    unsigned connectionTimeout = 120;
    std::uint64_t maxBody = 64 * 1024;

    static constexpr std::size_t maxHead = 16 * 1024;
};

// The descriptors kept back from connections for the server's own files, its
// listening socket and the event loops of its threads.
constexpr unsigned reservedFiles = 64;

// The connection cap that keeps the server under its open-file limit.
inline unsigned connectionCapFor(unsigned wanted, rlim_t fileLimit)
{
    if (fileLimit == RLIM_INFINITY)
        return wanted;
    const rlim_t available = fileLimit > reservedFiles ? fileLimit - reservedFiles : 1;
    return unsigned(std::min<rlim_t>(wanted, available));
}

} // namespace bw::updateserver
