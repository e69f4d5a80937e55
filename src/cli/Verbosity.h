#pragma once

namespace bw::cli {

// How much a headless command says on standard error.
enum class Verbosity {
    Quiet,   // errors only (--quiet)
    Normal,  // the command's own lines: errors, sites in error, the summary, progress on a terminal
    Verbose, // those, and the browser engine's diagnostics and the pages' console messages (--verbose)
};

} // namespace bw::cli
