#pragma once

#include "common/WebAddress.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// The decisions of the tabbed browser, as plain functions of values.
namespace bw::browser {

// The maker's site name: the host of the maker's home page. Tabs showing the
// maker's pages are captioned with it.
QString makerSiteName();

// Tab captions are this wide.
inline constexpr int captionWidth = 16;

// The caption for a page title shown at locationUrl: the maker's site name when the
// address names it (case ignored) or is the start page shipped with the program;
// otherwise a title longer than 16 characters cut to 13 and "...", a shorter one
// padded with spaces to 16.
QString tabCaption(const QString &title, const QString &locationUrl);

// A search tab keeps its site's name as caption: cut to 13 and "..." when longer
// than 16 characters, never padded. When its site row has gone (an update deleted
// it) the tab keeps pageCaption, the caption its page title gives.
QString searchTabCaption(const QString &siteName, const QString &pageCaption);

// The "Progress" panel text for a progress report, given the tab's previous text;
// nothing when the report changes nothing. Progress -1 means finished (100%).
// Percentages round halves to even; one above 100 repeats the previous percentage.
std::optional<QString> progressText(qint32 progress, qint32 progressMax, const QString &previousText);

// "ftp://" at the start and ".exe" or ".zip" at the end, case ignored.
bool isFtpDownload(const QString &address);

// Request headers from header text: "Name: value" lines separated by CR LF. Any CR
// or LF ends a line, so no value carries a line break into the request; lines
// without a name and a colon are left out.
QList<std::pair<QByteArray, QByteArray>> headerLines(const QString &headers);

// What to do with an invalid certificate. Silent tabs refuse without a word;
// otherwise the user is asked, unless the error cannot be overridden at all.
enum class CertificateAction { Refuse, Ask };
CertificateAction certificateAction(bool silent, bool overridable);

// The blank page: a small document naming the maker's site with a link to its home
// page. It is loaded as a data: address, which Chromium shows without a server.
QString blankPageHtml();
QUrl blankPageUrl();

} // namespace bw::browser
