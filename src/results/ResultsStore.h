#pragma once

#include "results/RunRecord.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace bw::catalogue {
class Connection;
}

namespace bw::results {

inline const QString resultsFileName = QStringLiteral("results.db");

// The most runs a history of a term holds: enough to see a trend, few enough for one page.
inline constexpr int historyLength = 30;

// results.db in the program folder.
QString resultsPath();

// The history of search verdicts in a plain SQLite file, kept open from the first
// use to the last. A missing file is made; a damaged one is set aside (renamed
// with a ".damaged-<time>" suffix) and made anew, with one line in the error log.
// Nothing here throws: a verdict that cannot be written is reported by the false
// result and lastError(), logged once, and searching goes on.
class ResultsStore
{
public:
    explicit ResultsStore(QString path = resultsPath());
    ~ResultsStore();
    ResultsStore(const ResultsStore &) = delete;
    ResultsStore &operator=(const ResultsStore &) = delete;

    // The run that verdicts for the term go into: the current one while the term
    // stays the same (letter case, accents and blanks aside) and the run has not
    // ended, otherwise a new one started now. 0 when the file cannot be written;
    // the next call tries again.
    qint64 runFor(const QString &term);
    // A new run for the term, started now, that leaves the current run as it is:
    // for a check made beside the window's searches. 0 when the file cannot be written.
    qint64 separateRun(const QString &term);
    // The search cycle is over; the next term starts a new run even if it is the same.
    void endRun();

    // Writes one site's verdict into the run, in place of an earlier one for the
    // same site in that run; false when the run is not one of this store's or the
    // verdict could not be written.
    bool record(qint64 runId, const SiteResult &result);
    // The run's last site is judged, or the run was cancelled: it is marked
    // finished, and it takes no more batches.
    bool finishRun(qint64 runId, bool cancelled);

    // The stored run of the outline's term (letter case, accents and blanks aside)
    // that holds the same sites judged at the same times, if any.
    std::optional<qint64> sameRun(const RunOutline &run);
    // Writes runs read from elsewhere as new runs, each with its own start and end,
    // and the verdicts that fill hands to its sink: all of them or, when a write
    // fails or fill returns false, none. fill is called once more when the file
    // was found damaged and made anew. The runs' numbers in order; nullopt when
    // they were not written.
    std::optional<QList<qint64>> importRuns(const QList<RunOutline> &runs,
                                            const std::function<bool(const VerdictSink &)> &fill);

    // Why the last write that failed did, in words for the user: kept until
    // another write fails, whatever succeeds meanwhile, so that it can be told
    // at the end of a command.
    QString lastError() const { return m_lastError; }

    std::optional<RunRecord> run(qint64 runId);
    // The run with the highest number: the current or the last one.
    std::optional<RunRecord> lastRun();
    // The latest run before this one of the same term (case, accents and blanks
    // aside) that holds at least one verdict.
    std::optional<RunRecord> previousRun(const RunRecord &run);
    // The runs of the run's term (case, accents and blanks aside) up to and with
    // it that hold at least one verdict: the last historyLength of them.
    RunHistory history(const RunRecord &run);

private:
    struct RunHead
    {
        QString term;
        QDateTime started;
    };

    // Runs work on the open connection, opening it first when needed; a damaged
    // file is set aside and the work tried once more on a new one. nullopt when
    // it failed; the failure of a write is kept for lastError().
    enum class Work { Read, Write };
    template <typename Result>
    std::optional<Result> attempt(Work kind, const std::function<Result(catalogue::Connection &)> &work);
    catalogue::Connection &connection();
    qint64 beginRun(const QString &term);
    void setAside(const QString &why);
    qint64 insertRun(catalogue::Connection &connection, const RunHead &head);
    void restoreRun(catalogue::Connection &connection, qint64 runId);

    QString m_path;
    std::unique_ptr<catalogue::Connection> m_connection;
    // The runs begun here, so that a file made anew gets them back under their numbers.
    QHash<qint64, RunHead> m_runs;
    qint64 m_currentRun = 0;
    QString m_currentTerm;
    bool m_failureLogged = false;
    QString m_lastError;
};

} // namespace bw::results
