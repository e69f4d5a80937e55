#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace bw::updateserver {

// The server's open connections, each with the time by which it must have sent
// its whole next request and the time it must be closed by, however busy. The
// HTTP library only times out connections that send nothing at all; a client that
// sends a byte now and then, or reads its reply a little at a time, is cut here
// instead: its socket is reset and shut down, and the library then closes the
// connection as it closes any the client dropped.
class OpenConnections
{
public:
    using Clock = std::chrono::steady_clock;

    void opened(const void *connection, int socket, Clock::time_point deadline, Clock::time_point closeBy);
    // The request has been read whole: it is being answered, no deadline.
    void received(const void *connection);
    // Answered and kept alive: the next request is due by the deadline.
    void answered(const void *connection, Clock::time_point deadline);
    // Called by the library before it closes the socket, so no socket is shut
    // down after its number went to another connection.
    void closed(const void *connection);

    std::size_t count() const;
    void shutDownOverdue(Clock::time_point now);

private:
    struct Entry
    {
        int socket = -1;
        std::optional<Clock::time_point> deadline;
        Clock::time_point closeBy;
        bool cut = false;
    };

    mutable std::mutex m_mutex;
    std::unordered_map<const void *, Entry> m_entries;
};

} // namespace bw::updateserver
