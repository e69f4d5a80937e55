#pragma once

#include "cli/HeadlessCommand.h"
#include "results/ResultsImport.h"

#include <QStringList>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace bw::cli {

// `brambleworx --import-csv FILE... [--force]`: reads every file as the check writes
// its CSV with the Term column and, when all are sound, writes their verdicts into
// the results history as one run per title, in one go, never holding more than an
// outline of the runs in memory. A file refused (too large included), or one
// naming a site for a title that another already holds, imports nothing at all.
// A run the history holds already (the same title, sites and times) is told and
// left out, unless force. Needs neither a display nor the browser engine; waits
// for a running check. Returns the exit status (see CheckExit): runs left out are
// no fault.
class ImportCsvCommand : public HeadlessCommand
{
public:
    ImportCsvCommand(QStringList files, bool force, Verbosity verbosity);

private:
    // Reads every file, and tells every fault, before anything is written.
    std::optional<int> prepare() override;
    int work(search::Searching &searching, search::PageHost *pages) override;

    void tellRefusal(const QString &path, const results::CsvRefusal &refusal);

    QStringList m_files;
    bool m_force;
    results::ResultsCsvReader m_reader;
    // A pipe cannot be read twice: what it brought, kept for the writing; nothing
    // for a file, in the order of the files.
    std::vector<std::unique_ptr<QTemporaryFile>> m_keptAside;
};

} // namespace bw::cli
