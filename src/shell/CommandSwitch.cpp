/*
 * Only a trimmed, case-blind "true" turns the switch on; " TRUE " does too.
 */
#include "shell/CommandSwitch.h"

namespace bw::shell {

bool commandSwitchFrom(const QString &commandLine)
{
    return commandLine.trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

} // namespace bw::shell
