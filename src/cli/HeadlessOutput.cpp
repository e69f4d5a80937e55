/*
 * Writes a command's output through the shared writer; a failure is printed under the command's
 * name, with the file and the system's reason.
 */
#include "cli/HeadlessOutput.h"

#include "common/OutputFile.h"
#include "cli/HeadlessSites.h"

namespace bw::cli {

bool writeCommandOutput(const QString &command, const QString &named, const QByteArray &bytes)
{
    const QString why = writeOutput(named, bytes);
    if (!why.isEmpty())
        printFrom(command, QStringLiteral("could not write %1: %2").arg(outputName(named), why));
    return why.isEmpty();
}

} // namespace bw::cli
