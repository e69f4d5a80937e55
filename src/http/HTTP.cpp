/*
 * Gives WinInet-style HTTP calls over libcurl. InternetStart makes the handle, Connect sets the
 * address and credentials, OpenRequest picks the verb and clears headers and reply, and AddHeaders
 * collects headers. SendRequest, or the first Text, HTML or QueryInfo call, sends the request.
 * exchange receives the whole body into m_body, and readBlock then hands it out in 4096-byte
 * blocks from m_readPosition, which lets Text and Download report progress. Transfer, query and
 * header failures throw AppError only when m_raiseErrors is set; missing set-up, a file that
 * cannot be opened or no file chosen always throw.
 */
#include "http/HTTP.h"

#include "common/CDialog.h"
#include "common/GuiThread.h"
#include "http/ReplyText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>

namespace bw {

namespace {

constexpr qsizetype blockSize = 4096;
constexpr int errorInternal = 12004;
// Download's mark for a reply without a length.
constexpr qint64 unknownLengthMark = 100;

const QString defaultAgent = QStringLiteral("WinInet-InternetTransferLib");
const QString connectThenOpen = QStringLiteral("Internet functions are not in an initialized state. "
                                               "Please use the Connect and then the OpenRequest methods first.");

QString source(const QString &method)
{
    return QStringLiteral("HTTP -- ") + method;
}

// Per cent done, to two decimals.
float percent(double part, double whole)
{
    // Example: part 1 of 3 gives 33.333..., times 100 gives 3333.3, which rounds to 3333, and
    // dividing by 100 gives 33.33.
    return static_cast<float>(std::round(part / whole * 100.0 * 100.0) / 100.0);
}

// The reply headers that QueryInfo answers by level.
QByteArray headerNameForLevel(long level)
{
    switch (level) {
    case 1: return "Content-Type";
    case 2: return "Content-Transfer-Encoding";
    case 5: return "Content-Length";
    case 6: return "Content-Language";
    case 9: return "Date";
    case 10: return "Expires";
    case 11: return "Last-Modified";
    case 17: return "Pragma";
    case 23: return "Connection";
    case 29: return "Content-Encoding";
    case 33: return "Location";
    case 37: return "Server";
    case 40: return "WWW-Authenticate";
    case 43: return "Set-Cookie";
    case 47: return "Content-Disposition";
    case 49: return "Cache-Control";
    default: return {};
    }
}

// Opens a local file with the system's own error number and text on failure.
void openFile(QFile &file, const QString &path, int flags, QIODevice::OpenMode mode, const QString &method)
{
    // Opening with ::open makes errno available for the system's message. O_CLOEXEC keeps the
    // descriptor out of child processes, and AutoCloseHandle has QFile close it.
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        const int code = errno;
        throw AppError(code, QString::fromLocal8Bit(std::strerror(code)) + QStringLiteral(": ") + path, source(method));
    }
    file.open(descriptor, mode, QFileDevice::AutoCloseHandle);
}

} // namespace

HTTP::HTTP(QObject *parent)
    : QObject(parent)
{
}

HTTP::~HTTP()
{
    InternetStop();
}

void HTTP::fail(qint32 number, const QString &description, const QString &method) const
{
    // With m_raiseErrors off, the failure is dropped and the caller goes on with whatever it
    // returns.
    if (m_raiseErrors)
        throw AppError(number, description, source(method));
}

void HTTP::check(const http::TransferResult &result, const QString &method) const
{
    if (result.errorNumber != 0)
        fail(result.errorNumber, result.errorText, method);
}

void HTTP::requireRequest(const QString &method, const QString &message) const
{
    // InternetStart, Connect and OpenRequest must all have run since the last InternetStop or
    // Connect.
    if (!m_internet || !m_connected || !m_requestOpen)
        throw AppError(errorNotInitialized, message, source(method));
}

