#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace bw::search {

// How long a host that answered "too many requests" or "unavailable" wants to be
// left alone. The browser engine hands the program no reply headers, so the
// address is asked once more, with HEAD, for its Retry-After, off the event loop
// and within a few seconds.
class HostWaitQuery : public QObject
{
    Q_OBJECT

public:
    // done gets the wait in milliseconds, or nothing when the host named none,
    // from the event loop; never when this object is gone first.
    HostWaitQuery(const QString &address, const QByteArray &userAgent,
                  std::function<void(std::optional<qint64>)> done, QObject *parent = nullptr);
};

} // namespace bw::search
