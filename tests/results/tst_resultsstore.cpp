/*
 * Tests the results store, its CSV and JSON Lines exports, the run comparison and the HTML report.
 * Before each test, init makes a fresh TestEnvironment and pins the clock to morning, and cleanup
 * undoes both, so start times, checked times and set-aside file names can be predicted. The store
 * tests drive a ResultsStore through runFor, separateRun, record, finishRun, endRun and
 * importRuns. They read the results back through run, lastRun, previousRun, history and sameRun,
 * and some also query the SQLite file directly. The export and report tests build RunRecord values
 * in memory with site and runOf and compare the output byte for byte or by substring.
 */
#include "catalogue/Connection.h"
#include "common/Clock.h"
#include "results/ResultsExport.h"
#include "results/ResultsReport.h"
#include "results/ResultsStore.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace bw;
using namespace bw::results;
using namespace bw::verdicts;
using bw::test::TestEnvironment;

namespace {

// The pinned time and the default checked time of every helper result. The expected texts follow
// from it: "2025-03-01 10:00:00" in the file and exports, and "damaged-20250301-100000" in the
// set-aside name.
const QDateTime morning(QDate(2025, 3, 1), QTime(10, 0, 0));

// Builds a verdict with defaults, so a test names only the fields it checks: status 200, a search
// address with a query, and an empty title, reason and evidence.
SiteResult site(qint64 id, const QString &name, Verdict verdict, int matches = 0, int status = 200,
                const QString &address = QStringLiteral("https://site.example/s?q=x"), const QString &title = {},
                const QString &reason = {}, const QString &evidence = {})
{
    // The inner braces fill the page fields by position, so checked sits between reason and
    // evidence even though the exports put Checked before Reason.
    return {id, name, {verdict, matches, status, address, title, reason, morning, evidence}};
}

// Builds a run that is never stored, for the export and report tests. Its term has an accent, so
// the tests show how the accent is encoded, and it ends one minute after it starts.
RunRecord runOf(const QList<SiteResult> &results)
{
    RunRecord run;
    run.runId = 1;
    run.term = QStringLiteral("Café Notes");
    run.started = morning;
    run.finished = morning.addSecs(60);
    run.results = results;
    return run;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // If the open fails, QVERIFY records the failure and returns from this helper only, and the
    // calling test goes on to its own checks.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList asideFiles(const QString &folder)
{
    // Matches the names the store gives to set-aside copies of a damaged results file, sorted by
    // name so the comparisons are stable.
    return QDir(folder).entryList({QStringLiteral("results.db.damaged-*")}, QDir::Files, QDir::Name);
}

} // namespace

// Lets csv_data use SiteResult as a column type in a data-driven test.
Q_DECLARE_METATYPE(SiteResult)

class TestResultsStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void init()
    {
        // Each test gets its own program folder, so no results file carries over from an earlier
        // test.
        m_env = std::make_unique<TestEnvironment>();
        // Pins the time, so the store stamps runs and set-aside files with morning.
        Clock::set(morning);
    }

    void cleanup()
    {
        // An empty time undoes the pin from init.
        Clock::set({});
        m_env.reset();
    }

    // runFor keeps returning one id while the term stays the same after spaces, case and accents
    // are set aside. A different term, or endRun, closes that run, so the same term then gets a
    // new and larger id.
    void aRunLastsWhileTheTermStays()
    {
        ResultsStore store;
        const qint64 first = store.runFor(QStringLiteral("Café Notes"));
        QVERIFY(first > 0);
        // The first runFor creates the results file in the program folder.
        QVERIFY(QFileInfo::exists(m_env->path(resultsFileName)));
        QCOMPARE(store.runFor(QStringLiteral("  cafe   NOTES ")), first);
        const qint64 other = store.runFor(QStringLiteral("WritePad"));
        QVERIFY(other > first);
        const qint64 again = store.runFor(QStringLiteral("Café Notes"));
        QVERIFY(again > other);
        store.endRun();
        QVERIFY(store.runFor(QStringLiteral("Café Notes")) > again);
        // A fresh store has no current run, so it refuses a verdict for an id it never began.
        QVERIFY(!ResultsStore().record(first, site(1, QStringLiteral("A"), Verdict::Listed))); // not a run of its own
    }