QString HTTP::FileDialog(const QString &InitialFileName, const QString &DialogTitle, const QString &Filter,
                         const QString &DefaultExtension, const QString &StartInDirectory, bool OpenMode,
                         QWidget *owner)
{
    assertOnGuiThread("HTTP::FileDialog");
    CDialog dialog;
    dialog.setHWnd(owner);
    dialog.setModeOpen(OpenMode);
    dialog.setFilter(Filter);
    dialog.setFileName(InitialFileName);
    // An empty start directory falls back to the process's current directory.
    dialog.setStartDir(StartInDirectory.isEmpty() ? QDir::currentPath() : StartInDirectory);
    if (!DialogTitle.isEmpty())
        dialog.setTitle(DialogTitle);
    else
        dialog.setTitle(OpenMode ? QStringLiteral("Open file") : QStringLiteral("Save file as"));
    if (!DefaultExtension.isEmpty())
        dialog.setDefaultExtension(DefaultExtension);
    return dialog.Action();
}

QString HTTP::Upload(const QString &FileName, bool ReplaceFileOnServerIfExists, const QString &InitialFileName,
                     const QString &DialogTitle, const QString &Filter, const QString &StartInDirectory,
                     QWidget *owner)
{
    Q_UNUSED(ReplaceFileOnServerIfExists)
    const QString method = QStringLiteral("Upload");
    // Checked before any dialog, so no file is chosen for a request that could not be sent.
    requireRequest(method, connectThenOpen);
    QString path = FileName;
    if (path.isEmpty())
        path = FileDialog(InitialFileName, DialogTitle, Filter, {}, StartInDirectory, true, owner);
    if (path.isEmpty())
        throw AppError(errorNoFileChosen, QStringLiteral("No file was chosen."), source(method));

    QFile file;
    openFile(file, path, O_RDONLY, QIODevice::ReadOnly, method);
    // The size at opening becomes the body length declared to the server.
    const qint64 length = file.size();

    http::TransferRequest request = newRequest();
    request.bodyLength = length;
    // The reader uses file and length from this frame; it is only called inside exchange, which
    // finishes the transfer before Upload goes on.
    request.readBody = [&](char *buffer, size_t room) -> size_t {
        // Each piece is at most one block, at most the room libcurl offers, and never past the
        // declared length.
        const qint64 wanted = qMin<qint64>(qMin<qint64>(blockSize, static_cast<qint64>(room)), length - file.pos());
        const qint64 read = file.read(buffer, wanted);
        // A read error aborts the transfer, which exchange then reports as a failure.
        if (read < 0)
            return CURL_READFUNC_ABORT;
        if (read > 0) {
            const qint64 position = file.pos();
            Q_EMIT FileProgress(position % blockSize == 0 ? percent(position, length) : 100.0f);
        }
        return static_cast<size_t>(read);
    };
    exchange(std::move(request), method);
    file.close();
    // Only a POST returns the server's reply as text; a PUT returns an empty string.
    return m_isPost ? http::replyText(m_body) : QString();
}

QString HTTP::Download(const QString &FileName, const QString &InitialFileName, bool OverWriteIfPresent,
                       const QString &DialogTitle, QWidget *owner, const QString &Filter,
                       const QString &StartInDirectory)
{
    const QString method = QStringLiteral("Download");
    bool known = false;
    // With the valid default 0, a missing Content-Length returns 0 instead of failing. A missing
    // length and a zero length both become the mark. This query also sends the request if it has
    // not been sent yet.
    m_size = QueryInfo(queryContentLength, 0).toLongLong(&known);
    if (!known || m_size == 0)
        m_size = unknownLengthMark;

    QString path = FileName;
    if (path.isEmpty())
        path = FileDialog(InitialFileName, DialogTitle, Filter, {}, StartInDirectory, false, owner);
    if (path.isEmpty())
        throw AppError(errorNoFileChosen, QStringLiteral("No file was chosen."), source(method));
    // Checked before opening, because O_TRUNC would otherwise empty the existing file.
    if (QFileInfo::exists(path) && !OverWriteIfPresent) {
        throw AppError(errorFileExists,
                       QStringLiteral("The file specified, '") + path + QStringLiteral("'\r\n")
                           + QStringLiteral("already exists. Either delete the file before calling the 'Download' "
                                            "method, or set the OverWriteIfPresent argument in the method call to "
                                            "True."),
                       source(method));
    }

    QFile file;
    openFile(file, path, O_WRONLY | O_CREAT | O_TRUNC, QIODevice::WriteOnly, method);
    qint64 total = 0;
    // Blocks are written until readBlock returns an empty one. That last block is also written,
    // which writes nothing, and it is reported once more before the loop ends.
    for (;;) {
        const QByteArray block = readBlock();
        if (file.write(block) != block.size()) {
            const QString reason = file.errorString();
            throw AppError(errorInternal, reason + QStringLiteral(": ") + path, source(method));
        }
        total += block.size();
        if (m_size == unknownLengthMark)
            Q_EMIT FileProgress(total == 1 ? 100.0f : static_cast<float>(total / (total - 1) * 100));
        else
            Q_EMIT FileProgress(percent(total, m_size));
        if (block.isEmpty())
            break;
    }
    // Flushing before close turns a late write error into an AppError instead of losing it.
    if (!file.flush())
        throw AppError(errorInternal, file.errorString() + QStringLiteral(": ") + path, source(method));
    file.close();
    return path;
}

