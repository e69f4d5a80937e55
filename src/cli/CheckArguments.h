#pragma once

#include "cli/Shard.h"
#include "results/ResultsExport.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include <optional>

namespace bw::cli {

// Exit statuses of a headless check and of the self-check.
enum CheckExit : int {
    EveryJudged = 0, // check: every site got a verdict other than error, none changed; self-check: every site works
    SomeError = 1,   // some site ended in error or does not work, or the check could not run
    BadArguments = 2,
    SomeChanged = 3, // check: no error, but a verdict changed since the previous run of its title
};

// Pages a check has open at once, each on a host of its own.
inline constexpr int defaultParallelPages = 4;
inline constexpr int mostParallelPages = 16;

// What a headless check or the self-check is asked to do.
struct CheckRequest
{
    enum class Sites {
        Checked, // the sites ticked in the saved settings (the check's default)
        All,     // every site of the catalogue and every one of the user's (the self-check's default)
        Mine,    // the user's own sites
        Chosen,  // the SearchIDs in ids
    };

    // Check only: the titles given one by one, in order without repeats, and the
    // file of more titles; each title is a run of its own.
    QStringList titles;
    QString titlesFile;
    int parallelPages = defaultParallelPages; // check only
    bool changesOnly = false;                 // check only: the CSV holds only the sites whose verdict changed
    Sites sites = Sites::Checked;
    QList<qint64> ids;
    QString csvFile;    // "-" is standard output; empty: standard output for the check, none for the self-check
    results::TableFormat format = results::TableFormat::Csv; // of the verdicts written to csvFile
    QString reportFile; // the HTML report; empty: none
    std::optional<Shard> shard; // only the chosen sites that fall in it
};

// An option of the check and the self-check besides --check and --self-check
// themselves: how it is written and described in the help, how its value goes
// into the request, which of the two takes it, and whether it may be given more
// than once. read returns false for a value it refuses.
struct CheckOption
{
    enum class For { Both, Check, SelfCheck };

    QCommandLineOption option;
    bool (*read)(const QString &value, CheckRequest &request);
    For taker = For::Both;
    bool repeatable = false;
};

// Every option of the check and the self-check. A new option is one entry here,
// and its lines in the manual page and the shell completions.
const QList<CheckOption> &checkOptions();

} // namespace bw::cli
