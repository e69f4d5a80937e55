#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

typedef void CURL;

namespace bw::http {

// Bounds of one transfer: how long to wait and how much of a reply to accept.
struct TransferLimits
{
    long connectTimeoutSeconds = 15;
    long totalTimeoutSeconds = 60;
    qint64 maxBodyBytes = 8 * 1024 * 1024;
};

// The time-outs of the settings (whole seconds; a blank or non-positive value keeps
// the built-in one) with the given reply size limit.
TransferLimits configuredLimits(qint64 maxBodyBytes);

// How the program reaches the network, as InternetStart's access type says it:
// 0 the system's own settings (the proxy variables of the environment), 1 direct,
// 3 through the named proxy except for the hosts of the bypass list.
struct ProxySetup
{
    long accessType = 0;
    QString proxyName;
    QString proxyBypass;
};

struct TransferRequest
{
    QUrl url;
    QByteArray method = "GET"; // GET, HEAD, POST or PUT
    QList<QByteArray> headers;
    QByteArray userAgent;
    QString userName;
    QString password;
    ProxySetup proxy;
    // The body: bodyLength bytes handed out by readBody in pieces of at most the
    // given size. A negative length sends no body.
    qint64 bodyLength = -1;
    std::function<size_t(char *buffer, size_t size)> readBody;
};

struct TransferResult
{
    // 0 on success, otherwise the WinInet error number that names the failure, with
    // libcurl's own message (or ours for the size limit) as errorText.
    int errorNumber = 0;
    QString errorText;
    long status = 0;
    QByteArray statusText;
    QByteArray httpVersion;
    // The final reply's header lines, in order, after every redirect.
    QList<QPair<QByteArray, QByteArray>> headers;
    QString effectiveUrl;
    long redirects = 0;

    // The first header of that name (any case); empty when there is none.
    QByteArray header(const QByteArray &name) const;
};

// Receives the reply body piece by piece; false stops the transfer.
using BodySink = std::function<bool(const char *data, size_t size)>;

// Owns one libcurl easy handle; connections stay open across transfers on it.
class CurlHandle
{
public:
    CurlHandle();
    ~CurlHandle();
    CurlHandle(const CurlHandle &) = delete;
    CurlHandle &operator=(const CurlHandle &) = delete;

    CURL *get() const { return m_curl; }
    explicit operator bool() const { return m_curl != nullptr; }

private:
    CURL *m_curl;
};

// One synchronous HTTP exchange. Only http and https are spoken, also after a
// redirect (at most 5); certificates and host names are verified; the limits bound
// the wait and the reply body.
TransferResult perform(CURL *curl, const TransferRequest &request, const TransferLimits &limits, const BodySink &sink);

// libcurl's version, major and minor joined by ".".
QString libraryVersion();

} // namespace bw::http
