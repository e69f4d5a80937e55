#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace bw::shell {

inline const QString checkSwitch = QStringLiteral("--check");
inline const QString checkUsage =
    QStringLiteral("usage: brambleworx --check \"TITLE\" [--sites checked|all|ID,ID,...] [--csv FILE]");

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
        All,     // every site of the catalogue
        Chosen,  // the SearchIDs in ids
    };

    QString title;
    Sites sites = Sites::Checked;
    QList<qint64> ids;
    QString csvFile; // empty: standard output
};

// Whether the arguments after the program's name ask for a headless check.
bool isCheckCommand(const QStringList &arguments);

// The arguments after the program's name, starting with "--check"; nothing when
// they are not a well-formed check: a title that is blank or missing, an unknown
// or repeated option, an option without its value, or a site list that is not
// "checked", "all" or positive whole numbers separated by commas.
std::optional<CheckRequest> parseCheckArguments(const QStringList &arguments);

} // namespace bw::shell
