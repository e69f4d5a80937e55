#pragma once

namespace bw::shell {

// Run first in main(), before anything starts the engine. When the engine would
// refuse to run as root (see browser::engineRefusesRoot), says why on standard
// error and, with a display, in a message box, and returns true: the program then
// ends with a failure status.
bool refuseRootWithSandbox(int &argc, char **argv);

} // namespace bw::shell
