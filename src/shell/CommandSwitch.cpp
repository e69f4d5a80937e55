#include "shell/CommandSwitch.h"

namespace bw::shell {

QString commandLineOf(const QStringList &arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

bool commandSwitchFrom(const QString &commandLine)
{
    return commandLine.trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

} // namespace bw::shell
