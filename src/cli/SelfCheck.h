#pragma once

namespace bw::cli {

struct CheckRequest;

// `brambleworx --self-check [--sites all|mine|ID,...] [--csv FILE] [--report FILE.html]`:
// searches each site without a window, on the offscreen platform, for the titles
// it is known to list and for a made-up term, and groups the sites by whether
// their searches work. A summary goes to standard output, the CSV and the report
// to their files (see writeOutput); when one of them goes to standard output, the
// summary goes to standard error instead. Progress goes to standard error when
// that is a terminal. It
// queues behind other headless checks as --check does. Returns EveryJudged when
// every site works, SomeError when some do not, a file could not be written or
// the verdicts could not be stored,
// BadArguments when the request names no site to check.
int runSelfCheckCommand(const CheckRequest &request, int argc, char *argv[]);

} // namespace bw::cli
