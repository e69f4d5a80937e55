#pragma once

#include "cli/CommandLog.h"
#include "cli/Verbosity.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace bw::search {
class PageHost;
class Searching;
}

namespace bw::cli {

// A command that runs without a window, started from the command line. run() does
// the start-up every such command shares, once:
// - its log (see CommandLog): what it says on standard error, the engine's
//   messages to the journal;
// - for a command that searches, the refusal to run as root with the engine's
//   sandbox on, and the offscreen Qt platform;
// - the application object (QGuiApplication for the browser engine, which needs
//   it; QCoreApplication otherwise), named so that settings and data are found;
// - prepare(), the command's own reading of what it was asked, which may end it;
// - the lock that queues headless commands behind each other (not the window's);
// - the search service (the results history, the site hints, the hosts' care),
//   shared by all of the command's runs, and for a command that searches the
//   offscreen pages of a browser profile off the record;
// then work() with them.
class HeadlessCommand
{
public:
    virtual ~HeadlessCommand();
    HeadlessCommand(const HeadlessCommand &) = delete;
    HeadlessCommand &operator=(const HeadlessCommand &) = delete;

    // Runs the command to its end; argc and argv go to the application object,
    // with what quiets the browser engine's own log unless verbose. Returns the
    // exit status (see CheckExit).
    int run(int argc, char **argv);

protected:
    enum class Engine { None, Offscreen };

    // name: the option that starts the command, "--check". The log starts here.
    HeadlessCommand(const QString &name, Verbosity verbosity, Engine engine);

    // What the command reads before it waits for another: nothing, or the exit
    // status it ends with at once.
    virtual std::optional<int> prepare() = 0;
    // The command's work; pages is nullptr for Engine::None.
    virtual int work(search::Searching &searching, search::PageHost *pages) = 0;

    CommandLog &log() { return m_log; }
    // Writes an output to the file named, "-" being standard output (see
    // writeOutput); a failure is told with the file and the system's reason.
    bool writeOutput(const QString &named, const QByteArray &bytes);

private:
    Verbosity m_verbosity;
    Engine m_engine;
    CommandLog m_log;
};

} // namespace bw::cli
