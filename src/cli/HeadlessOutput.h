#pragma once

#include <QByteArray>
#include <QString>

namespace bw::cli {

// Writes an output of a headless command to the file named, "-" being standard
// output (see writeOutput). A failure is told on standard error under the
// command's name, with the file and the system's reason; false then.
bool writeCommandOutput(const QString &command, const QString &named, const QByteArray &bytes);

} // namespace bw::cli
