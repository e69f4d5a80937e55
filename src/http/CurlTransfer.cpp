/*
 * Runs one blocking HTTP exchange on a libcurl easy handle and reports it with WinInet's error
 * numbers. perform resets the handle and sets every option from the request and limits. It points
 * three callbacks at one Exchange on its stack: receiveBody counts body bytes, applies the size
 * cap and hands them to the sink; receiveHeader rebuilds the final reply's status line and
 * headers; sendBody feeds an upload from the request's readBody. Afterwards the libcurl code
 * becomes a WinInet number, and the size cap gets a message of its own. configuredLimits reads the
 * time-outs from the settings.
 */
#include "http/CurlTransfer.h"

#include "settings/SettingsTable.h"

#include <curl/curl.h>

namespace bw::http {

namespace {

// WinInet's numbers for the failures a user's log would have named.
constexpr int errorNotEnoughMemory = 8;
constexpr int errorTimeout = 12002;
constexpr int errorInternal = 12004;
constexpr int errorInvalidUrl = 12005;
constexpr int errorUnrecognizedScheme = 12006;
constexpr int errorNameNotResolved = 12007;
constexpr int errorLoginFailure = 12015;
constexpr int errorOperationCancelled = 12017;
constexpr int errorCannotConnect = 12029;
constexpr int errorConnectionAborted = 12030;
constexpr int errorConnectionReset = 12031;
constexpr int errorInvalidCa = 12045;
constexpr int errorInvalidServerResponse = 12152;
constexpr int errorRedirectFailed = 12156;
constexpr int errorSecurityChannel = 12157;
constexpr int errorDecodingFailed = 12175;

// Several libcurl codes share one WinInet number, and any code not listed becomes errorInternal.
int internetErrorNumber(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return 0;
    case CURLE_OPERATION_TIMEDOUT:
        return errorTimeout;
    case CURLE_URL_MALFORMAT:
        return errorInvalidUrl;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return errorUnrecognizedScheme;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return errorNameNotResolved;
    case CURLE_LOGIN_DENIED:
        return errorLoginFailure;
    case CURLE_ABORTED_BY_CALLBACK:
        return errorOperationCancelled;
    case CURLE_COULDNT_CONNECT:
        return errorCannotConnect;
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return errorConnectionAborted;
    case CURLE_RECV_ERROR:
        return errorConnectionReset;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return errorInvalidCa;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        return errorInvalidServerResponse;
    case CURLE_TOO_MANY_REDIRECTS:
        return errorRedirectFailed;
    case CURLE_SSL_CONNECT_ERROR:
        return errorSecurityChannel;
    case CURLE_BAD_CONTENT_ENCODING:
        return errorDecodingFailed;
    case CURLE_OUT_OF_MEMORY:
        return errorNotEnoughMemory;
    default:
        return errorInternal;
    }
}

// The state of one transfer, passed to every callback as its context; its pointers are only valid
// while curl_easy_perform runs inside perform.
struct Exchange
{
    const TransferRequest *request = nullptr;
    const BodySink *sink = nullptr;
    qint64 limit = 0;
    qint64 received = 0;
    // Lets perform report the size message instead of libcurl's generic write error.
    bool tooLarge = false;
    TransferResult *result = nullptr;
};

size_t receiveBody(char *data, size_t size, size_t count, void *context)
{
    auto *exchange = static_cast<Exchange *>(context);
    const size_t bytes = size * count;
    // Example with an 8 MiB limit: the chunk that takes received to 8 MiB plus one byte stops the
    // transfer. The bytes already given to the sink stay with it.
    exchange->received += static_cast<qint64>(bytes);
    // MAXFILESIZE acts only when the server announces a length; this catches the rest.
    if (exchange->received > exchange->limit) {
        exchange->tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    // Any return other than bytes makes libcurl abort with a write error, so a false from the sink
    // ends the transfer the same way.
    return (*exchange->sink)(data, bytes) ? bytes : CURL_WRITEFUNC_ERROR;
}

size_t receiveHeader(char *data, size_t size, size_t count, void *context)
{
    auto *result = static_cast<Exchange *>(context)->result;
    const size_t bytes = size * count;
    // trimmed drops the CRLF; the blank line that ends a header block has no colon and is skipped.
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(bytes)).trimmed();
    if (line.startsWith("HTTP/")) {
        // Every redirect and interim reply starts a new header block; keep the last.
        result->headers.clear();
        const QList<QByteArray> parts = line.split(' ');
        result->httpVersion = parts.value(0);
        // The text starts after the second space. For "HTTP/1.1 404 Not Found", parts[0] is 8
        // long, so the search starts at 9, finds the space at 12 and keeps "Not Found". For
        // "HTTP/1.1 200", textStart is -1 and the text is empty.
        const qsizetype textStart = line.indexOf(' ', parts.value(0).size() + 1);
        result->statusText = textStart < 0 ? QByteArray() : line.mid(textStart + 1);
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        result->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return bytes;
}

size_t sendBody(char *buffer, size_t size, size_t count, void *context)
{
    const auto *request = static_cast<Exchange *>(context)->request;
    // Without readBody the body is empty; returning 0 tells libcurl the upload has ended.
    return request->readBody ? request->readBody(buffer, size * count) : 0;
}

// Holds a header list for the length of one transfer.
class HeaderList
{
public:
    // Freed when perform returns, after curl_easy_perform is done with the list.
    ~HeaderList() { curl_slist_free_all(m_list); }
    // curl_slist_append copies the string, so line need not outlive the call.
    void append(const QByteArray &line) { m_list = curl_slist_append(m_list, line.constData()); }
    curl_slist *get() const { return m_list; }

private:
    curl_slist *m_list = nullptr;
};

} // namespace

TransferLimits configuredLimits(qint64 maxBodyBytes)
{
    TransferLimits limits;
    limits.maxBodyBytes = maxBodyBytes;
    // A blank or non-numeric setting converts to 0, and a negative one stays negative; both keep
    // the built-in value. For example, "abc" gives 0, so the connect time-out stays 15 seconds.
    const long connect = settings::storedText(settings::setting::HttpConnectTimeout).trimmed().toLong();
    if (connect > 0)
        limits.connectTimeoutSeconds = connect;
    const long total = settings::storedText(settings::setting::HttpTotalTimeout).trimmed().toLong();
    if (total > 0)
        limits.totalTimeoutSeconds = total;
    return limits;
}

QByteArray TransferResult::header(const QByteArray &name) const
{
    // A linear search that returns the first match, so a repeated header yields its earliest
    // value.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

CurlHandle::CurlHandle()
    : m_curl(curl_easy_init())
{
}

CurlHandle::~CurlHandle()
{
    curl_easy_cleanup(m_curl);
}

TransferResult perform(CURL *curl, const TransferRequest &request, const TransferLimits &limits, const BodySink &sink)
{
    TransferResult result;
    Exchange exchange;
    exchange.request = &request;
    exchange.sink = &sink;
    exchange.limit = limits.maxBodyBytes;
    exchange.result = &result;

    // libcurl writes its detailed message here; the buffer is detached before perform returns,
    // because it lives on this stack frame.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Clears every option an earlier transfer left on the handle, while its open connections are
    // kept for reuse.
    curl_easy_reset(curl);
    const QByteArray url = request.url.toEncoded();
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Stops libcurl's time-outs from using signals.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.totalTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    // Without a reader of its own libcurl would read a body from standard input.
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, sendBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &exchange);

    // These arrays stay alive until perform returns, covering the whole transfer.
    const QByteArray userName = request.userName.toUtf8();
    const QByteArray password = request.password.toUtf8();
    // Credentials are set only when a user name is given; a password with an empty name is not
    // sent.
    if (!userName.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, userName.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }

    const QByteArray proxyName = request.proxy.proxyName.toUtf8();
    const QByteArray proxyBypass = request.proxy.proxyBypass.toUtf8();
    // Access type 0, and any value other than 1 and 3, sets no proxy option, so libcurl falls back
    // to the environment's proxy variables.
    if (request.proxy.accessType == 1) {
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    } else if (request.proxy.accessType == 3) {
        curl_easy_setopt(curl, CURLOPT_PROXY, proxyName.constData());
        curl_easy_setopt(curl, CURLOPT_NOPROXY, proxyBypass.constData());
    }

    // A negative length counts as an empty body for POST and PUT.
    const curl_off_t bodyLength = request.bodyLength < 0 ? 0 : request.bodyLength;
    // Any method other than POST, HEAD or PUT is sent as GET.
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, bodyLength);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request.method == "PUT") {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, bodyLength);
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    HeaderList headers;
    for (const QByteArray &line : request.headers)
        headers.append(line);
    // The whole body goes at once; no waiting for a "100 Continue".
    headers.append("Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode code = curl_easy_perform(curl);

    // Read even after a failure, so a broken-off reply still has its status, redirect count and
    // last address.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &result.redirects);
    char *effective = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        result.effectiveUrl = QString::fromUtf8(effective);

    // Whether libcurl caught the cap from an announced length or receiveBody caught it by
    // counting, the caller sees errorInternal and the same message.
    if (exchange.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.errorNumber = errorInternal;
        result.errorText = QStringLiteral("The reply from %1 is larger than %2 bytes.")
                               .arg(request.url.host(), QString::number(limits.maxBodyBytes));
    } else if (code != CURLE_OK) {
        result.errorNumber = internetErrorNumber(code);
        // The specific message in the buffer is preferred; libcurl's generic text for the code is
        // used when the buffer is empty.
        result.errorText = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
    }
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    return result;
}

QString libraryVersion()
{
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    // version_num keeps major, minor and patch one byte each, so for example 0x070A03 gives
    // "7.10".
    return QStringLiteral("%1.%2").arg((info->version_num >> 16) & 0xff).arg((info->version_num >> 8) & 0xff);
}

} // namespace bw::http
