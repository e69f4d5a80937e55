// libFuzzer target: any bytes as the program's arguments (split at NUL bytes), read
// the way main() reads them. Crashes, sanitizer reports and broken invariants are
// findings: a check request always reads back as itself when written out again.

#include "shell/CommandLine.h"
#include "shell/CommandSwitch.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>

using namespace bw::shell;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

QStringList argumentsOf(const QByteArray &bytes)
{
    QStringList arguments {QStringLiteral("brambleworx")};
    for (const QByteArray &argument : bytes.split('\0'))
        arguments << QString::fromUtf8(argument);
    return arguments;
}

// The request as a command line, in the --option=value form.
QStringList written(const CheckRequest &request)
{
    QStringList ids;
    for (const qint64 id : request.ids)
        ids << QString::number(id);
    const QString sites = request.sites == CheckRequest::Sites::Checked ? QStringLiteral("checked")
        : request.sites == CheckRequest::Sites::All                    ? QStringLiteral("all")
                                                                        : ids.join(QLatin1Char(','));
    QStringList arguments {QStringLiteral("brambleworx"), QStringLiteral("--check=") + request.title,
                           QStringLiteral("--sites=") + sites};
    if (!request.csvFile.isEmpty())
        arguments << QStringLiteral("--csv=") + request.csvFile;
    return arguments;
}

void checkRequest(const CheckRequest &request)
{
    require(!request.title.isEmpty() && request.title == request.title.trimmed());
    require((request.sites == CheckRequest::Sites::Chosen) == !request.ids.isEmpty());
    for (qsizetype at = 0; at < request.ids.size(); ++at) {
        require(request.ids.at(at) > 0);
        require(request.ids.indexOf(request.ids.at(at)) == at);
    }
    require(request.csvFile != QLatin1String("-"));

    const Command again = parseCommandLine(written(request));
    require(again.action == Command::Action::Check);
    require(again.check.title == request.title && again.check.sites == request.sites && again.check.ids == request.ids
            && again.check.csvFile == request.csvFile);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList arguments = argumentsOf(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const Command command = parseCommandLine(arguments);
    switch (command.action) {
    case Command::Action::Refused:
        require(!command.error.isEmpty());
        break;
    case Command::Action::Check:
        checkRequest(command.check);
        break;
    case Command::Action::Window:
        require(!commandSwitchFrom(command.switchLine)
                || command.switchLine.trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0);
        break;
    case Command::Action::Help:
    case Command::Action::Version:
        break;
    }
    return 0;
}
