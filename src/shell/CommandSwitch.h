#pragma once

#include <QString>
#include <QStringList>

namespace bw::shell {

// The command line as one text: every argument after the program's name, joined
// by single blanks.
QString commandLineOf(const QStringList &arguments);

// The program's one switch: the command line, without surrounding blanks and
// regardless of case, is "true". Anything else ("false", "yes", nothing) is off.
bool commandSwitchFrom(const QString &commandLine);

} // namespace bw::shell
