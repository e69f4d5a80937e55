#pragma once

#include "search/SearchRun.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace bw::catalogue {
class Connection;
}

namespace bw::search {

inline const QString resultsFileName = QStringLiteral("results.db");

// results.db in the program folder.
QString resultsPath();

// The history of search verdicts in a plain SQLite file. A missing file is made;
// a damaged one is set aside (renamed with a ".damaged-<time>" suffix) and made
// anew, with one line in the error log. Nothing here throws: a verdict that
// cannot be written is lost, with one log line, and searching goes on.
class ResultsStore
{
public:
    explicit ResultsStore(QString path = resultsPath());

    // The run that verdicts for the term go into: the current one while the term
    // stays the same (letter case, accents and blanks aside) and the run has not
    // ended, otherwise a new one started now. 0 when the file cannot be written;
    // the next verdict tries again.
    qint64 runFor(const QString &term);
    // The search cycle is over; the next term starts a new run even if it is the same.
    void endRun();

    // Writes one site's verdict into the current run, in place of an earlier one
    // for the same site in that run; false when there is no run or it could not
    // be written.
    bool record(const SiteResult &result);

    std::optional<RunRecord> run(qint64 runId);
    // The run with the highest number: the current or the last one.
    std::optional<RunRecord> lastRun();
    // The latest run before this one of the same term (case, accents and blanks aside).
    std::optional<RunRecord> previousRun(const RunRecord &run);

private:
    struct CurrentRun
    {
        qint64 id = 0;
        QString term;
        QDateTime started;
        bool open = false;
    };

    // Runs work on a fresh connection; a damaged file is set aside and the work
    // tried once more on a new one. nullopt when it failed.
    template <typename Result>
    std::optional<Result> attempt(const std::function<Result(catalogue::Connection &)> &work);
    void setAside(const QString &why);
    void insertCurrentRun(catalogue::Connection &connection);

    QString m_path;
    CurrentRun m_current;
    bool m_failureLogged = false;
};

} // namespace bw::search
