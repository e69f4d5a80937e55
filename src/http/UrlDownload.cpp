/*
 * Fetches one http or https address through a single libcurl transfer into a QSaveFile. The file
 * replaces localPath only after a transport success with a 2xx status. A bad address, a failed
 * handle, a file that cannot be opened or a failed transfer all return false and leave the target
 * unchanged.
 */
#include "http/UrlDownload.h"

#include "http/CurlTransfer.h"

#include <QSaveFile>
#include <QUrl>

namespace bw {

bool DownloadURLToFile(const QString &address, const QString &localPath, qint64 maxBytes)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return false;
    http::CurlHandle handle;
    if (!handle)
        return false;
    // Written beside the target and renamed over it only when complete.
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    http::TransferRequest request;
    request.url = url;
    request.userAgent = "Brambleworx";
    const http::TransferResult result =
        http::perform(handle.get(), request, http::configuredLimits(maxBytes), [&file](const char *data, size_t size) {
            // Returns whether every byte of the block was written, so the transfer learns of a
            // short write.
            return file.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
        });
    // Only statuses 200 to 299 commit; a 304 or 404 discards the partial file.
    if (result.errorNumber != 0 || result.status < 200 || result.status > 299) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace bw