    // A check beside the window's searches runs on its own: the window's run of a
    // term goes on through it, and its end.
    void aSeparateRunLeavesTheCurrentRunAlone()
    {
        ResultsStore store;
        const qint64 current = store.runFor(QStringLiteral("Café Notes"));
        // The surrounding spaces are dropped from the stored term, as the check below shows.
        const qint64 separate = store.separateRun(QStringLiteral(" quillwort orrery 12345 "));
        QVERIFY(separate > current);
        QVERIFY(store.record(separate, site(1, QStringLiteral("A"), Verdict::NotListed)));
        // Finishing the separate run does not end the window's current run, which runFor still
        // returns below.
        QVERIFY(store.finishRun(separate, false));
        QCOMPARE(store.runFor(QStringLiteral("Café Notes")), current);
        QCOMPARE(store.run(separate).value_or(RunRecord {}).term, QStringLiteral("quillwort orrery 12345"));
        // finishRun stamps the run's finished time from the clock.
        QVERIFY(store.run(separate)->finished.isValid());
        QVERIFY(store.separateRun(QStringLiteral("Café Notes")) > separate); // never the current one
        QCOMPARE(store.runFor(QStringLiteral("Café Notes")), current);
    }

    // A second verdict for the same search id in a run replaces the first, so three records leave
    // two rows.
    void aSitesLatestVerdictIsKept()
    {
        ResultsStore store;
        const qint64 run = store.runFor(QStringLiteral("Café Notes"));
        QVERIFY(store.record(run, site(7, QStringLiteral("Site A"), Verdict::NotListed)));
        QVERIFY(store.record(run, site(3, QStringLiteral("Site B"), Verdict::Error, 0, 0, QStringLiteral("http://b/"))));
        QVERIFY(store.record(run, site(7, QStringLiteral("Site A"), Verdict::Listed, 2, 200, QStringLiteral("http://a/?q=x"),
                                  QStringLiteral("Café Notes – Site A"), QStringLiteral("result link"),
                                  QStringLiteral("Café Notes 2 \u2014 http://a/app/2"))));

        const std::optional<RunRecord> read = store.run(run);
        QVERIFY(read);
        QCOMPARE(read->term, QStringLiteral("Café Notes"));
        QCOMPARE(read->started, morning);
        QCOMPARE(read->results.size(), 2);
        // Results come back ordered by search id, so id 3 comes first although id 7 was recorded
        // first.
        const SiteResult &b = read->results[0];
        const SiteResult &a = read->results[1];
        QCOMPARE(b.searchId, 3);
        QCOMPARE(b.page.verdict, Verdict::Error);
        QCOMPARE(b.page.httpStatus, 0);
        QCOMPARE(a.searchId, 7);
        QCOMPARE(a.siteName, QStringLiteral("Site A"));
        QCOMPARE(a.page.verdict, Verdict::Listed);
        QCOMPARE(a.page.matches, 2);
        QCOMPARE(a.page.httpStatus, 200);
        QCOMPARE(a.page.address, QStringLiteral("http://a/?q=x"));
        QCOMPARE(a.page.title, QStringLiteral("Café Notes – Site A"));
        QCOMPARE(a.page.checked, morning);
        QCOMPARE(a.page.reason, QStringLiteral("result link"));
        QCOMPARE(a.page.evidence, QStringLiteral("Café Notes 2 \u2014 http://a/app/2"));

        // The file as other programs read it: the names and forms the schema promises.
        catalogue::Connection raw(resultsPath(), QString());
        // Reads the file as other programs would. The verdict is stored as a lowercase word,
        // status 0 as NULL, and times as "yyyy-MM-dd HH:mm:ss" text.
        catalogue::Statement rows = raw.prepare(QStringLiteral(
            "SELECT SearchID, Verdict, HttpStatus IS NULL, Checked FROM results WHERE RunID = ? ORDER BY SearchID"));
        rows.bind(1, run);
        QVERIFY(rows.next());
        QCOMPARE(rows.text(1), QStringLiteral("error"));
        // Site B was recorded with status 0, so the IS NULL column gives 1.
        QCOMPARE(rows.integer(2), 1);
        QVERIFY(rows.next());
        QCOMPARE(rows.text(1), QStringLiteral("listed"));
        QCOMPARE(rows.text(3), QStringLiteral("2025-03-01 10:00:00"));
        QVERIFY(!rows.next());
        catalogue::Statement started = raw.prepare(QStringLiteral("SELECT Started FROM runs WHERE RunID = ?"));
        started.bind(1, run);
        QVERIFY(started.next());
        // The run's start time is written in the same text form as the verdict times.
        QCOMPARE(started.text(0), QStringLiteral("2025-03-01 10:00:00"));
    }

