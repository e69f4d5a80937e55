#pragma once

#include <QStringList>

namespace bw::cli {

// `brambleworx --import-csv FILE... [--force]`: reads every file as the check writes
// its CSV with the Term column and, when all are sound, writes their verdicts into
// the results history as one run per title, in one go, never holding more than an
// outline of the runs in memory. A file refused (too large included), or one
// naming a site for a title that another already holds, imports nothing at all.
// A run the history holds already (the same title, sites and times) is told and
// left out, unless force. Needs neither a display nor the browser engine; waits
// for a running check. argc and argv go to the application object. Returns the
// exit status (see CheckExit): runs left out are no fault.
int runImportCsvCommand(const QStringList &files, bool force, int argc, char *argv[]);

} // namespace bw::cli