QString HTTP::HTML()
{
    const QString method = QStringLiteral("HTML");
    requireRequest(method, connectThenOpen);
    // A request goes out once; sending it again would lose a posted body.
    if (!m_requestSent)
        SendRequest();

    // A reply with a Content-Type that is not text/ is offered as a file to save, named after the
    // last segment of the path; a reply with no Content-Type is read as text.
    const QString type = QueryInfo(queryContentType, QString()).toString();
    if (!type.isEmpty() && !type.contains(QStringLiteral("text/"), Qt::CaseInsensitive)) {
        const QString name = m_url.path().section(QLatin1Char('/'), -1);
        try {
            const QString saved = Download({}, name, false, {}, nullptr, QStringLiteral("All Files|*.*"), {});
            Q_EMIT StatusChanged(QStringLiteral("Saved ") + m_url.host() + m_url.path() + QStringLiteral(" to ")
                                 + saved + QStringLiteral("."));
        } catch (const AppError &error) {
            // Cancelling the save dialog is not an error, so HTML returns empty; any other failure
            // is passed on.
            if (error.number() != errorNoFileChosen)
                throw;
        }
        return {};
    }
    return Text();
}

QString HTTP::Text()
{
    requireRequest(QStringLiteral("Text"), connectThenOpen);
    if (!m_requestSent)
        SendRequest();

    bool known = false;
    m_size = QueryInfo(queryContentLength, -1).toLongLong(&known);
    if (!known)
        m_size = -1;

    // Reading starts where earlier reads stopped, so a second Text after the body is used up
    // returns an empty string.
    const qsizetype start = m_readPosition;
    qint64 total = 0;
    for (QByteArray block = readBlock(); !block.isEmpty(); block = readBlock()) {
        total += block.size();
        // POST replies report no progress.
        if (m_isPost)
            continue;
        if (m_size > 0)
            Q_EMIT FileProgress(static_cast<float>(double(total) / double(m_size) * 100.0));
        else
            Q_EMIT FileProgress(total == 1 ? 100.0f : static_cast<float>(double(total) / double(total - 1) * 100.0));
    }
    // Decoded whole, so that no character is cut at a block's edge.
    return http::replyText(m_body.mid(start));
}

