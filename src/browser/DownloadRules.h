#pragma once

#include <QString>

// How downloads are named, shown and bounded, as plain functions.
namespace bw::browser {

// A file name made of text from a page or a server: every character a file name
// cannot hold (folder separators among them) becomes "_", blanks at the ends go,
// and it is cut to 200 characters. stem goes in front of a name that is empty or
// would be hidden (a leading dot).
QString safeFileName(const QString &text, const QString &stem);

// The name proposed for a download: the engine's suggestion made safe, with
// "download" as stem.
QString downloadFileName(const QString &suggested);

// The status bar's line for a running download: "setup.exe: 45%", or the bytes so
// far ("setup.exe: 1.50 MiB") while the size is unknown.
QString downloadProgressText(const QString &name, qint64 received, qint64 total);

// Downloads waiting for the user to say where they go: a page that offers more
// meanwhile has the rest refused, so it cannot pile questions up.
inline constexpr int waitingDownloadLimit = 3;
// Notices of finished downloads kept in the status bar; older ones make room.
inline constexpr int finishedDownloadNoticeLimit = 3;

} // namespace bw::browser
