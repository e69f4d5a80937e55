#pragma once

#include "shell/Shard.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include <optional>

namespace bw::shell {

// Exit statuses of a headless check and of the self-check.
enum CheckExit : int {
    EveryJudged = 0, // check: every site got a verdict other than error; self-check: every site works
    SomeError = 1,   // some site ended in error or does not work, or the check could not run
    BadArguments = 2,
};

// What a headless check or the self-check is asked to do.
struct CheckRequest
{
    enum class Sites {
        Checked, // the sites ticked in the saved settings (the check's default)
        All,     // every site of the catalogue and every one of the user's (the self-check's default)
        Mine,    // the user's own sites
        Chosen,  // the SearchIDs in ids
    };

    QString title; // check only
    Sites sites = Sites::Checked;
    QList<qint64> ids;
    QString csvFile;    // empty: standard output for the check, none for the self-check
    QString reportFile; // self-check only: the HTML report; empty: none
    std::optional<Shard> shard; // only the chosen sites that fall in it
};

// An option of the check and the self-check besides --check and --self-check
// themselves: how it is written and described in the help, how its value goes
// into the request, and whether the check takes it too. read returns false for a
// value it refuses.
struct CheckOption
{
    QCommandLineOption option;
    bool (*read)(const QString &value, CheckRequest &request);
    bool selfCheckOnly = false;
};

// Every option of the check and the self-check. A new option is one entry here,
// and its lines in the manual page and the shell completions.
const QList<CheckOption> &checkOptions();

} // namespace bw::shell
