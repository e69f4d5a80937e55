#pragma once

#include "cli/CheckArguments.h"

#include <QList>
#include <QString>

class QLockFile;

namespace bw::cli {

// A catalogue site a headless command works on.
struct HeadlessSite
{
    qint64 searchId = 0;
    QString name;
};

// The catalogue sites the request names, in catalogue order: the ticked ones, all
// current ones, or those SearchIDs (retired sites only when named). unknown gets
// the first SearchID asked for that the catalogue lacks. Throws AppError when the
// catalogue cannot be read.
QList<HeadlessSite> catalogueSites(const CheckRequest &request, QString &unknown);

// The sites that fall in the request's shard, all of them when it names none. A
// shard may be empty while the sites are not: that is no mistake of the user's.
QList<HeadlessSite> shardSites(const QList<HeadlessSite> &sites, const CheckRequest &request);

// Takes the lock that queues headless commands behind each other, leaving the
// window's lock alone; says so on standard error, under the command's name, while
// it waits for another.
void waitForOtherChecks(QLockFile &lock, const QString &command);
QString checkLockPath();

// One line on standard error, its controls escaped (see terminalText): the names,
// terms, addresses and reasons in it come from outside.
void printLine(const QString &line);
// One line on standard error from a headless command: "brambleworx <command>: <what>".
void printFrom(const QString &command, const QString &what);

} // namespace bw::cli
