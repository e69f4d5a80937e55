#pragma once

#include "cli/CheckArguments.h"
#include "cli/Verbosity.h"

#include <QString>
#include <QStringList>

namespace bw::cli {

// What the program's command line asks it to do.
struct Command
{
    enum class Action {
        Window,  // start the windows (no option, or the window's own)
        Check,   // search without a window (--check)
        SelfCheck, // check that the sites' searches work, without a window (--self-check)
        ImportCsv, // merge the CSV files of checks into the results history (--import-csv)
        Help,    // print helpText() on standard output and end with 0
        Version, // print versionLine() on standard output and end with 0
        Refused, // print error and usageLine() on standard error and end with 2
    };

    Action action = Action::Window;
    // Window: the words that are not options, joined by single blanks; the
    // start-up switch is read from it.
    QString switchLine;
    // Window: the main window opens with the search box focused (--search-box).
    bool onSearchBox = false;
    // Check and SelfCheck: what to search.
    CheckRequest check;
    // ImportCsv: the files, in the order given.
    QStringList files;
    // ImportCsv: runs the results history holds already are imported again (--force).
    bool force = false;
    // Check, SelfCheck and ImportCsv: what they say on standard error (--verbose, --quiet).
    Verbosity verbosity = Verbosity::Normal;
    // Refused: what is wrong, as one sentence.
    QString error;
};

// The engine's own marker: arguments from it on are flags for the browser engine.
inline const QString engineArgumentsMarker = QStringLiteral("--webEngineArgs");

// Reads the arguments, the program's name first, with Qt's command-line parser.
// Those from engineArgumentsMarker on are left to the browser engine. Anything
// unknown, misplaced, repeated or missing its value is refused.
Command parseCommandLine(const QStringList &arguments);

// One line naming every way to start the program.
QString usageLine();

// The usage, the options and the argument, for --help.
QString helpText();

// The program's name and version, for --version.
QString versionLine();

} // namespace bw::cli
