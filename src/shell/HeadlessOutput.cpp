/*
 * Writes the bytes to the named output and, on failure, prints the reason under the command's
 * name; returns true only when writeOutput gave no reason.
 */
#include "shell/HeadlessOutput.h"

#include "common/OutputFile.h"
#include "shell/HeadlessSites.h"

namespace bw::shell {

bool writeCommandOutput(const QString &command, const QString &named, const QByteArray &bytes)
{
    const QString why = writeOutput(named, bytes);
    if (!why.isEmpty())
        printFrom(command, QStringLiteral("could not write %1: %2").arg(outputName(named), why));
    return why.isEmpty();
}

} // namespace bw::shell
