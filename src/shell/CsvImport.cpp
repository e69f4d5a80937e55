#include "shell/CsvImport.h"

#include "search/ResultsImport.h"
#include "search/ResultsStore.h"
#include "shell/CheckArguments.h"
#include "shell/HeadlessSites.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>

namespace bw::shell {

namespace {

const QString commandName = QStringLiteral("--import-csv");

} // namespace

int runImportCsvCommand(const QStringList &files, int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brambleworx"));

    // Every file is read before anything is written, and every fault told.
    search::ResultsCsvReader reader;
    bool sound = true;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            printFrom(commandName, QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString()));
            sound = false;
            continue;
        }
        if (const std::optional<search::CsvRefusal> refusal = reader.read(file.readAll(), path)) {
            printFrom(commandName, QStringLiteral("%1:%2: %3").arg(path, QString::number(refusal->line), refusal->reason));
            sound = false;
        }
    }
    if (!sound) {
        printFrom(commandName, QStringLiteral("nothing was imported"));
        return SomeError;
    }
    const QList<search::RunRecord> runs = reader.runs();
    if (runs.isEmpty()) {
        printFrom(commandName, QStringLiteral("the files hold no verdicts; nothing was imported"));
        return EveryJudged;
    }

    // A running check keeps results.db open and writes to it; waiting for it spares
    // the import a busy file.
    QLockFile lock(checkLockPath());
    waitForOtherChecks(lock, commandName);
    search::ResultsStore store;
    const std::optional<QList<qint64>> runIds = store.importRuns(runs);
    if (!runIds) {
        printFrom(commandName, QStringLiteral("the verdicts could not be stored in %1: %2; nothing was imported")
                .arg(search::resultsPath(), store.lastError()));
        return SomeError;
    }
    for (qsizetype at = 0; at < runs.size(); ++at) {
        const qsizetype sites = runs.at(at).results.size();
        printFrom(commandName, QStringLiteral("\u201c%1\u201d: %2, run %3")
                .arg(runs.at(at).term.trimmed(),
                     sites == 1 ? QStringLiteral("1 site") : QStringLiteral("%1 sites").arg(sites),
                     QString::number(runIds->at(at))));
    }
    return EveryJudged;
}

} // namespace bw::shell
