/*
 * Imports in two passes. First every file is checked with one ResultsCsvReader, and piped input is
 * copied into a temporary file as it is read. Then, holding the check lock, runs already stored
 * are dropped unless forced, and importRuns replays each file through the reader. Each result goes
 * to the sink under its run's position among the runs being imported. placeOfRun maps the reader's
 * run index to that position, or to -1 for a skipped run.
 */
#include "shell/CsvImport.h"

#include "results/ResultsImport.h"
#include "results/ResultsStore.h"
#include "shell/CheckArguments.h"
#include "shell/HeadlessSites.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace bw::shell {

namespace {

const QString commandName = QStringLiteral("--import-csv");

void tellRefusal(const QString &path, const results::CsvRefusal &refusal)
{
    printFrom(commandName, refusal.line > 0
                  ? QStringLiteral("%1:%2: %3").arg(path, QString::number(refusal.line), refusal.reason)
                  : QStringLiteral("%1: %2").arg(path, refusal.reason));
}

QString sitesText(qsizetype sites)
{
    // 1 gives "1 site" and 3 gives "3 sites".
    return sites == 1 ? QStringLiteral("1 site") : QStringLiteral("%1 sites").arg(sites);
}

} // namespace

int runImportCsvCommand(const QStringList &files, bool force, int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brambleworx"));

    // Every file is read before anything is written, and every fault told. A pipe
    // cannot be read twice: what it brings is kept in a temporary file for the writing.
    results::ResultsCsvReader reader;
    std::vector<std::unique_ptr<QTemporaryFile>> keptAside;
    bool sound = true;
    for (const QString &path : files) {
        QFile file(path);
        std::unique_ptr<QTemporaryFile> copy;
        if (!file.open(QIODevice::ReadOnly)) {
            tellRefusal(path, {0, QStringLiteral("cannot be read: %1").arg(file.errorString())});
            sound = false;
        } else if (file.isSequential() && !(copy = std::make_unique<QTemporaryFile>())->open()) {
            tellRefusal(path, {0, QStringLiteral("could not be kept aside to be read again: %1").arg(copy->errorString())});
            sound = false;
        } else if (const std::optional<results::CsvRefusal> refusal = reader.read(file, path, copy.get())) {
            tellRefusal(path, *refusal);
            sound = false;
        }
        // Pushed for every file, refused or null, so keptAside[at] always lines up with files[at]
        // in the replay.
        keptAside.push_back(std::move(copy));
    }
    if (!sound) {
        printFrom(commandName, QStringLiteral("nothing was imported"));
        return SomeError;
    }
    const QList<results::RunOutline> runs = reader.runs();
    // No verdicts at all is not a failure: status 0 and nothing written.
    if (runs.isEmpty()) {
        printFrom(commandName, QStringLiteral("the files hold no verdicts; nothing was imported"));
        return EveryJudged;
    }

    // A running check keeps results.db open and writes to it; waiting for it spares
    // the import a busy file.
    QLockFile lock(checkLockPath());
    waitForOtherChecks(lock, commandName);
    results::ResultsStore store;
    // A run results.db holds already (the same title, sites and times) is not
    // imported again unless asked: importing the same files twice changes nothing.
    QList<results::RunOutline> imported;
    // With runs A, B and C where B is already stored, placeOfRun is {0, -1, 1} and imported is {A,
    // C}.
    QList<qsizetype> placeOfRun;
    for (const results::RunOutline &run : runs) {
        const std::optional<qint64> stored = force ? std::nullopt : store.sameRun(run);
        placeOfRun << (stored ? -1 : imported.size());
        if (!stored) {
            imported << run;
            continue;
        }
        printFrom(commandName, QStringLiteral("\u201c%1\u201d: %2, already in results.db as run %3; not imported again "
                                              "(--force imports it)")
                                   .arg(run.term.trimmed(), sitesText(run.footprint.sites()), QString::number(*stored)));
    }
    // Every run was already stored, so there is nothing to write and the import counts as done.
    if (imported.isEmpty())
        return EveryJudged;

    std::optional<std::pair<QString, results::CsvRefusal>> changed;
    const std::optional<QList<qint64>> runIds = store.importRuns(imported, [&](const results::VerdictSink &sink) {
        for (qsizetype at = 0; at < files.size(); ++at) {
            QFile original(files.at(at));
            // A piped file is read again from its copy, and any other file is reopened by its
            // path.
            QIODevice &file = keptAside[at] ? *keptAside[at] : static_cast<QIODevice &>(original);
            if (!(keptAside[at] ? keptAside[at]->seek(0) : original.open(QIODevice::ReadOnly))) {
                // The fault is kept in changed and reported once importRuns has returned; false
                // stops the replay of the later files.
                changed = {files.at(at), {0, QStringLiteral("cannot be read again: %1").arg(file.errorString())}};
                return false;
            }
            const std::optional<results::CsvRefusal> refusal =
                reader.replay(at, file, [&](qsizetype run, const results::SiteResult &result) {
                    // Results of skipped runs are dropped, and the rest go to the sink under their
                    // place in imported.
                    if (placeOfRun.at(run) >= 0)
                        sink(placeOfRun.at(run), result);
                });
            if (refusal) {
                changed = {files.at(at), *refusal};
                return false;
            }
        }
        return true;
    });
    if (changed) {
        tellRefusal(changed->first, changed->second);
        printFrom(commandName, QStringLiteral("nothing was imported"));
        return SomeError;
    }
    if (!runIds) {
        printFrom(commandName, QStringLiteral("the verdicts could not be stored in %1: %2; nothing was imported")
                                   .arg(results::resultsPath(), store.lastError()));
        return SomeError;
    }
    // Each imported run is reported with the id at its own position in runIds.
    for (qsizetype at = 0; at < imported.size(); ++at) {
        printFrom(commandName, QStringLiteral("\u201c%1\u201d: %2, run %3")
                                   .arg(imported.at(at).term.trimmed(), sitesText(imported.at(at).footprint.sites()),
                                        QString::number(runIds->at(at))));
    }
    return EveryJudged;
}

} // namespace bw::shell
