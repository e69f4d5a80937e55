#pragma once

namespace bw::cli {

struct CheckRequest;

// `brambleworx --check "TITLE" [--sites checked|all|mine|ID,ID,...] [--csv FILE]`:
// searches the sites for the title without a window, on the offscreen platform,
// with the catalogue, settings, pacing, verdict rules and results history of the
// window, and writes the run as CSV to standard output or FILE. Progress goes to
// standard error when that is a terminal. It does not take the window's
// single-instance lock; a second check waits for the first. argc and argv go to
// the application object. Returns the exit status (see CheckExit).
int runCheckCommand(const CheckRequest &request, int argc, char *argv[]);

} // namespace bw::cli
