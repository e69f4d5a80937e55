/*
 * Tracks each open connection in a map keyed by the library's connection pointer, all under one
 * mutex. opened adds an entry with both times; received clears the request deadline while the
 * reply is made, answered sets the next one, and closed removes the entry. shutDownOverdue, called
 * with the current time, resets and shuts down each entry whose request deadline or closeBy time
 * has come, marking it cut so it is shut only once.
 */
#include "OpenConnections.h"

#include <sys/socket.h>

namespace bw::updateserver {

void OpenConnections::opened(const void *connection, int socket, Clock::time_point deadline, Clock::time_point closeBy)
{
    const std::lock_guard lock(m_mutex);
    m_entries[connection] = {socket, deadline, closeBy};
}

void OpenConnections::received(const void *connection)
{
    const std::lock_guard lock(m_mutex);
    if (const auto found = m_entries.find(connection); found != m_entries.end())
        found->second.deadline.reset();
}

void OpenConnections::answered(const void *connection, Clock::time_point deadline)
{
    const std::lock_guard lock(m_mutex);
    if (const auto found = m_entries.find(connection); found != m_entries.end())
        found->second.deadline = deadline;
}

void OpenConnections::closed(const void *connection)
{
    const std::lock_guard lock(m_mutex);
    m_entries.erase(connection);
}

std::size_t OpenConnections::count() const
{
    const std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void OpenConnections::shutDownOverdue(Clock::time_point now)
{
    const std::lock_guard lock(m_mutex);
    for (auto &[connection, entry] : m_entries) {
        const bool requestOverdue = entry.deadline && *entry.deadline <= now;
        // Skipped when already cut or when neither time has come; while no deadline is set, only
        // closeBy can cut it.
        if (entry.cut || (!requestOverdue && entry.closeBy > now))
            continue;
        // Reset when it is closed: what the client has not read yet is dropped
        // rather than sent on, however slowly it reads.
        const linger reset {1, 0};
        ::setsockopt(entry.socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::shutdown(entry.socket, SHUT_RDWR);
        entry.cut = true;
    }
}

} // namespace bw::updateserver
