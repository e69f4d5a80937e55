/*
 * Keeps one record per lower-cased host name in a hash and answers whether a host may be asked
 * now. opening() marks the host busy and stamps the ask time, requestSent() restamps it,
 * released() undoes one busy mark, and hold() sets a time before which the host is left alone.
 * readiness() checks the hold first, then busy, then the pace.
 */
#include "search/HostPoliteness.h"

#include <QUrl>

#include <algorithm>

namespace bw::search {

QString hostOf(const QString &address)
{
    // fromUserInput also takes an address without a scheme, so "Example.org/s" gives the host
    // "example.org".
    return QUrl::fromUserInput(address).host().toLower();
}

HostPoliteness::Readiness HostPoliteness::readiness(const QString &host, qint64 nowMs) const
{
    const auto found = m_hosts.constFind(host);
    // An empty name or a host never seen has no record, so it reads as Ready.
    if (host.isEmpty() || found == m_hosts.constEnd())
        return {};
    // The hold is checked before busy, so a held host reports Holding even while one of its pages
    // is open.
    if (found->heldUntilMs > nowMs)
        return {Readiness::State::Holding, found->heldUntilMs - nowMs, found->heldUntilMs};
    if (found->busy > 0)
        return {Readiness::State::Busy, 0, 0};
    // Asked at 5000 with a pace of 1000, a look at 5400 gives TooSoon with a wait of 600.
    if (found->lastAskedMs && *found->lastAskedMs + hostPaceMs > nowMs)
        return {Readiness::State::TooSoon, *found->lastAskedMs + hostPaceMs - nowMs, 0};
    return {};
}

void HostPoliteness::opening(const QString &host, qint64 nowMs)
{
    if (host.isEmpty())
        return;
    HostState &state = m_hosts[host];
    ++state.busy;
    state.lastAskedMs = nowMs;
}

void HostPoliteness::requestSent(const QString &host, qint64 nowMs)
{
    if (!host.isEmpty())
        m_hosts[host].lastAskedMs = nowMs;
}

void HostPoliteness::released(const QString &host)
{
    const auto found = m_hosts.find(host);
    if (found != m_hosts.end() && found->busy > 0)
        --found->busy;
}

void HostPoliteness::hold(const QString &host, qint64 nowMs, qint64 waitMs)
{
    if (host.isEmpty())
        return;
    HostState &state = m_hosts[host];
    // A wait of 20 minutes is cut to 600000 ms and a negative one counts as 0; max keeps a later
    // hold already set.
    state.heldUntilMs = std::max(state.heldUntilMs, nowMs + std::clamp(waitMs, qint64(0), longestHostWaitMs));
}

} // namespace bw::search
