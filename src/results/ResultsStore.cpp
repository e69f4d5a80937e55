/*
 * Keeps search runs and each site's verdict in an SQLite file with two tables, runs and results.
 * The file is opened on first use and its schema is checked and completed at that point. Every
 * public operation goes through attempt, which runs the work on the connection. If the file proves
 * damaged, attempt moves it aside, opens a fresh one and tries once more; other failures are
 * logged once per run, and for writes a message is kept. Writers begin a run with runFor or
 * separateRun, call record for each verdict and finishRun at the end. The run heads kept in m_runs
 * let record and finishRun put a run back into a file made anew partway through. Readers compare
 * terms after normaliseText, and importRuns writes whole runs in one transaction fed by a
 * callback.
 */
#include "results/ResultsStore.h"

#include "catalogue/Connection.h"
#include "common/AppError.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/ErrorLog.h"
#include "verdicts/TermMatch.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

#include <sqlcipher/sqlite3.h>

namespace bw::results {

using catalogue::Connection;
using catalogue::Statement;
using catalogue::Transaction;

namespace {

const QString storeSource = QStringLiteral("ResultsStore");

// Tables are created only where missing. RunID INTEGER PRIMARY KEY makes it the rowid, which
// insertRun reads back through last_insert_rowid.
const QString schema = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS runs(RunID INTEGER PRIMARY KEY, Term TEXT, Started TEXT, Finished TEXT, "
    "Cancelled INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS results(RunID INTEGER, SearchID INTEGER, SiteName TEXT, Verdict TEXT, "
    "Matches INTEGER, HttpStatus INTEGER, Address TEXT, Title TEXT, Checked TEXT, Reason TEXT, Evidence TEXT);"
    "CREATE INDEX IF NOT EXISTS resultsOfRun ON results(RunID, SearchID);");

// The columns every file has had; files made before reasons were kept gain the rest.
const QString firstResultColumns =
    QStringLiteral("SearchID, SiteName, Verdict, Matches, HttpStatus, Address, Title, Checked");
// The order matters: insertResult binds and readRun reads by position in this list, starting after
// RunID.
const QString resultColumns = firstResultColumns + QStringLiteral(", Reason, Evidence");

// Dates are stored as text in resultDateFormat. Writing and reading must use the same format; text
// that does not match gives an invalid QDateTime.
QString dateText(const QDateTime &when)
{
    return when.toString(resultDateFormat);
}

QDateTime dateOf(const QString &text)
{
    return QDateTime::fromString(text, resultDateFormat);
}

// Only these two codes count as damage worth setting the file aside. Any other error, such as a
// locked file or a full disk, is only reported.
bool isDamage(const AppError &error)
{
    return error.number() == SQLITE_CORRUPT || error.number() == SQLITE_NOTADB;
}

// Column 1 of each table_info row holds a column name. A table that does not exist gives no rows,
// and so false.
bool hasColumn(Connection &connection, const QString &table, const QString &column)
{
    // table is one of ours, never outside input; PRAGMA takes no bound names.
    Statement columns = connection.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (columns.next()) {
        if (columns.text(1) == column)
            return true;
    }
    return false;
}

// Files made by earlier versions gain the columns added since, their rows kept.
// Their runs count as finished when their last verdict was written, since nothing
// tells otherwise.
void addMissingColumns(Connection &connection)
{
    // Finished stands for the pair Finished and Cancelled, and Reason for the pair Reason and
    // Evidence, because each pair is added together.
    const bool runsEnd = hasColumn(connection, QStringLiteral("runs"), QStringLiteral("Finished"));
    const bool resultsSayWhy = hasColumn(connection, QStringLiteral("results"), QStringLiteral("Reason"));
    if (runsEnd && resultsSayWhy)
        return;
    Transaction transaction(connection);
    if (!runsEnd) {
        // An old run's Finished becomes its latest Checked, or Started when it has no results. For
        // example, a run with verdicts checked at 10:02 and 10:05 gets 10:05.
        connection.execute(QStringLiteral(
            "ALTER TABLE runs ADD COLUMN Finished TEXT;"
            "ALTER TABLE runs ADD COLUMN Cancelled INTEGER NOT NULL DEFAULT 0;"
            "UPDATE runs SET Finished = COALESCE((SELECT MAX(Checked) FROM results WHERE results.RunID = runs.RunID), "
            "Started);"));
    }
    if (!resultsSayWhy)
        connection.execute(QStringLiteral("ALTER TABLE results ADD COLUMN Reason TEXT;"
                                          "ALTER TABLE results ADD COLUMN Evidence TEXT;"));
    transaction.commit();
}

// Checks that the tables an older file has are the ones this program keeps, with
// the columns it reads, before making the missing ones; a file whose tables are
// not is treated as damaged and left as it was found.
void prepareSchema(Connection &connection)
{
    // LIMIT 0 lets the query be prepared without reading any rows, so preparing fails only when
    // the table lacks one of the named columns.
    const QList<std::pair<QString, QString>> checks {
        {QStringLiteral("runs"), QStringLiteral("SELECT RunID, Term, Started FROM runs LIMIT 0")},
        {QStringLiteral("results"), QStringLiteral("SELECT RunID, %1 FROM results LIMIT 0").arg(firstResultColumns)},
    };
    for (const auto &[table, check] : checks) {
        Statement exists =
            connection.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
        exists.bind(1, table);
        // A table that is not there yet is created by schema below, so there is nothing to check.
        if (!exists.next())
            continue;
        try {
            connection.prepare(check);
        } catch (const AppError &error) {
            // The error is recast as SQLITE_CORRUPT so that isDamage in attempt sets the file
            // aside instead of giving up.
            throw AppError(SQLITE_CORRUPT, QStringLiteral("unexpected tables: ") + error.description(), storeSource);
        }
    }
    // The schema runs only after the checks, since CREATE TABLE IF NOT EXISTS would pass silently
    // over a foreign table of the same name.
    connection.execute(schema);
    addMissingColumns(connection);
}

// The first free name of the form results.db.damaged-<time>[-n].
QString asideName(const QString &path)
{
    // The stamp is to the second. A second file set aside within the same second gets -2, then -3,
    // and so on.
    const QString stem = path + QStringLiteral(".damaged-") + Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = stem;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QStringLiteral("-%1").arg(n);
    return name;
}

// There are eleven placeholders: RunID followed by the ten resultColumns.
Statement resultInsert(Connection &connection)
{
    return connection.prepare(
        QStringLiteral("INSERT INTO results(RunID, %1) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(resultColumns));
}

void insertResult(Statement &insert, qint64 runId, const SiteResult &result)
{
    const verdicts::PageVerdict &page = result.page;
    // The reset lets one prepared statement serve every row, as importRuns needs.
    insert.reset();
    // A status of 0 or less is stored as NULL.
    insert
        .bindAll({runId, result.searchId, result.siteName, verdicts::verdictName(page.verdict), page.matches,
                  page.httpStatus > 0 ? QVariant(page.httpStatus) : QVariant(), page.address, page.title,
                  dateText(page.checked), page.reason, page.evidence})
        .run();
}

// Returns nullopt only when the runs row is absent. A run without results comes back with an empty
// list, ordered by SearchID otherwise.
std::optional<RunRecord> readRun(Connection &connection, qint64 runId)
{
    Statement head =
        connection.prepare(QStringLiteral("SELECT Term, Started, Finished, Cancelled FROM runs WHERE RunID = ?"));
    head.bind(1, runId);
    if (!head.next())
        return std::nullopt;
    RunRecord run;
    run.runId = runId;
    run.term = head.text(0);
    run.started = dateOf(head.text(1));
    run.finished = dateOf(head.text(2));
    run.cancelled = head.integer(3) != 0;
    Statement rows = connection.prepare(
        QStringLiteral("SELECT %1 FROM results WHERE RunID = ? ORDER BY SearchID").arg(resultColumns));
    rows.bind(1, runId);
    while (rows.next()) {
        SiteResult result;
        result.searchId = rows.integer(0);
        result.siteName = rows.text(1);
        // A verdict name the program does not know reads as Unknown instead of failing the whole
        // run.
        result.page.verdict = verdicts::verdictFromName(rows.text(2)).value_or(verdicts::Verdict::Unknown);
        result.page.matches = static_cast<int>(rows.integer(3));
        result.page.httpStatus = static_cast<int>(rows.integer(4));
        result.page.address = rows.text(5);
        result.page.title = rows.text(6);
        result.page.checked = dateOf(rows.text(7));
        result.page.reason = rows.text(8);
        result.page.evidence = rows.text(9);
        run.results.append(result);
    }
    return run;
}

// The runs of the term (case, accents and blanks aside) up to lastRunId that hold
// at least one verdict, newest first.
QList<qint64> runsOfTerm(Connection &connection, const QString &term, qint64 lastRunId)
{
    // Terms are normalised here rather than in SQL, so every run up to lastRunId is read and
    // compared. EXISTS keeps a run with no results out of previous runs, histories and matches.
    const QString wanted = verdicts::normaliseText(term);
    Statement runs = connection.prepare(
        QStringLiteral("SELECT RunID, Term FROM runs WHERE RunID <= ? "
                       "AND EXISTS(SELECT 1 FROM results WHERE results.RunID = runs.RunID) ORDER BY RunID DESC"));
    runs.bind(1, lastRunId);
    QList<qint64> ids;
    while (runs.next()) {
        if (verdicts::normaliseText(runs.text(1)) == wanted)
            ids.append(runs.integer(0));
    }
    return ids;
}

} // namespace

QString resultsPath()
{
    return paths::inProgramFolder(resultsFileName);
}

ResultsStore::ResultsStore(QString path)
    : m_path(std::move(path))
{
}

ResultsStore::~ResultsStore() = default;

Connection &ResultsStore::connection()
{
    // prepareSchema runs before the connection is kept, so if a check throws, m_connection stays
    // empty and the next call opens the file again.
    if (!m_connection) {
        auto opened = std::make_unique<Connection>(m_path, QString(), Connection::Open::CreateIfMissing);
        prepareSchema(*opened);
        m_connection = std::move(opened);
    }
    return *m_connection;
}

template <typename Result>
std::optional<Result> ResultsStore::attempt(Work kind, const std::function<Result(Connection &)> &work)
{
    // There are at most two tries, and the second happens only after a damaged file was set aside.
    for (bool firstTry : {true, false}) {
        try {
            return work(connection());
        } catch (const AppError &error) {
            // The next use opens the file again, whatever became of it.
            m_connection.reset();
            // Only the first try may set the file aside, and only if it exists. A fresh file that
            // fails again is reported instead.
            if (firstTry && isDamage(error) && QFileInfo::exists(m_path)) {
                setAside(error.description());
                continue;
            }
            // Read failures leave m_lastError as it was.
            if (kind == Work::Write)
                m_lastError = error.description();
            // m_failureLogged is cleared by beginRun, so repeated failures within one run are
            // logged once.
            if (!m_failureLogged)
                LogOnly(error, storeSource);
            m_failureLogged = true;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void ResultsStore::setAside(const QString &why)
{
    const QString aside = asideName(m_path);
    QFile::rename(m_path, aside);
    // A journal still beside the damaged file belongs to it; SQLite would replay it
    // into the new one.
    const QString journal = m_path + QStringLiteral("-journal");
    // The journal is renamed to match the new name, keeping it beside its own file.
    if (QFileInfo::exists(journal))
        QFile::rename(journal, aside + QStringLiteral("-journal"));
    LogOnly(AppError(SQLITE_CORRUPT,
                     QStringLiteral("The results database was damaged (%1); it was set aside as %2 and made anew")
                         .arg(why, QFileInfo(aside).fileName()),
                     storeSource),
            storeSource);
}

qint64 ResultsStore::insertRun(Connection &connection, const RunHead &head)
{
    // Finished stays NULL and Cancelled 0 until finishRun sets them.
    connection.prepare(QStringLiteral("INSERT INTO runs(Term, Started) VALUES(?, ?)"))
        .bindAll({head.term, dateText(head.started)})
        .run();
    Statement id = connection.prepare(QStringLiteral("SELECT last_insert_rowid()"));
    id.next();
    return id.integer(0);
}

void ResultsStore::restoreRun(Connection &connection, qint64 runId)
{
    // A file made anew during the run gets the run back under its number.
    const RunHead &head = m_runs[runId];
    // record and finishRun call this only after checking that m_runs holds runId. INSERT OR IGNORE
    // leaves an existing row untouched, so in the usual case nothing changes.
    connection.prepare(QStringLiteral("INSERT OR IGNORE INTO runs(RunID, Term, Started) VALUES(?, ?, ?)"))
        .bindAll({runId, head.term, dateText(head.started)})
        .run();
}

qint64 ResultsStore::runFor(const QString &term)
{
    // Terms are compared normalised, so " Foo" after "foo" continues the current run, while any
    // other term begins a new run and replaces the current one.
    const bool sameRun = m_currentRun != 0 && verdicts::normaliseText(m_currentTerm) == verdicts::normaliseText(term);
    if (sameRun)
        return m_currentRun;
    m_currentTerm = term.trimmed();
    m_currentRun = beginRun(m_currentTerm);
    return m_currentRun;
}

qint64 ResultsStore::separateRun(const QString &term)
{
    // Unlike runFor, this neither reuses nor replaces the current run.
    return beginRun(term.trimmed());
}

qint64 ResultsStore::beginRun(const QString &term)
{
    const RunHead head {term, Clock::now()};
    // A failure is logged once in each run.
    m_failureLogged = false;
    // 0 means no run. A failed insert keeps no head, so record refuses that id afterwards.
    const qint64 runId =
        attempt<qint64>(Work::Write, [this, &head](Connection &connection) { return insertRun(connection, head); })
            .value_or(0);
    if (runId != 0)
        m_runs.insert(runId, head);
    return runId;
}

void ResultsStore::endRun()
{
    m_currentRun = 0;
}

bool ResultsStore::record(qint64 runId, const SiteResult &result)
{
    // A run not begun through this store, including 0 from a failed begin, is refused before the
    // file is touched.
    if (!m_runs.contains(runId)) {
        m_lastError = QStringLiteral("no run was begun in the results database");
        return false;
    }
    return attempt<bool>(Work::Write, [this, runId, &result](Connection &connection) {
               Transaction transaction(connection);
               // The run is restored inside the same transaction, so a result row is never written
               // without its run.
               restoreRun(connection, runId);
               // Deleting before inserting makes a repeated SearchID replace that site's earlier
               // verdict in this run.
               connection.prepare(QStringLiteral("DELETE FROM results WHERE RunID = ? AND SearchID = ?"))
                   .bindAll({runId, result.searchId})
                   .run();
               Statement insert = resultInsert(connection);
               insertResult(insert, runId, result);
               transaction.commit();
               return true;
           })
        .value_or(false);
}

bool ResultsStore::finishRun(qint64 runId, bool cancelled)
{
    // The current run ends even if runId is unknown, so the next runFor starts afresh.
    if (runId == m_currentRun)
        endRun();
    if (!m_runs.contains(runId))
        return false;
    return attempt<bool>(Work::Write, [this, runId, cancelled](Connection &connection) {
               Transaction transaction(connection);
               restoreRun(connection, runId);
               // A run once cancelled stays so: some of its sites were never searched.
               connection
                   .prepare(QStringLiteral("UPDATE runs SET Finished = ?, Cancelled = MAX(Cancelled, ?) WHERE RunID = ?"))
                   .bindAll({dateText(Clock::now()), cancelled ? 1 : 0, runId})
                   .run();
               transaction.commit();
               return true;
           })
        .value_or(false);
}

std::optional<qint64> ResultsStore::sameRun(const RunOutline &run)
{
    return attempt<std::optional<qint64>>(Work::Read, [&run](Connection &connection) -> std::optional<qint64> {
               // The largest id takes every run of the term, newest first, and the first match
               // wins.
               for (const qint64 runId : runsOfTerm(connection, run.term, std::numeric_limits<qint64>::max())) {
                   // The footprint is worked out only for a run of as many sites over the same span.
                   Statement span = connection.prepare(
                       QStringLiteral("SELECT COUNT(*), MIN(Checked), MAX(Checked) FROM results WHERE RunID = ?"));
                   span.bind(1, runId);
                   // Count and span are cheap SQL checks. Only a run that agrees on all three has
                   // its full footprint built and compared.
                   if (!span.next() || span.integer(0) != run.footprint.sites() || span.text(1) != dateText(run.started)
                       || span.text(2) != dateText(run.finished))
                       continue;
                   Statement sites = connection.prepare(QStringLiteral("SELECT SearchID, Checked FROM results WHERE RunID = ?"));
                   sites.bind(1, runId);
                   RunFootprint stored;
                   while (sites.next())
                       stored.add(sites.integer(0), dateOf(sites.text(1)));
                   if (stored == run.footprint)
                       return runId;
               }
               return std::nullopt;
           })
        .value_or(std::nullopt);
}

std::optional<QList<qint64>> ResultsStore::importRuns(const QList<RunOutline> &runs,
                                                      const std::function<bool(const VerdictSink &)> &fill)
{
    // When fill returns false, the work returns before commit, so no run or verdict of the import
    // is committed.
    return attempt<std::optional<QList<qint64>>>(
               Work::Write,
               [this, &runs, &fill](Connection &connection) -> std::optional<QList<qint64>> {
                   Transaction transaction(connection);
                   QList<qint64> runIds;
                   for (const RunOutline &run : runs) {
                       // Terms are trimmed as runFor trims them. Finished comes from the outline
                       // and Cancelled stays 0.
                       const qint64 runId = insertRun(connection, {run.term.trimmed(), run.started});
                       connection.prepare(QStringLiteral("UPDATE runs SET Finished = ? WHERE RunID = ?"))
                           .bindAll({dateText(run.finished), runId})
                           .run();
                       runIds << runId;
                   }
                   Statement insert = resultInsert(connection);
                   // The sink takes a run's index within runs and maps it to the new id through
                   // runIds. One prepared insert serves every verdict.
                   if (!fill([&](qsizetype run, const SiteResult &result) { insertResult(insert, runIds.at(run), result); }))
                       return std::nullopt;
                   transaction.commit();
                   return runIds;
               })
        .value_or(std::nullopt);
}

std::optional<RunRecord> ResultsStore::run(qint64 runId)
{
    return attempt<std::optional<RunRecord>>(Work::Read, [runId](Connection &connection) { return readRun(connection, runId); })
        .value_or(std::nullopt);
}

std::optional<RunRecord> ResultsStore::lastRun()
{
    return attempt<std::optional<RunRecord>>(Work::Read, [](Connection &connection) -> std::optional<RunRecord> {
               Statement last = connection.prepare(QStringLiteral("SELECT MAX(RunID) FROM runs"));
               // MAX over an empty table gives a single NULL row, hence the isNull check.
               if (!last.next() || last.isNull(0))
                   return std::nullopt;
               return readRun(connection, last.integer(0));
           })
        .value_or(std::nullopt);
}

std::optional<RunRecord> ResultsStore::previousRun(const RunRecord &run)
{
    return attempt<std::optional<RunRecord>>(Work::Read, [&](Connection &connection) -> std::optional<RunRecord> {
               // runId - 1 excludes the run itself, and the newest-first order makes the first id
               // the closest earlier run.
               const QList<qint64> earlier = runsOfTerm(connection, run.term, run.runId - 1);
               if (earlier.isEmpty())
                   return std::nullopt;
               return readRun(connection, earlier.first());
           })
        .value_or(std::nullopt);
}

RunHistory ResultsStore::history(const RunRecord &run)
{
    return attempt<RunHistory>(Work::Read, [&](Connection &connection) {
               const QList<qint64> runs = runsOfTerm(connection, run.term, run.runId);
               RunHistory history;
               // runsOfTerm returns newest first and includes this run, so first(n) keeps the
               // newest ones. For example, 30 matching runs with a historyLength of 20 give 20
               // runs and olderLeftOut 10.
               const QList<qint64> kept = runs.first(std::min<qsizetype>(runs.size(), historyLength));
               history.olderLeftOut = static_cast<int>(runs.size() - kept.size());
               // Walking kept backwards puts the runs oldest first, the order the report's chart
               // and steps expect.
               for (auto id = kept.crbegin(); id != kept.crend(); ++id) {
                   // A run that can no longer be read is skipped.
                   if (std::optional<RunRecord> read = readRun(connection, *id))
                       history.runs.append(*read);
               }
               return history;
           })
        .value_or(RunHistory {});
}

} // namespace bw::results