    void thePreviousRunIsTheLatestOfTheSameTerm()
    {
        ResultsStore store;
        QList<qint64> runs;
        // Runs 0 and 2 have the same term once case and accents are set aside, and runs 1 and 3
        // share WritePad.
        for (const char *term : {"Café Notes", "WritePad", "cafe notes", "WritePad"}) {
            runs.append(store.runFor(QString::fromUtf8(term)));
            QVERIFY(store.record(runs.last(), site(1, QStringLiteral("A"), Verdict::Listed)));
        }
        // lastRun is the newest run of any term, here the second WritePad run.
        const std::optional<RunRecord> last = store.lastRun();
        QVERIFY(last);
        QCOMPARE(last->runId, runs[3]);
        const std::optional<RunRecord> third = store.run(runs[2]);
        QVERIFY(third);
        // previousRun of run 2 finds run 0, the earlier run of the same term, and skips the
        // WritePad run between them. Run 0 has nothing before it.
        const std::optional<RunRecord> previous = store.previousRun(*third);
        QVERIFY(previous);
        QCOMPARE(previous->runId, runs[0]);
        QVERIFY(!store.previousRun(*previous));
        // An id past the newest run reads as no run.
        QVERIFY(!store.run(runs[3] + 1));
    }

    void aRunIsMarkedFinishedOrCancelled()
    {
        ResultsStore store;
        const qint64 complete = store.runFor(QStringLiteral("Café Notes"));
        QVERIFY(store.record(complete, site(1, QStringLiteral("A"), Verdict::Listed)));
        // A run that has verdicts but no finishRun call has no finished time.
        QVERIFY(!store.run(complete)->finished.isValid());
        // The clock moves first, so the finished time checked below is morning plus 60 seconds.
        Clock::set(morning.addSecs(60));
        QVERIFY(store.finishRun(complete, false));
        // A finished run takes no more batches: the same term begins a new one.
        const qint64 cancelled = store.runFor(QStringLiteral("Café Notes"));
        QVERIFY(cancelled > complete);
        QVERIFY(store.finishRun(cancelled, true));
        // A later batch of a cancelled run does not make it whole.
        QVERIFY(store.finishRun(cancelled, false));

        const std::optional<RunRecord> first = store.run(complete);
        QCOMPARE(first->finished, morning.addSecs(60));
        QVERIFY(!first->cancelled);
        // After the later finishRun(false) call, the cancelled run is still marked cancelled.
        QVERIFY(store.run(cancelled)->cancelled);
    }

    void thePreviousRunSkipsRunsWithoutVerdicts()
    {
        ResultsStore store;
        const qint64 judged = store.runFor(QStringLiteral("Café Notes"));
        QVERIFY(store.record(judged, site(1, QStringLiteral("A"), Verdict::Listed)));
        store.endRun();
        // A check killed before its first verdict leaves an empty run behind.
        const qint64 empty = store.runFor(QStringLiteral("Café Notes"));
        store.endRun();
        const qint64 now = store.runFor(QStringLiteral("Café Notes"));
        // Ids keep growing even for a run that got no verdicts.
        QVERIFY(empty > judged && now > empty);

        // The empty run between them is passed over, so the run before now is the judged one.
        const std::optional<RunRecord> previous = store.previousRun(*store.run(now));
        QVERIFY(previous);
        QCOMPARE(previous->runId, judged);
    }

    void theHistoryHoldsTheTermsRunsUpToTheRun()
    {
        ResultsStore store;
        QList<qint64> runs;
        // Runs 0, 2 and 3 share one term and run 1 does not. Each gets one verdict and is then
        // ended.
        for (const char *term : {"Café Notes", "WritePad", "cafe  NOTES", "Café Notes"}) {
            runs.append(store.runFor(QString::fromUtf8(term)));
            QVERIFY(store.record(runs.last(), site(1, QStringLiteral("A"), Verdict::Listed)));
            store.endRun();
        }
        // A check killed before its first verdict has no place in the history.
        const qint64 empty = store.runFor(QStringLiteral("Café Notes"));
        store.endRun();
        const auto ids = [](const RunHistory &history) {
            QList<qint64> list;
            for (const RunRecord &run : history.runs)
                list.append(run.runId);
            return list;
        };
        // The history of the empty run holds the term's judged runs, oldest first. It leaves out
        // the WritePad run and the empty run itself.
        const RunHistory all = store.history(*store.run(empty));
        QCOMPARE(ids(all), QList<qint64>({runs[0], runs[2], runs[3]}));
        QCOMPARE(all.olderLeftOut, 0);
        // History entries carry their verdicts, not only their ids.
        QCOMPARE(all.runs[1].results.size(), 1);
        // An older run's history ends with it.
        QCOMPARE(ids(store.history(*store.run(runs[2]))), QList<qint64>({runs[0], runs[2]}));

        // Adds historyLength more judged runs, so the term now has 3 + historyLength of them. The
        // history keeps the newest historyLength and counts the 3 oldest as left out.
        for (int more = 0; more < historyLength; ++more) {
            QVERIFY(store.record(store.runFor(QStringLiteral("Café Notes")), site(1, QStringLiteral("A"), Verdict::Listed)));
            store.endRun();
        }
        const RunHistory capped = store.history(*store.lastRun());
        QCOMPARE(capped.runs.size(), historyLength);
        QCOMPARE(capped.olderLeftOut, 3);
        QCOMPARE(capped.runs.last().runId, store.lastRun()->runId);
        // Within the capped history, runs still go from oldest to newest.
        QVERIFY(capped.runs.first().runId < capped.runs.last().runId);
    }