QVariant HTTP::QueryInfo(long InfoLevel, const QVariant &IgnoreErrAndReturnValueIfNull)
{
    const QString method = QStringLiteral("QueryInfo");
    requireRequest(method, QStringLiteral("Internet functions are not in an initialized state."));
    if (!m_requestSent)
        SendRequest();

    // The low 16 bits choose the item; higher bits, such as numberFlag, change how it is returned.
    const long level = InfoLevel & 0xFFFF;
    QByteArray value;
    switch (level) {
    case queryVersion:
        value = m_reply.httpVersion;
        break;
    case queryStatusCode:
        // A status of 0 means no reply arrived, so it is treated as missing.
        value = m_reply.status == 0 ? QByteArray() : QByteArray::number(static_cast<qlonglong>(m_reply.status));
        break;
    case queryStatusText:
        value = m_reply.statusText;
        break;
    case queryRawHeadersCrLf:
        // Rebuilds the raw header block from the parsed final reply, for example "HTTP/1.1 200
        // OK\r\nServer: x\r\n\r\n".
        if (m_reply.status != 0) {
            value = m_reply.httpVersion + ' ' + QByteArray::number(static_cast<qlonglong>(m_reply.status)) + ' '
                + m_reply.statusText + "\r\n";
            for (const auto &[name, text] : m_reply.headers)
                value += name + ": " + text + "\r\n";
            value += "\r\n";
        }
        break;
    default: {
        const QByteArray name = headerNameForLevel(level);
        if (name.isEmpty()) {
            fail(errorInvalidQuery, QStringLiteral("The request to query HTTP information is invalid."), method);
            // An unknown level returns the caller's value as it is, whether valid or not.
            return IgnoreErrAndReturnValueIfNull;
        }
        value = m_reply.header(name);
    }
    }

    // A null QVariant default asks for an error when the item is missing. Any valid default, even
    // an empty string or 0, suppresses the error and is returned.
    if (value.isEmpty()) {
        if (!IgnoreErrAndReturnValueIfNull.isValid())
            fail(errorHeaderNotFound, QStringLiteral("The requested header was not found."), method);
        return IgnoreErrAndReturnValueIfNull;
    }
    // With numberFlag, text that is not a number gives 0.
    if (InfoLevel & numberFlag)
        return value.trimmed().toLongLong();
    return QString::fromLatin1(value);
}

bool HTTP::AddHeaders(const QString &Header, long RequestFlags)
{
    const QString method = QStringLiteral("AddHeaders");
    requireRequest(method, connectThenOpen);
    if (Header.isEmpty())
        return true;
    const QByteArray line = Header.toUtf8().trimmed();
    const qsizetype colon = line.indexOf(':');
    // A name before the colon is required, and line breaks are refused, so that each call adds
    // exactly one header line.
    if (colon <= 0 || line.contains('\n') || line.contains('\r')) {
        fail(errorInvalidHeader, QStringLiteral("The supplied header is invalid."), method);
        return true;
    }
    // replaceHeader drops every earlier header of that name, compared in any case, before
    // appending. Without it, duplicates are kept and all of them are sent.
    if (RequestFlags & replaceHeader) {
        const QByteArray name = line.left(colon).trimmed();
        m_headers.removeIf([&](const QByteArray &existing) {
            return existing.left(existing.indexOf(':')).trimmed().compare(name, Qt::CaseInsensitive) == 0;
        });
    }
    m_headers.append(line);
    return true;
}

bool HTTP::SendRequest(const QString &OptionalData)
{
    const QString method = QStringLiteral("SendRequest");
    requireRequest(method, connectThenOpen);
    const QByteArray body = OptionalData.toUtf8();
    http::TransferRequest request = newRequest();
    // A POST always gets a reader and a length, which is 0 when OptionalData is empty.
    if (!body.isEmpty() || m_isPost) {
        request.bodyLength = body.size();
        qsizetype offset = 0;
        // The reader owns a copy of body and its own offset, because libcurl calls it repeatedly
        // until it returns 0.
        request.readBody = [body, offset](char *buffer, size_t room) mutable -> size_t {
            const qsizetype count = qMin<qsizetype>(static_cast<qsizetype>(room), body.size() - offset);
            std::memcpy(buffer, body.constData() + offset, static_cast<size_t>(count));
            offset += count;
            return static_cast<size_t>(count);
        };
    }
    exchange(std::move(request), method);
    return true;
}

QString HTTP::OpenRequest(long RequestVerbType)
{
    if (!m_internet || !m_connected) {
        throw AppError(errorNotInitialized,
                       QStringLiteral("Internet functions are not in an initialized state. Please use the Connect "
                                      "method before calling MakeRequest."),
                       source(QStringLiteral("OpenRequest")));
    }
    // Any verb other than post or put is sent as GET.
    m_isPost = RequestVerbType == verbPost;
    m_verb = m_isPost ? QByteArray("POST") : RequestVerbType == verbPut ? QByteArray("PUT") : QByteArray("GET");
    // Each request starts without the headers, reply or body of the one before.
    m_headers.clear();
    m_requestOpen = true;
    m_requestSent = false;
    m_reply = {};
    m_body.clear();
    m_readPosition = 0;
    return {};
}

