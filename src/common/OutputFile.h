#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace bw {

// Every file the user names for an output (a CSV, a report, exported results or
// sites) and standard output are written here, so that a failure is always told
// and never leaves a file half written or a special file replaced.

// What the file system holds at a path.
enum class PathType {
    Missing,
    Regular,
    Directory,
    SymbolicLink,
    Special, // a FIFO, a terminal or another device, a socket
};

// How a path is looked at: its type, with its last link followed (as stat does;
// anything that cannot be looked at, links that go round included, is Missing)
// or not (lstat), and what a symbolic link holds (readlink).
struct PathLookup
{
    std::function<PathType(const QString &path, bool followLink)> type;
    std::function<QString(const QString &link)> linkTarget;
};

// The file system as the kernel tells it.
PathLookup systemPathLookup();

// How an output is written.
struct OutputPlan
{
    enum class Way {
        StandardOutput, // "-" or a name of the program's own standard output: written to it, as it stands
        Aside,          // a regular file, or none yet: written beside path, then renamed over it when whole
        InPlace,        // a FIFO, a terminal, a device: written into as it is, never replaced
        Refused,        // a directory, or links that go round
    };

    Way way = Way::Refused;
    // Aside: the file to replace or make, every symbolic link to it followed.
    // InPlace: the name as given, for the kernel to follow.
    QString path;
    // Refused: the system's number for why (EISDIR, ELOOP).
    int error = 0;
};

// The most symbolic links followed from a name, as the kernel allows.
inline constexpr int mostLinksFollowed = 40;

// How the output named is written, the file system seen through lookup.
OutputPlan planOutput(const QString &named, const PathLookup &lookup);

// Writes bytes whole to the output named, as planOutput says. Every write, flush
// and close is checked; a regular file is left as it was when anything fails.
// Returns "" on success, otherwise the reason in the system's words ("No space
// left on device").
QString writeOutput(const QString &named, const QByteArray &bytes);

// How messages name an output: as given, or "standard output" for "-".
QString outputName(const QString &named);

} // namespace bw
