#pragma once

#include <QStringList>

namespace bw::shell {

// `brambleworx --import-csv FILE...`: reads every file as the check writes its CSV
// with the Term column and, when all are sound, writes their verdicts into the
// results history as one run per title, in one go. A file refused, or one naming a
// site for a title that another already holds, imports nothing at all. Needs
// neither a display nor the browser engine; waits for a running check. argc and
// argv go to the application object. Returns the exit status (see CheckExit).
int runImportCsvCommand(const QStringList &files, int argc, char *argv[]);

} // namespace bw::shell