void HTTP::Connect(const QString &URL, const QString &UserName, const QString &Password, bool UseHTTPS)
{
    if (!m_internet)
        InternetStart();
    // Cleared first, so that a Connect that throws leaves no usable connection behind.
    m_connected = false;
    m_requestOpen = false;

    QString address = URL;
    const bool hasHttps = address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
    const bool hasHttp = address.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive);
    m_secure = hasHttps || UseHTTPS;
    if (!hasHttp && !hasHttps)
        address.prepend(m_secure ? QStringLiteral("HTTPS://") : QStringLiteral("HTTP://"));

    QUrl parsed(address, QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        throw AppError(errorBadUrl,
                       QStringLiteral("Unknown error occurred while trying to connect to the specified location '")
                           + URL + QStringLiteral("'.\r\nPlease verify that the URL is valid."),
                       source(QStringLiteral("Connect")));
    }
    parsed.setScheme(m_secure ? QStringLiteral("https") : QStringLiteral("http"));
    // Credentials go only where the caller gives them.
    parsed.setUserInfo({});
    m_url = parsed;
    m_userName = UserName;
    m_password = Password;
    m_connected = true;
    m_requestSent = false;
}

QString HTTP::WinInetVersion() const
{
    return http::libraryVersion();
}

void HTTP::InternetStart(long AccessType, const QString &ProxyName, const QString &ProxyBypass)
{
    Q_EMIT StatusChanged(QStringLiteral("Attempting to initialize internet functions"));
    m_proxy = {AccessType, ProxyName, ProxyBypass};
    // A new handle replaces any earlier one and closes its connections; if it cannot be made, the
    // earlier handle stays.
    auto handle = std::make_unique<http::CurlHandle>();
    if (*handle)
        m_internet = std::move(handle);
    else
        fail(errorInternal, QStringLiteral("The HTTP library could not be initialized."), QStringLiteral("InternetStart"));
    Q_EMIT StatusChanged(QStringLiteral("Successfully initialized internet functions"));
}

void HTTP::InternetStop()
{
    m_requestOpen = false;
    m_connected = false;
    m_internet.reset();
    Q_EMIT StatusChanged(QStringLiteral("Successfully unloaded internet functions"));
}

http::TransferRequest HTTP::newRequest() const
{
    http::TransferRequest request;
    request.url = m_url;
    request.method = m_verb;
    request.headers = m_headers;
    // An empty user agent falls back to defaultAgent.
    request.userAgent = (m_userAgent.isEmpty() ? defaultAgent : m_userAgent).toUtf8();
    request.userName = m_userName;
    request.password = m_password;
    request.proxy = m_proxy;
    return request;
}

void HTTP::exchange(http::TransferRequest request, const QString &method)
{
    // Cleared before the transfer, so a failed exchange leaves no body from an earlier one.
    m_body.clear();
    m_readPosition = 0;
    QByteArray received;
    // replyLimit caps the body, and the time-outs are read from the settings again on every
    // exchange.
    m_reply = http::perform(m_internet->get(), request, http::configuredLimits(replyLimit),
                            [&received](const char *data, size_t size) {
                                received.append(data, static_cast<qsizetype>(size));
                                return true;
                            });
    // Marked as sent even on failure, so Text, HTML and QueryInfo do not send the request again.
    m_requestSent = true;
    // A reply cut short is no reply.
    if (m_reply.errorNumber == 0)
        m_body = received;
    check(m_reply, method);
    if (m_reply.redirects > 0) {
        bool cancel = false;
        // libcurl has already followed the redirect by the time this signal goes out.
        Q_EMIT Redirect(request.url.toString(), m_reply.effectiveUrl, &cancel);
    }
}

QByteArray HTTP::readBlock()
{
    // mid past the end returns an empty block, which ends the loops in Text and Download.
    const QByteArray block = m_body.mid(m_readPosition, blockSize);
    m_readPosition += block.size();
    return block;
}

} // namespace bw
