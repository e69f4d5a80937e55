#pragma once

#include "cli/CheckArguments.h"
#include "cli/HeadlessCommand.h"
#include "cli/HeadlessSites.h"

#include <QStringList>

namespace bw::cli {

// `brambleworx --check "TITLE" [--sites checked|all|mine|ID,ID,...] [--csv FILE]`:
// searches the sites for each title without a window, each title a run of its
// own, with the catalogue, settings, pacing, verdict rules and results history of
// the window, and writes the runs' verdicts as CSV (or JSON lines) to standard
// output or FILE, and the report when asked. On standard error: a line for each
// site that ended in error or could not be searched, and a summary of each title;
// progress on a terminal (see CommandLog). Returns EveryJudged, SomeChanged when a
// verdict changed since the title's previous run, SomeError when a site ended in
// error or an output or the results history could not be written, BadArguments
// when the titles or the sites cannot be had.
class CheckCommand : public HeadlessCommand
{
public:
    CheckCommand(CheckRequest request, Verbosity verbosity);

private:
    std::optional<int> prepare() override;
    int work(search::Searching &searching, search::PageHost *pages) override;

    CheckRequest m_request;
    QStringList m_titles;
    QList<HeadlessSite> m_sites;
};

} // namespace bw::cli
