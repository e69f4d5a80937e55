#pragma once

#include "common/AppError.h"
#include "http/CurlTransfer.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

class QWidget;

namespace bw {

// One HTTP exchange at a time over libcurl, in the shape of an internet-handle,
// connection and request object: InternetStart, Connect, OpenRequest, AddHeaders,
// SendRequest, then QueryInfo / HTML / Text / Download, then Disconnect. Every call is
// synchronous; the reply is received whole by the sending call and then read.
// With RaiseInternetAPIErrors a failing network call throws AppError with the
// WinInet number of the failure; without it failures show only as empty results.
class HTTP : public QObject
{
    Q_OBJECT

public:
    // Request verbs of OpenRequest.
    static constexpr long verbGet = 1;
    static constexpr long verbPost = 2;
    static constexpr long verbPut = 3;

    // AddHeaders flags.
    static constexpr long addHeader = 0x20000000;
    static constexpr long replaceHeader = static_cast<long>(0x80000000u);

    // QueryInfo levels; numberFlag asks for the value as a number.
    static constexpr long queryContentType = 1;
    static constexpr long queryContentLength = 5;
    static constexpr long queryVersion = 18;
    static constexpr long queryStatusCode = 19;
    static constexpr long queryStatusText = 20;
    static constexpr long queryRawHeadersCrLf = 22;
    static constexpr long queryLocation = 33;
    static constexpr long numberFlag = 0x20000000;

    static constexpr qint32 errorBadUrl = AppError::fromHex(0x80042697);
    static constexpr qint32 errorNotInitialized = AppError::fromHex(0x80042699);
    static constexpr qint32 errorFileExists = AppError::fromHex(0x8004269C);
    static constexpr qint32 errorNoFileChosen = AppError::fromHex(0x800415B3);
    static constexpr qint32 errorHeaderNotFound = 12150;
    static constexpr qint32 errorInvalidHeader = 12153;
    static constexpr qint32 errorInvalidQuery = 12154;

    // Replies larger than this fail.
    static constexpr qint64 replyLimit = 8 * 1024 * 1024;

    explicit HTTP(QObject *parent = nullptr);
    ~HTTP() override;

    bool RaiseInternetAPIErrors() const { return m_raiseErrors; }
    void setRaiseInternetAPIErrors(bool raise) { m_raiseErrors = raise; }

    // The agent name sent with each request; empty sends "WinInet-InternetTransferLib".
    void ImpersonateBrowser(const QString &UserAgentString) { m_userAgent = UserAgentString; }

    // The file dialog of Download and Upload: the chosen path, "" when cancelled.
    QString FileDialog(const QString &InitialFileName, const QString &DialogTitle, const QString &Filter,
                       const QString &DefaultExtension, const QString &StartInDirectory, bool OpenMode,
                       QWidget *owner = nullptr);

    // Sends the file (asked for with the Open dialog when FileName is empty) as the
    // body of the open request, in blocks of 4096 bytes, raising FileProgress after
    // each. Returns the server's reply for a POST, "" for a PUT.
    // ReplaceFileOnServerIfExists has no effect on what is sent.
    QString Upload(const QString &FileName, bool ReplaceFileOnServerIfExists, const QString &InitialFileName = {},
                   const QString &DialogTitle = {}, const QString &Filter = {}, const QString &StartInDirectory = {},
                   QWidget *owner = nullptr);

    // Writes the reply (the open request is sent first if it was not) to FileName,
    // asked for with the Save dialog when empty, in blocks of 4096 bytes, raising
    // FileProgress after each. Returns the path written.
    QString Download(const QString &FileName, const QString &InitialFileName = {}, bool OverWriteIfPresent = false,
                     const QString &DialogTitle = {}, QWidget *owner = nullptr, const QString &Filter = {},
                     const QString &StartInDirectory = {});

    // The whole reply as text. A reply that is not text is offered for saving
    // through Download instead, and the result is "".
    QString HTML();
    // The whole reply as text, whatever its Content-Type says or whether it has one:
    // for callers that take text or nothing and must never be asked for a file (the
    // update steps, which run away from the user-interface thread).
    QString Text();

    // A reply header or status by its WinInet level. An absent value gives
    // IgnoreErrAndReturnValueIfNull when one is passed, otherwise a null QVariant,
    // or error 12150 while errors are raised.
    QVariant QueryInfo(long InfoLevel, const QVariant &IgnoreErrAndReturnValueIfNull = {});

    bool AddHeaders(const QString &Header, long RequestFlags = addHeader);
    bool SendRequest(const QString &OptionalData = {});
    // The verb: 1 GET, 2 POST, 3 PUT, anything else GET. Always returns "".
    QString OpenRequest(long RequestVerbType = 0);

    // Takes an address with or without "http://" / "https://"; without one, UseHTTPS
    // chooses. The port written in the address is used, else 80 or 443.
    void Connect(const QString &URL, const QString &UserName = {}, const QString &Password = {},
                 bool UseHTTPS = false);

    // The HTTP library's version, major and minor.
    QString WinInetVersion() const;

    // accessType: 0 the system's proxy settings, 1 direct, 3 the named proxy.
    void InternetStart(long AccessType = 0, const QString &ProxyName = {}, const QString &ProxyBypass = {});
    void InternetStop();

    QString HTTPPostHeaders() const { return QStringLiteral("Content-Type: application/x-www-form-urlencoded"); }
    // The content length of the last reply read, -1 when the server sent none.
    qint64 Size() const { return m_size; }
    void Disconnect() { InternetStop(); }

Q_SIGNALS:
    void StatusChanged(const QString &Status);
    void FileProgress(float Factor);
    // The request was redirected; cancel is not read afterwards.
    void Redirect(const QString &RequestedURL, const QString &RedirectedURL, bool *Cancel);

private:
    void requireRequest(const QString &method, const QString &message) const;
    void check(const http::TransferResult &result, const QString &method) const;
    void fail(qint32 number, const QString &description, const QString &method) const;
    http::TransferRequest newRequest() const;
    void exchange(http::TransferRequest request, const QString &method);
    QByteArray readBlock();

    bool m_raiseErrors = true;
    QString m_userAgent;
    http::ProxySetup m_proxy;

    // The "handles": the libcurl handle, a connection, an open request.
    std::unique_ptr<http::CurlHandle> m_internet;
    bool m_connected = false;
    bool m_requestOpen = false;

    qint64 m_size = -1;
    QUrl m_url;
    QString m_userName;
    QString m_password;
    bool m_isPost = false;
    bool m_secure = false;
    QByteArray m_verb = "GET";
    QList<QByteArray> m_headers;
    bool m_requestSent = false;

    http::TransferResult m_reply;
    QByteArray m_body;
    qsizetype m_readPosition = 0;
};

} // namespace bw
