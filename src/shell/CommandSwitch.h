#pragma once

#include <QString>

namespace bw::shell {

// The program's one switch: the command line, without surrounding blanks and
// regardless of case, is "true". Anything else ("false", "yes", nothing) is off.
bool commandSwitchFrom(const QString &commandLine);

} // namespace bw::shell
