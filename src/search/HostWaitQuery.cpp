/*
 * Asks a host once more with HEAD, on a thread of the global pool, and hands its Retry-After wait
 * back to the caller. The transfer runs in askHead through QtConcurrent::run, and a future watcher
 * owned by the query calls done on the event loop when it ends.
 */
#include "search/HostWaitQuery.h"

#include "http/CurlTransfer.h"
#include "search/RetryAfter.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace bw::search {

namespace {

std::optional<qint64> askHead(const QUrl &address, const QByteArray &userAgent)
{
    http::CurlHandle curl;
    if (!curl)
        return std::nullopt;
    http::TransferRequest request;
    request.url = address;
    request.method = "HEAD";
    request.userAgent = userAgent;
    // A host that keeps us waiting here has said enough.
    const http::TransferLimits limits {5, 5, 0};
    // The body callback ignores every chunk: only the status and headers are used.
    const http::TransferResult result = http::perform(curl.get(), request, limits, [](const char *, size_t) {
        return true;
    });
    // A failed transfer or any status other than 429 or 503 gives no wait.
    if (result.errorNumber != 0 || (result.status != 429 && result.status != 503))
        return std::nullopt;
    // The header is read against the current UTC time.
    return retryAfterMs(result.header("Retry-After"), QDateTime::currentDateTimeUtc());
}

} // namespace

HostWaitQuery::HostWaitQuery(const QString &address, const QByteArray &userAgent,
                             std::function<void(std::optional<qint64>)> done, QObject *parent)
    : QObject(parent)
{
    // The watcher is a child of the query, so deleting the query deletes it and its connection;
    // that is why done is never called after the query is gone.
    auto *watcher = new QFutureWatcher<std::optional<qint64>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [watcher, done = std::move(done)] { done(watcher->result()); });
    watcher->setFuture(QtConcurrent::run(askHead, QUrl(address), userAgent));
}

} // namespace bw::search
