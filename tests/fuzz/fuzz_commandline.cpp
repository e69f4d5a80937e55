// libFuzzer target: any bytes as the program's arguments (split at NUL bytes), read
// the way main() reads them. Crashes, sanitizer reports and broken invariants are
// findings: a check or self-check request, or an import, always reads back as itself when
// written out again, its format and verbosity too; --force comes only with an import, and
// a verbosity other than the usual only with a headless command.

#include "cli/CommandLine.h"
#include "shell/CommandSwitch.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>

using namespace bw::cli;
using bw::shell::commandSwitchFrom;

namespace {

void require(bool holds)
{
    // Aborting makes libFuzzer record the current input as a crash, so a broken invariant is
    // reported the same way a real crash is.
    if (!holds)
        std::abort();
}

QStringList argumentsOf(const QByteArray &bytes)
{
    QStringList arguments {QStringLiteral("brambleworx")};
    // QByteArray::split keeps empty pieces, so "a\0\0b" gives the arguments "a", "" and "b" after
    // the program name, and empty input gives one empty argument.
    for (const QByteArray &argument : bytes.split('\0'))
        arguments << QString::fromUtf8(argument);
    return arguments;
}

// The verbosity as the option that asks for it; none for the usual one.
QStringList verbosityWritten(Verbosity verbosity)
{
    switch (verbosity) {
    case Verbosity::Quiet:
        return {QStringLiteral("--quiet")};
    case Verbosity::Verbose:
        return {QStringLiteral("--verbose")};
    // Normal writes no option, so the round trip holds only if the parser reads a missing option
    // as Normal.
    case Verbosity::Normal:
        break;
    }
    return {};
}

// The request as a command line, in the --option=value form.
QStringList written(const CheckRequest &request, bool selfCheck, Verbosity verbosity)
{
    QStringList ids;
    for (const qint64 id : request.ids)
        ids << QString::number(id);
    // Any value other than the three keywords is written as the id list; ids {4, 9} become
    // "--sites=4,9".
    const QString sites = request.sites == CheckRequest::Sites::Checked ? QStringLiteral("checked")
        : request.sites == CheckRequest::Sites::All                    ? QStringLiteral("all")
        : request.sites == CheckRequest::Sites::Mine                   ? QStringLiteral("mine")
                                                                        : ids.join(QLatin1Char(','));
    QStringList arguments {QStringLiteral("brambleworx"),
                           selfCheck ? QStringLiteral("--self-check") : QStringLiteral("--check"),
                           QStringLiteral("--sites=") + sites};
    for (const QString &title : request.titles)
        arguments << QStringLiteral("--title=") + title;
    if (!request.titlesFile.isEmpty())
        arguments << QStringLiteral("--titles=") + request.titlesFile;
    // A self-check never writes --parallel. checkRequest has already required the default there,
    // so reading the line back must yield defaultParallelPages.
    if (!selfCheck)
        arguments << QStringLiteral("--parallel=%1").arg(request.parallelPages);
    if (request.changesOnly)
        arguments << QStringLiteral("--changes");
    if (!request.csvFile.isEmpty())
        arguments << QStringLiteral("--csv=") + request.csvFile;
    if (!request.reportFile.isEmpty())
        arguments << QStringLiteral("--report=") + request.reportFile;
    // Written as "--shard=index/count", for example "--shard=2/5".
    if (request.shard)
        arguments << QStringLiteral("--shard=%1/%2").arg(request.shard->index).arg(request.shard->count);
    // Every format other than JsonLines is written as csv, so the round trip can only succeed for
    // those two formats.
    arguments << (request.format == bw::results::TableFormat::JsonLines ? QStringLiteral("--format=json")
                                                                       : QStringLiteral("--format=csv"));
    return arguments + verbosityWritten(verbosity);
}

void checkRequest(const CheckRequest &request, bool selfCheck, Verbosity verbosity)
{
    if (selfCheck) {
        // A self-check takes no titles, no changes-only flag and no other parallel count, and
        // never the Checked sites.
        require(request.titles.isEmpty() && request.titlesFile.isEmpty() && !request.changesOnly
                && request.parallelPages == defaultParallelPages && request.sites != CheckRequest::Sites::Checked);
    } else {
        require(!request.titles.isEmpty() || !request.titlesFile.isEmpty());
        require(request.parallelPages >= 1 && request.parallelPages <= mostParallelPages);
        for (qsizetype at = 0; at < request.titles.size(); ++at) {
            const QString &title = request.titles.at(at);
            // indexOf finds the first occurrence, so it equals at only when no earlier title is
            // the same; this rules out duplicates.
            require(!title.isEmpty() && title == title.trimmed() && request.titles.indexOf(title) == at);
        }
    }
    // Ids are present exactly when the sites are Chosen; with any keyword the list must be empty.
    require((request.sites == CheckRequest::Sites::Chosen) == !request.ids.isEmpty());
    for (qsizetype at = 0; at < request.ids.size(); ++at) {
        require(request.ids.at(at) > 0);
        // Each id is positive and appears only once, checked in the same first-occurrence way as
        // the titles.
        require(request.ids.indexOf(request.ids.at(at)) == at);
    }
    require(request.reportFile != QLatin1String("-"));
    // A shard numbers itself from 1 up to its count, and the count is at most largestShardCount.
    require(!request.shard
            || (request.shard->index >= 1 && request.shard->index <= request.shard->count
                && request.shard->count <= largestShardCount));

    // The request is written out as a fresh command line and parsed again; every field read back
    // must equal the one first parsed.
    const Command again = parseCommandLine(written(request, selfCheck, verbosity));
    require(again.action == (selfCheck ? Command::Action::SelfCheck : Command::Action::Check));
    require(again.check.format == request.format && again.verbosity == verbosity);
    require(again.check.titles == request.titles && again.check.titlesFile == request.titlesFile
            && again.check.parallelPages == request.parallelPages && again.check.changesOnly == request.changesOnly
            && again.check.sites == request.sites && again.check.ids == request.ids
            && again.check.csvFile == request.csvFile && again.check.reportFile == request.reportFile);
    require(again.check.shard.has_value() == request.shard.has_value()
            && (!request.shard
                || (again.check.shard->index == request.shard->index
                    && again.check.shard->count == request.shard->count)));
}

// Files to import: at least one, none unnamed, read back the same when written
// out, and so is whether runs already imported are imported again.
void checkImport(const QStringList &files, bool force, Verbosity verbosity)
{
    // At least one file, and no empty name, since an empty name would be written as a bare
    // "--import-csv=".
    require(!files.isEmpty() && !files.contains(QString()));
    QStringList arguments {QStringLiteral("brambleworx")};
    for (const QString &file : files)
        arguments << QStringLiteral("--import-csv=") + file;
    if (force)
        arguments << QStringLiteral("--force");
    const Command again = parseCommandLine(arguments + verbosityWritten(verbosity));
    require(again.action == Command::Action::ImportCsv && again.files == files && again.force == force
            && again.verbosity == verbosity);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList arguments = argumentsOf(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const Command command = parseCommandLine(arguments);
    // Whatever the arguments, --force survives only with an import, and only the headless actions
    // carry a verbosity other than Normal.
    require(!command.force || command.action == Command::Action::ImportCsv);
    require(command.verbosity == Verbosity::Normal || command.action == Command::Action::Check
            || command.action == Command::Action::SelfCheck || command.action == Command::Action::ImportCsv);
    switch (command.action) {
    case Command::Action::Refused:
        // A refusal always carries a message.
        require(!command.error.isEmpty());
        break;
    case Command::Action::Check:
    case Command::Action::SelfCheck:
        checkRequest(command.check, command.action == Command::Action::SelfCheck, command.verbosity);
        break;
    case Command::Action::ImportCsv:
        checkImport(command.files, command.force, command.verbosity);
        break;
    case Command::Action::Window:
        // A window command yields a switch from its switch line only when that line, trimmed,
        // reads "true" in any case.
        require(!commandSwitchFrom(command.switchLine)
                || command.switchLine.trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0);
        break;
    case Command::Action::Help:
    // Help and Version are held only to the two rules checked above the switch.
    case Command::Action::Version:
        break;
    }
    return 0;
}
