/*
 * Imports CSV verdict files into the results history in two passes. prepare() reads and checks
 * every file before the lock, keeping a temporary copy of any sequential input, and refuses them
 * all on any fault. work() leaves out runs the store already holds unless forced. It then replays
 * each file inside one importRuns call, sending each verdict under its run's place among the
 * imported runs.
 */
#include "cli/ImportCsvCommand.h"

#include "cli/CheckArguments.h"
#include "results/ResultsStore.h"
#include "search/Searching.h"

#include <QFile>

namespace bw::cli {

namespace {

QString sitesText(qsizetype sites)
{
    return sites == 1 ? QStringLiteral("1 site") : QStringLiteral("%1 sites").arg(sites);
}

} // namespace

ImportCsvCommand::ImportCsvCommand(QStringList files, bool force, Verbosity verbosity)
    : HeadlessCommand(QStringLiteral("--import-csv"), verbosity, Engine::None)
    , m_files(std::move(files))
    , m_force(force)
{
}

void ImportCsvCommand::tellRefusal(const QString &path, const results::CsvRefusal &refusal)
{
    log().fail(refusal.line > 0 ? QStringLiteral("%1:%2: %3").arg(path, QString::number(refusal.line), refusal.reason)
                                : QStringLiteral("%1: %2").arg(path, refusal.reason));
}

std::optional<int> ImportCsvCommand::prepare()
{
    bool sound = true;
    // Reading goes on after a failed file, so every fault is told in one run.
    for (const QString &path : std::as_const(m_files)) {
        QFile file(path);
        std::unique_ptr<QTemporaryFile> copy;
        if (!file.open(QIODevice::ReadOnly)) {
            tellRefusal(path, {0, QStringLiteral("cannot be read: %1").arg(file.errorString())});
            sound = false;
        } else if (file.isSequential() && !(copy = std::make_unique<QTemporaryFile>())->open()) {
            tellRefusal(path, {0, QStringLiteral("could not be kept aside to be read again: %1").arg(copy->errorString())});
            sound = false;
        } else if (const std::optional<results::CsvRefusal> refusal = m_reader.read(file, path, copy.get())) {
            tellRefusal(path, *refusal);
            sound = false;
        }
        // Pushed for every file, null when no copy was made, so the indexes match m_files in
        // work().
        m_keptAside.push_back(std::move(copy));
    }
    if (!sound) {
        log().fail(QStringLiteral("nothing was imported"));
        return SomeError;
    }
    if (m_reader.runs().isEmpty()) {
        log().tell(QStringLiteral("the files hold no verdicts; nothing was imported"));
        return EveryJudged;
    }
    return std::nullopt;
}

int ImportCsvCommand::work(search::Searching &searching, search::PageHost *)
{
    results::ResultsStore &store = searching.store();
    // A run results.db holds already (the same title, sites and times) is not
    // imported again unless asked: importing the same files twice changes nothing.
    QList<results::RunOutline> imported;
    // Maps each read run to its index in imported, or -1 when it is left out: runs A, B, C with B
    // already stored give 0, -1, 1.
    QList<qsizetype> placeOfRun;
    for (const results::RunOutline &run : m_reader.runs()) {
        const std::optional<qint64> stored = m_force ? std::nullopt : store.sameRun(run);
        placeOfRun << (stored ? -1 : imported.size());
        if (!stored) {
            imported << run;
            continue;
        }
        log().tell(QStringLiteral("\u201c%1\u201d: %2, already in results.db as run %3; not imported again "
                                  "(--force imports it)")
                       .arg(run.term.trimmed(), sitesText(run.footprint.sites()), QString::number(*stored)));
    }
    if (imported.isEmpty())
        return EveryJudged;

    std::optional<std::pair<QString, results::CsvRefusal>> changed;
    // The callback replays every file into the sink; returning false stops the import and leaves
    // the reason in changed.
    const std::optional<QList<qint64>> runIds = store.importRuns(imported, [&](const results::VerdictSink &sink) {
        for (qsizetype at = 0; at < m_files.size(); ++at) {
            QFile original(m_files.at(at));
            QTemporaryFile *keptAside = m_keptAside[size_t(at)].get();
            QIODevice &file = keptAside ? *keptAside : static_cast<QIODevice &>(original);
            // A regular file is opened again by path, so one changed since prepare() may now be
            // refused by the replay.
            if (!(keptAside ? keptAside->seek(0) : original.open(QIODevice::ReadOnly))) {
                changed = {m_files.at(at), {0, QStringLiteral("cannot be read again: %1").arg(file.errorString())}};
                return false;
            }
            const std::optional<results::CsvRefusal> refusal =
                m_reader.replay(at, file, [&](qsizetype run, const results::SiteResult &result) {
                    // Verdicts of left-out runs are dropped.
                    if (placeOfRun.at(run) >= 0)
                        sink(placeOfRun.at(run), result);
                });
            if (refusal) {
                changed = {m_files.at(at), *refusal};
                return false;
            }
        }
        return true;
    });
    // Checked before runIds, so a changed file is told as such rather than as a storage failure.
    if (changed) {
        tellRefusal(changed->first, changed->second);
        log().fail(QStringLiteral("nothing was imported"));
        return SomeError;
    }
    if (!runIds) {
        log().fail(QStringLiteral("the verdicts could not be stored in %1: %2; nothing was imported")
                       .arg(results::resultsPath(), store.lastError()));
        return SomeError;
    }
    for (qsizetype at = 0; at < imported.size(); ++at) {
        log().tell(QStringLiteral("\u201c%1\u201d: %2, run %3")
                       .arg(imported.at(at).term.trimmed(), sitesText(imported.at(at).footprint.sites()),
                            QString::number(runIds->at(at))));
    }
    return EveryJudged;
}

} // namespace bw::cli