    void anOlderFileGainsTheNewColumns()
    {
        {
            // Builds a file in the older layout: no finished, cancelled, reason or evidence
            // columns, and a single run with id 4.
            catalogue::Connection old(resultsPath(), QString(), catalogue::Connection::Open::CreateIfMissing);
            old.execute(QStringLiteral(
                "CREATE TABLE runs(RunID INTEGER PRIMARY KEY, Term TEXT, Started TEXT);"
                "CREATE TABLE results(RunID INTEGER, SearchID INTEGER, SiteName TEXT, Verdict TEXT, Matches INTEGER, "
                "HttpStatus INTEGER, Address TEXT, Title TEXT, Checked TEXT);"
                "INSERT INTO runs VALUES(4, 'Café Notes', '2025-02-01 09:00:00');"
                "INSERT INTO results VALUES(4, 9, 'Site', 'listed', 1, 200, 'http://a/', 'A', '2025-02-01 09:00:05');"));
        }
        // Opening the file adds the missing columns and keeps the old rows.
        ResultsStore store;
        const std::optional<RunRecord> old = store.run(4);
        QVERIFY(old);
        QCOMPARE(old->results.size(), 1);
        QCOMPARE(old->results[0].page.verdict, Verdict::Listed);
        // The old run has no finished column, so it reads as finished at its latest verdict's
        // Checked time, 09:00:05, and as not cancelled.
        QCOMPARE(old->finished, QDateTime(QDate(2025, 2, 1), QTime(9, 0, 5)));
        QVERIFY(!old->cancelled);
        QVERIFY(old->results[0].page.reason.isEmpty());
        const qint64 next = store.runFor(QStringLiteral("Café Notes"));
        // New ids continue above the rows already in the file.
        QVERIFY(next > 4);
        QVERIFY(store.record(next, site(9, QStringLiteral("Site"), Verdict::Blocked, 0, 429, QStringLiteral("http://a/"),
                                        {}, QStringLiteral("HTTP 429"), QStringLiteral("429"))));
        QCOMPARE(store.run(next)->results[0].page.reason, QStringLiteral("HTTP 429"));
        // The old run counts as the earlier run of the same term.
        QCOMPARE(store.previousRun(*store.run(next))->runId, 4);
        // Bringing the layout up to date does not count as damage, so no copy is set aside.
        QVERIFY(asideFiles(m_env->programFolder()).isEmpty());
    }

    void aDamagedFileIsSetAsideAndMadeAnew_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Bytes that are not a SQLite file at all.
        QTest::newRow("not a database") << QByteArray(4096, 'x');

