#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace bw::search {

// The host a search address asks: its name in lower case, without port; empty
// for an address without one.
QString hostOf(const QString &address);

// Longest a host that asked to wait is left alone, whatever it asked for.
inline constexpr qint64 longestHostWaitMs = 10 * 60 * 1000;
// Every host is asked at most once a pace.
inline constexpr qint64 hostPaceMs = 1000;

// How the hosts of a search are treated with care: one request at a time to a
// host, a pace apart, and none while it has asked to be left alone. Times are
// milliseconds on one steady clock of the caller's. Shared by every run that
// asks the same hosts, so that the care holds across titles and batches.
class HostPoliteness
{
public:
    struct Readiness
    {
        enum class State {
            Ready,   // may be asked now
            Busy,    // a request of ours to it has not been judged yet
            TooSoon, // asked less than a pace ago: ready in waitMs
            Holding, // asked to be left alone until heldUntilMs
        };
        State state = State::Ready;
        qint64 waitMs = 0;
        qint64 heldUntilMs = 0;
    };

    Readiness readiness(const QString &host, qint64 nowMs) const;

    // A page for the host opens now; the host is busy until released.
    void opening(const QString &host, qint64 nowMs);
    // The page's request leaves now: the pace counts from here.
    void requestSent(const QString &host, qint64 nowMs);
    // Its answer is judged, or the page went away.
    void released(const QString &host);
    // It asked to be left alone for waitMs from now, at most longestHostWaitMs;
    // a longer hold already set stays.
    void hold(const QString &host, qint64 nowMs, qint64 waitMs);

private:
    struct HostState
    {
        int busy = 0;
        std::optional<qint64> lastAskedMs;
        qint64 heldUntilMs = 0;
    };

    QHash<QString, HostState> m_hosts;
};

} // namespace bw::search
