#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

namespace bw::shell {

// Exit statuses of a headless check.
enum CheckExit : int {
    EveryJudged = 0, // every site got a verdict other than error
    SomeError = 1,   // some site ended in error, or the check could not run
    BadArguments = 2,
};

// What a headless check is asked to do.
struct CheckRequest
{
    enum class Sites {
        Checked, // the sites ticked in the saved settings (the default)
        All,     // every site of the catalogue and every one of the user's
        Mine,    // the user's own sites
        Chosen,  // the SearchIDs in ids
    };

    QString title;
    Sites sites = Sites::Checked;
    QList<qint64> ids;
    QString csvFile; // empty: standard output
};

// An option of the check besides --check itself: how it is written and described
// in the help, and how its value goes into the request. read returns false for a
// value it refuses.
struct CheckOption
{
    QCommandLineOption option;
    bool (*read)(const QString &value, CheckRequest &request);
};

// Every option of the check. A new option is one entry here, and its lines in the
// manual page and the shell completions.
const QList<CheckOption> &checkOptions();

} // namespace bw::shell