        // A real SQLite file whose tables are not the ones this program keeps.
        const QString scratch = QDir::temp().filePath(QStringLiteral("bw-foreign-results.db"));
        // Clears any scratch file left from an earlier test run, so CreateIfMissing starts from
        // nothing.
        QFile::remove(scratch);
        {
            // The inner scope closes the connection before the file is read back as bytes.
            catalogue::Connection foreign(scratch, QString(), catalogue::Connection::Open::CreateIfMissing);
            foreign.execute(QStringLiteral("CREATE TABLE runs(Id INTEGER, Name TEXT)"));
        }
        QTest::newRow("other tables") << fileBytes(scratch);
        QFile::remove(scratch);
    }

    void aDamagedFileIsSetAsideAndMadeAnew()
    {
        QFETCH(QByteArray, content);
        // The damaged content is in place before the store first opens the file.
        writeFile(resultsPath(), content);

        ResultsStore store;
        const qint64 run = store.runFor(QStringLiteral("Café Notes"));
        QVERIFY(run > 0);
        QVERIFY(store.record(run, site(5, QStringLiteral("Site"), Verdict::Blocked, 0, 403)));
        const std::optional<RunRecord> read = store.run(run);
        QVERIFY(read);
        QCOMPARE(read->results.size(), 1);

        const QStringList aside = asideFiles(m_env->programFolder());
        // The copy is named from the pinned clock: date and time of morning after "damaged-".
        QCOMPARE(aside, QStringList {QStringLiteral("results.db.damaged-20250301-100000")});
        // The set-aside copy keeps the damaged bytes unchanged.
        QCOMPARE(fileBytes(m_env->path(aside[0])), content);
        const QStringList log = m_env->errorLogLines();
        // The error log gets exactly one line, and it names the copy.
        QCOMPARE(log.size(), 1);
        QVERIFY2(log[0].contains(aside[0]), qPrintable(log[0]));
    }

    void damageDuringARunKeepsTheRunGoing()
    {
        ResultsStore store;
        const qint64 run = store.runFor(QStringLiteral("Café Notes"));
        QVERIFY(store.record(run, site(1, QStringLiteral("A"), Verdict::Listed)));
        // Overwrites the open file with bytes that are not a database while the run is current.
        writeFile(resultsPath(), QByteArray(8192, '\x5a'));
        // The same term, in lowercase, still gets the same run id, so the store keeps the run
        // going in a new file.
        QCOMPARE(store.runFor(QStringLiteral("café notes")), run);
        QVERIFY(store.record(run, site(2, QStringLiteral("B"), Verdict::NotListed)));

        const std::optional<RunRecord> read = store.run(run);
        QVERIFY(read);
        QCOMPARE(read->term, QStringLiteral("Café Notes"));
        // Site A was in the damaged file and is gone. Only B, recorded after the damage, remains,
        // together with the original term.
        QCOMPARE(read->results.size(), 1);
        QCOMPARE(read->results[0].siteName, QStringLiteral("B"));
        QCOMPARE(asideFiles(m_env->programFolder()).size(), 1);
        QCOMPARE(m_env->errorLogLines().size(), 1);
    }

    void aFileThatCannotBeWrittenLosesVerdictsQuietly()
    {
        // The folder does not exist, so the file can be neither opened nor created.
        ResultsStore store(m_env->path(QStringLiteral("no such folder/results.db")));
        // 0 stands for no run.
        QCOMPARE(store.runFor(QStringLiteral("Café Notes")), 0);
        for (int id = 1; id <= 3; ++id)
            QVERIFY(!store.record(0, site(id, QStringLiteral("A"), Verdict::Listed)));
        QVERIFY(!store.lastRun());
        QCOMPARE(m_env->errorLogLines().size(), 1);
    }

    // The reason a verdict was not stored is still there when the command tells it
    // at its end, after reads and writes that went well.
    void theReasonAWriteFailedIsKeptUntilAnotherFails()
    {
        {
            // The store creates the file with its tables and is closed before the trigger is
            // added.
            ResultsStore made;
            QVERIFY(made.runFor(QStringLiteral("Earlier")) != 0);
        }
        // A file that reads as ever and turns every verdict away.
        catalogue::Connection(resultsPath(), QString())
            .execute(QStringLiteral("CREATE TRIGGER noRoom BEFORE INSERT ON results "
                                    "BEGIN SELECT RAISE(ABORT, 'no room for verdicts'); END;"));
        ResultsStore store;
        const qint64 run = store.runFor(QStringLiteral("Café Notes"));
        QVERIFY(run != 0);
        // The insert fails, and lastError carries the message raised by the trigger.
        QVERIFY(!store.record(run, site(1, QStringLiteral("A"), Verdict::Listed)));
        QVERIFY2(store.lastError().contains(QStringLiteral("no room for verdicts")), qPrintable(store.lastError()));

        // The run row itself was written, so lastRun finds it. It has no verdicts, so it has no
        // previous run and an empty history.
        const std::optional<RunRecord> last = store.lastRun();
        QVERIFY(last && last->runId == run);
        QVERIFY(!store.previousRun(*last));
        QCOMPARE(store.history(*last).runs.size(), 0);
        // A later write that succeeds does not clear the earlier failure's reason.
        QVERIFY(store.finishRun(run, false));
        QVERIFY2(store.lastError().contains(QStringLiteral("no room for verdicts")), qPrintable(store.lastError()));
    }

    // Runs brought in are written with every verdict or not at all, and found again
    // by their title, sites and times.
    void importedRunsAreFoundAgainBySitesAndTimes()
    {
        // The two verdicts are out of id order, and B is checked 30 seconds after D.
        QList<SiteResult> verdicts {site(4, QStringLiteral("D"), Verdict::Listed), site(2, QStringLiteral("B"), Verdict::Blocked)};
        verdicts[1].page.checked = morning.addSecs(30);
        const auto outlineOf = [](const QString &term, const QList<SiteResult> &results) {
            // Starts and ends the outline at the first verdict's time, then widens it to the
            // earliest and latest checked times. The footprint collects each search id with its
            // time.
            RunOutline outline {term, results.constFirst().page.checked, results.constFirst().page.checked, {}};
            for (const SiteResult &result : results) {
                outline.started = std::min(outline.started, result.page.checked);
                outline.finished = std::max(outline.finished, result.page.checked);
                outline.footprint.add(result.searchId, result.page.checked);
            }
            return outline;
        };
        const RunOutline outline = outlineOf(QStringLiteral("Café Notes"), verdicts);
        // Feeds every verdict to the sink and returns true to mark the fill as complete.
        const auto handOver = [&](const VerdictSink &sink) {
            for (const SiteResult &result : verdicts)
                sink(0, result);
            return true;
        };
        ResultsStore store;
        // Nothing matches before the import.
        QVERIFY(!store.sameRun(outline));
        const std::optional<QList<qint64>> runIds = store.importRuns({outline}, handOver);
        QVERIFY(runIds && runIds->size() == 1);
        const std::optional<RunRecord> stored = store.run(runIds->constFirst());
        QVERIFY(stored);
        QCOMPARE(stored->started, morning);
        // The stored start and end come from the outline: morning and morning plus 30 seconds.
        QCOMPARE(stored->finished, morning.addSecs(30));
        // Results read back in search id order, B (2) before D (4).
        QCOMPARE(stored->results, (QList<SiteResult> {verdicts[1], verdicts[0]}));

        QCOMPARE(store.sameRun(outline), runIds->constFirst());
        // The title matches with spaces, case and accents set aside.
        QCOMPARE(store.sameRun(outlineOf(QStringLiteral(" CAFE  notes"), verdicts)), runIds->constFirst());
        QList<SiteResult> later = verdicts;
        // Moving one checked time by one second changes the footprint, so no stored run matches.
        later[0].page.checked = morning.addSecs(1);
        QVERIFY(!store.sameRun(outlineOf(QStringLiteral("Café Notes"), later)));
        // An outline with only the first site does not match either.
        QVERIFY(!store.sameRun(outlineOf(QStringLiteral("Café Notes"), verdicts.first(1))));
        QVERIFY(!store.sameRun(outlineOf(QStringLiteral("Other"), verdicts)));

        // A fill that gives up midway leaves nothing behind.
        QVERIFY(!store.importRuns({outline}, [&](const VerdictSink &sink) {
            // One verdict is handed over before the fill gives up.
            sink(0, verdicts[0]);
            return false;
        }));
        // The failed import added no run, so the first import's run is still the newest and no id
        // follows it.
        QCOMPARE(store.lastRun()->runId, runIds->constFirst());
        QCOMPARE(store.run(runIds->constFirst() + 1), std::nullopt);
    }

    void csv_data()
    {
        // Each row pairs one verdict with the CSV line it must produce.
        QTest::addColumn<SiteResult>("result");
        QTest::addColumn<QByteArray>("line");
        // Status 200 is written as a number, and the empty reason and evidence leave two empty
        // fields at the end.
        QTest::newRow("plain") << site(4, QStringLiteral("PyPI"), Verdict::Listed, 2, 200,
                                       QStringLiteral("https://pypi.org/search/?q=x"), QStringLiteral("Search results"))
                               << QByteArray("4,PyPI,listed,2,200,https://pypi.org/search/?q=x,Search results,"
                                             "2025-03-01 10:00:00,,");
        // Fields holding a comma, a quote or a line break are put in quotes, with inner quotes
        // doubled. The accent is written as UTF-8 bytes.
        QTest::newRow("comma, quote, line break and accents")
            << site(5, QStringLiteral("Shop, \"Best\""), Verdict::NotListed, 0, 200, QStringLiteral("https://s/?a=1,2"),
                    QStringLiteral("Café\r\nNotes"))
            << QByteArray("5,\"Shop, \"\"Best\"\"\",not listed,0,200,\"https://s/?a=1,2\",\"Caf\xc3\xa9\r\nNotes\","
                          "2025-03-01 10:00:00,,");
        // Status 0 becomes an empty field.
        QTest::newRow("no status") << site(6, QStringLiteral("Down"), Verdict::Error, 0, 0, QStringLiteral("http://d/"))
                                   << QByteArray("6,Down,error,0,,http://d/,,2025-03-01 10:00:00,,");
        // Text beginning with = or @ gets an apostrophe in front. If it also holds quotes, it is
        // then quoted as a whole.
        QTest::newRow("formula-like texts stay text")
            << site(7, QStringLiteral("=HYPERLINK(\"http://x\")"), Verdict::Blocked, 0, 403, QStringLiteral("http://b/"),
                    QStringLiteral("@SUM(A1:A9)"))
            << QByteArray("7,\"'=HYPERLINK(\"\"http://x\"\")\",blocked,0,403,http://b/,'@SUM(A1:A9),"
                          "2025-03-01 10:00:00,,");
        // The evidence gets the apostrophe because it begins with =, and quotes because of its
        // comma. The dash is written as UTF-8.
        QTest::newRow("reason and evidence at the end")
            << site(8, QStringLiteral("Shop"), Verdict::Listed, 1, 200, QStringLiteral("http://s/"), QStringLiteral("S"),
                    QStringLiteral("result link"), QStringLiteral("=Cafe Notes, 2 \u2014 http://s/app"))
            << QByteArray("8,Shop,listed,1,200,http://s/,S,2025-03-01 10:00:00,result link,"
                          "\"'=Cafe Notes, 2 \xe2\x80\x94 http://s/app\"");
    }

    void csv()
    {
        QFETCH(SiteResult, result);
        QFETCH(QByteArray, line);
        // One header line, then one line per verdict, each ending in CR LF.
        QCOMPARE(resultsCsv(runOf({result})),
                 "SearchID,Site,Verdict,Matches,HttpStatus,Address,Title,Checked,Reason,Evidence\r\n" + line + "\r\n");
    }

    // A JSON line per verdict, its keys the CSV's columns, each text as it is: no
    // apostrophe before a formula, line breaks and controls escaped inside the line.
    void jsonLines()
    {
        RunRecord run = runOf({site(7, QStringLiteral("=HYPERLINK(\"http://x\")"), Verdict::Blocked, 0, 0,
                                    QStringLiteral("http://b/?a=1,2"), QStringLiteral("Caf\u00e9\r\nNotes\x1b[2J"),
                                    QStringLiteral("result link"), QStringLiteral("@SUM(A1:A9)")),
                               site(8, QStringLiteral("Shop"), Verdict::Listed, 2)});
        // Each verdict ends with a newline, so two verdicts split into three pieces, the last one
        // empty.
        const QList<QByteArray> lines = tableBytes(resultsTable({run}, true), TableFormat::JsonLines).split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(2).isEmpty());
        const QJsonObject first = QJsonDocument::fromJson(lines.at(0)).object();
        // Status 0 is null and Matches is a number. Both the formula-like texts and the control
        // character come through with no apostrophe.
        QCOMPARE(first, (QJsonObject {{u"SearchID"_qs, 7},
                                      {u"Site"_qs, u"=HYPERLINK(\"http://x\")"_qs},
                                      {u"Verdict"_qs, u"blocked"_qs},
                                      {u"Matches"_qs, 0},
                                      {u"HttpStatus"_qs, QJsonValue::Null},
                                      {u"Address"_qs, u"http://b/?a=1,2"_qs},
                                      {u"Title"_qs, u"Caf\u00e9\r\nNotes\x1b[2J"_qs},
                                      {u"Checked"_qs, u"2025-03-01 10:00:00"_qs},
                                      {u"Reason"_qs, u"result link"_qs},
                                      {u"Evidence"_qs, u"@SUM(A1:A9)"_qs},
                                      {u"Term"_qs, u"Caf\u00e9 Notes"_qs}}));
        // The raw line escapes CR, LF and ESC, so each verdict stays on a single line.
        QVERIFY(lines.at(0).contains("\\r\\nNotes\\u001b[2J"));
        // A real status comes through as a number.
        QCOMPARE(QJsonDocument::fromJson(lines.at(1)).object().value(u"HttpStatus"_qs), QJsonValue(200));
        // No verdicts, no lines; the CSV keeps its header.
        QCOMPARE(tableBytes(resultsTable({runOf({})}, false), TableFormat::JsonLines), QByteArray());
    }

    void changesSinceThePreviousRun()
    {
        const RunRecord before = runOf({site(1, QStringLiteral("A"), Verdict::NotListed),
                                        site(2, QStringLiteral("B"), Verdict::Listed),
                                        site(3, QStringLiteral("C"), Verdict::Listed),
                                        site(4, QStringLiteral("D"), Verdict::NotListed),
                                        site(5, QStringLiteral("E"), Verdict::Blocked)});
        const RunRecord now = runOf({site(1, QStringLiteral("A"), Verdict::Listed),
                                     site(2, QStringLiteral("B"), Verdict::NotListed),
                                     site(3, QStringLiteral("C"), Verdict::Blocked),
                                     site(4, QStringLiteral("D"), Verdict::Blocked),
                                     site(5, QStringLiteral("E"), Verdict::Blocked),
                                     site(6, QStringLiteral("F"), Verdict::Listed)});
        // A goes from not listed to listed and B from listed to not listed. C and D both become
        // blocked, while E was blocked already. F has no earlier verdict and does not appear as
        // newly listed.
        const RunChanges changes = compareRuns(now, before);
        const auto ids = [](const QList<SiteResult> &sites) {
            QList<qint64> list;
            for (const SiteResult &s : sites)
                list.append(s.searchId);
            return list;
        };
        QCOMPARE(ids(changes.newlyListed), QList<qint64>({1}));
        QCOMPARE(ids(changes.noLongerListed), QList<qint64>({2}));
        QCOMPARE(ids(changes.newlyBlocked), QList<qint64>({3, 4}));
    }

    void reportEscapesWhatComesFromOutside()
    {
        // Every outside text is filled with markup, script, ampersands, and the %1 and %2
        // placeholders.
        RunRecord run = runOf({site(1, QStringLiteral("<b>Evil</b> %2 & Co"), Verdict::Listed, 3, 200,
                                    QStringLiteral("https://e.example/s?q=1&x=\"><script>"),
                                    QStringLiteral("<img src=x onerror=alert(1)>"), QStringLiteral("result link"),
                                    QStringLiteral("<script>x()</script> \u2014 https://e.example/a")),
                               site(2, QStringLiteral("Odd"), Verdict::NotListed, 0, 200,
                                    QStringLiteral("javascript:alert(1)"), QStringLiteral("Odd page"))});
        run.term = QStringLiteral("<i>Café</i> %1");
        const QString html = resultsReportHtml(run, {});
        QVERIFY(!html.contains(QStringLiteral("<script")));
        QVERIFY(!html.contains(QStringLiteral("<img")));
        QVERIFY(!html.contains(QStringLiteral("<b>Evil")));
        QVERIFY(!html.contains(QStringLiteral("<i>Café")));
        // The text is escaped, and %2 is left as it is rather than filled in.
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;Evil&lt;/b&gt; %2 &amp; Co")));
        QVERIFY(html.contains(QStringLiteral("Results for \u201c&lt;i&gt;Café&lt;/i&gt; %1\u201d")));
        // The address is escaped inside href, and the page title is the escaped link text.
        QVERIFY(html.contains(QStringLiteral(
            "<a href=\"https://e.example/s?q=1&amp;x=&quot;&gt;&lt;script&gt;\">&lt;img src=x onerror=alert(1)&gt;</a>")));
        QVERIFY(html.contains(QStringLiteral("<td>listed</td><td>3</td><td>result link</td>"
                                             "<td>&lt;script&gt;x()&lt;/script&gt; \u2014 https://e.example/a</td>")));
        // A javascript: address is never made into a link, and its title is shown as a plain cell.
        QVERIFY(!html.contains(QStringLiteral("href=\"javascript")));
        QVERIFY(html.contains(QStringLiteral("<td>Odd page</td>")));
        // The report carries a Content-Security-Policy.
        QVERIFY(html.contains(QStringLiteral("Content-Security-Policy")));
        // With nothing passed to compare against, the report says there is no earlier run.
        QVERIFY(html.contains(QStringLiteral("There is no earlier run of this term.")));
    }

    void reportTellsARunCutShort_data()
    {
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("said");
        QTest::newRow("finished") << true << false << QString();
        QTest::newRow("cancelled") << true << true << QStringLiteral("This run was cut short");
        // A run with no finished time and no cancel flag reads as not finished.
        QTest::newRow("never finished") << false << false << QStringLiteral("This run is not finished");
    }

    void reportTellsARunCutShort()
    {
        QFETCH(bool, finished);
        QFETCH(bool, cancelled);
        QFETCH(QString, said);
        RunRecord run = runOf({site(1, QStringLiteral("Alpha"), Verdict::Listed)});
        // An invalid time means the run never finished.
        run.finished = finished ? morning.addSecs(5) : QDateTime();
        run.cancelled = cancelled;
        const QString html = resultsReportHtml(run, {});
        // The "cut" notice shows exactly when a warning text is expected.
        QCOMPARE(html.contains(QStringLiteral("class=\"cut\"")), !said.isEmpty());
        if (!said.isEmpty())
            QVERIFY(html.contains(said));
    }

    void reportTellsTheChanges()
    {
        RunRecord before = runOf({site(1, QStringLiteral("Alpha"), Verdict::NotListed),
                                  site(2, QStringLiteral("Beta"), Verdict::Listed)});
        // The earlier run started a week before, which is why the heading below shows 2025-02-22.
        before.started = morning.addDays(-7);
        RunRecord now = runOf({site(1, QStringLiteral("Alpha"), Verdict::Listed),
                               site(2, QStringLiteral("Beta"), Verdict::Listed)});
        now.runId = 2;
        // With before and now passed in that order, the report lists what changed between them:
        // Alpha was not listed and now is, and Beta is unchanged.
        const QString html = resultsReportHtml(now, {{before, now}});
        QVERIFY(html.contains(QStringLiteral("Changes since the run of 2025-02-22 10:00:00")));
        QVERIFY(html.contains(QStringLiteral("<li>Newly listed: Alpha</li>")));
        QVERIFY(!html.contains(QStringLiteral("No longer listed")));
        RunRecord same = now;
        same.runId = 1;
        // An earlier run with the same verdicts yields "No changes."
        QVERIFY(resultsReportHtml(now, {{same, now}}).contains(QStringLiteral("<p>No changes.</p>")));
    }
};

// The tests run without a GUI application.
QTEST_GUILESS_MAIN(TestResultsStore)
#include "tst_resultsstore.moc"
