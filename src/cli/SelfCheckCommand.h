#pragma once

#include "cli/CheckArguments.h"
#include "cli/HeadlessCommand.h"
#include "cli/HeadlessSites.h"

namespace bw::cli {

// `brambleworx --self-check [--sites all|mine|ID,...] [--csv FILE] [--report FILE.html]`:
// searches each site without a window for the titles it is known to list and for
// a made-up term, and groups the sites by whether their searches work. A summary
// goes to standard output, the searches as CSV (or JSON lines) and the report to
// their files (see writeOutput); when one of them goes to standard output, the
// summary goes to standard error instead. Progress on a terminal (see
// CommandLog). Returns EveryJudged when every site works, SomeError when some do
// not, a file could not be written or the verdicts could not be stored,
// BadArguments when the request names no site to check.
class SelfCheckCommand : public HeadlessCommand
{
public:
    SelfCheckCommand(CheckRequest request, Verbosity verbosity);

private:
    std::optional<int> prepare() override;
    int work(search::Searching &searching, search::PageHost *pages) override;

    CheckRequest m_request;
    QList<HeadlessSite> m_sites;
};

} // namespace bw::cli
