#pragma once

#include "cli/CommandLine.h"

#include <optional>

namespace bw::cli {

// Does what the command line asks unless it is the window: prints the help, the
// version or the refusal with the usage, or runs the headless command in an
// application object of its own. Returns the exit status; nothing for the window,
// which main() starts.
std::optional<int> runCommand(const Command &command, int argc, char **argv);

} // namespace bw::cli
