#include "common/OutputFile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw {

namespace {

const QString standardOutputSign = QStringLiteral("-");

// Names of the program's own standard output. Written through the descriptor it
// already has, they keep what the shell asked for (">>" appends) and replace nothing.
bool namesStandardOutput(const QString &path)
{
    return path == standardOutputSign || path == QLatin1String("/dev/stdout") || path == QLatin1String("/dev/fd/1")
        || path == QLatin1String("/proc/self/fd/1");
}

// A link's target as the kernel reads it: a relative one from the link's folder.
QString linkedPath(const QString &link, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target;
    return link.left(link.lastIndexOf(QLatin1Char('/')) + 1) + target;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

PathType typeOf(const QString &path, bool followLink)
{
    struct stat facts {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLink ? ::stat(name.constData(), &facts) : ::lstat(name.constData(), &facts)) != 0)
        return PathType::Missing;
    if (S_ISREG(facts.st_mode))
        return PathType::Regular;
    if (S_ISDIR(facts.st_mode))
        return PathType::Directory;
    if (S_ISLNK(facts.st_mode))
        return PathType::SymbolicLink;
    return PathType::Special;
}

QString targetOf(const QString &link)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), target, sizeof target);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(target, length));
}

// Writes every byte to the descriptor, going on after a signal or a short write.
QString writeAll(int descriptor, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return systemReason(errno);
        done += written;
    }
    return {};
}

QString writeToStandardOutput(const QByteArray &bytes)
{
    if (std::fflush(stdout) != 0)
        return systemReason(errno);
    if (const QString why = writeAll(STDOUT_FILENO, bytes); !why.isEmpty())
        return why;
    // Standard output sent to a file: the bytes are on the disk, or the reason why not is told.
    struct stat facts {};
    if (::fstat(STDOUT_FILENO, &facts) == 0 && S_ISREG(facts.st_mode) && ::fsync(STDOUT_FILENO) != 0)
        return systemReason(errno);
    return {};
}

QString writeInPlace(const QString &path, const QByteArray &bytes)
{
    // Never made, never cut: a FIFO or a device takes the bytes as they come.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return systemReason(errno);
    QString why = writeAll(descriptor, bytes);
    if (::close(descriptor) != 0 && why.isEmpty())
        why = systemReason(errno);
    return why;
}

QString writeAside(const QString &path, const QByteArray &bytes)
{
    // A file the user may not write is not replaced behind its back either.
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return systemReason(errno);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The new file keeps the old one's permissions: a private file stays private.
    struct stat previous {};
    if (::stat(QFile::encodeName(path).constData(), &previous) == 0
        && ::fchmod(file.handle(), previous.st_mode & 07777) != 0)
        return systemReason(errno);
    // commit() of Qt 6.4 can report success when the flush at its close fails: the
    // bytes are flushed and put on the disk first, each step checked. A file not
    // committed is thrown away, the previous one left whole.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return file.errorString();
    if (::fsync(file.handle()) != 0)
        return systemReason(errno);
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace

PathLookup systemPathLookup()
{
    return {typeOf, targetOf};
}

OutputPlan planOutput(const QString &named, const PathLookup &lookup)
{
    if (namesStandardOutput(named))
        return {OutputPlan::Way::StandardOutput, {}, 0};
    // The kernel's view first: it follows what cannot be followed by hand, such as
    // /dev/fd/N of a pipe.
    switch (lookup.type(named, true)) {
    case PathType::Special:
        return {OutputPlan::Way::InPlace, named, 0};
    case PathType::Directory:
        return {OutputPlan::Way::Refused, {}, EISDIR};
    case PathType::Missing:
    case PathType::Regular:
    case PathType::SymbolicLink:
        break;
    }
    // The file that a new one replaces, or that is made: the end of the links.
    QString path = named;
    for (int followed = 0;; ++followed) {
        if (namesStandardOutput(path))
            return {OutputPlan::Way::StandardOutput, {}, 0};
        const PathType type = lookup.type(path, false);
        if (type == PathType::Missing || type == PathType::Regular)
            return {OutputPlan::Way::Aside, path, 0};
        if (type == PathType::Special)
            return {OutputPlan::Way::InPlace, named, 0};
        if (type == PathType::Directory)
            return {OutputPlan::Way::Refused, {}, EISDIR};
        if (followed == mostLinksFollowed)
            return {OutputPlan::Way::Refused, {}, ELOOP};
        path = linkedPath(path, lookup.linkTarget(path));
    }
}

QString writeOutput(const QString &named, const QByteArray &bytes)
{
    const OutputPlan plan = planOutput(named, systemPathLookup());
    switch (plan.way) {
    case OutputPlan::Way::StandardOutput:
        return writeToStandardOutput(bytes);
    case OutputPlan::Way::InPlace:
        return writeInPlace(plan.path, bytes);
    case OutputPlan::Way::Aside:
        return writeAside(plan.path, bytes);
    case OutputPlan::Way::Refused:
        break;
    }
    return systemReason(plan.error);
}

QString outputName(const QString &named)
{
    return named == standardOutputSign ? QStringLiteral("standard output") : named;
}

} // namespace bw
