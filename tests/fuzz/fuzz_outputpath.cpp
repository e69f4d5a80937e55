// libFuzzer target: the output writer's path rules over a made-up file system.
// The input is text: the name given on its first line, then one entry a line,
// "PATH<TAB>TYPE[<TAB>TARGET]", TYPE one of f (regular file), d (directory),
// l (symbolic link to TARGET), s (FIFO, terminal, device); "PATH<TAB>K<TAB>TYPE"
// says what the kernel finds there with every link followed, where that is not
// what following them by hand finds (the links of /proc/self/fd). Crashes,
// sanitizer reports and broken invariants are findings. The invariants:
// - a file is written aside only when it and the name given are a regular file
//   or nothing yet: never a link, a directory or a special file is replaced;
// - what the kernel sees as a special file is written in place, under the name
//   given, and a directory is refused;
// - a name that is no link, of a regular file or of nothing yet, is written aside
//   under that very name;
// - the file written aside is at the end of the chain of links from the name;
// - a refusal gives EISDIR or ELOOP.

#include "common/OutputFile.h"

#include <QHash>
#include <QStringList>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

using namespace bw;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

struct Entry
{
    PathType type = PathType::Missing;
    QString target;
};

std::optional<PathType> typeOfLetter(const QString &letter)
{
    if (letter == QLatin1String("f"))
        return PathType::Regular;
    if (letter == QLatin1String("d"))
        return PathType::Directory;
    if (letter == QLatin1String("l"))
        return PathType::SymbolicLink;
    if (letter == QLatin1String("s"))
        return PathType::Special;
    return std::nullopt;
}

struct FakeFiles
{
    QHash<QString, Entry> entries;
    QHash<QString, PathType> kernelSees;

    QString linked(const QString &link) const
    {
        const QString target = entries.value(link).target;
        return target.startsWith(QLatin1Char('/')) ? target : link.left(link.lastIndexOf(QLatin1Char('/')) + 1) + target;
    }

    // The names met following the links from path by hand, path first.
    QStringList chain(const QString &path) const
    {
        QStringList names {path};
        while (names.size() <= mostLinksFollowed + 1 && entries.value(names.constLast()).type == PathType::SymbolicLink)
            names << linked(names.constLast());
        return names;
    }

    PathType type(const QString &path, bool followLink) const
    {
        if (!followLink)
            return entries.value(path).type;
        if (kernelSees.contains(path))
            return kernelSees.value(path);
        const QStringList names = chain(path);
        const PathType last = entries.value(names.constLast()).type;
        return last == PathType::SymbolicLink ? PathType::Missing : last; // links that go round: stat fails
    }
};

FakeFiles filesOf(const QStringList &lines)
{
    FakeFiles files;
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 2)
            continue;
        if (fields.at(1) == QLatin1String("K")) {
            // With its links followed, a path is never a link.
            const std::optional<PathType> type = typeOfLetter(fields.value(2));
            if (type && *type != PathType::SymbolicLink)
                files.kernelSees.insert(fields.at(0), *type);
        } else if (const std::optional<PathType> type = typeOfLetter(fields.at(1))) {
            files.entries.insert(fields.at(0), {*type, fields.value(2)});
        }
    }
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QStringList lines = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(QLatin1Char('\n'));
    const QString named = lines.takeFirst();
    const FakeFiles files = filesOf(lines);
    const PathLookup lookup {[&files](const QString &path, bool followLink) { return files.type(path, followLink); },
                             [&files](const QString &link) { return files.entries.value(link).target; }};
    const OutputPlan plan = planOutput(named, lookup);
    const PathType seen = files.type(named, true);
    const PathType own = files.type(named, false);

    switch (plan.way) {
    case OutputPlan::Way::Aside:
        require(files.type(plan.path, false) == PathType::Regular || files.type(plan.path, false) == PathType::Missing);
        require(seen == PathType::Regular || seen == PathType::Missing);
        require(files.chain(named).contains(plan.path));
        break;
    case OutputPlan::Way::InPlace:
        require(plan.path == named);
        break;
    case OutputPlan::Way::Refused:
        require(plan.path.isEmpty() && (plan.error == EISDIR || plan.error == ELOOP));
        break;
    case OutputPlan::Way::StandardOutput:
        require(plan.path.isEmpty());
        return 0;
    }
    if (seen == PathType::Special)
        require(plan.way == OutputPlan::Way::InPlace);
    if (seen == PathType::Directory)
        require(plan.way == OutputPlan::Way::Refused);
    if ((own == PathType::Regular || own == PathType::Missing) && (seen == PathType::Regular || seen == PathType::Missing))
        require(plan.way == OutputPlan::Way::Aside && plan.path == named);
    return 0;
}
