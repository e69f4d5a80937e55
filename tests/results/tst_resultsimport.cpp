/*
 * Tests that results CSVs written by resultsCsv read back through ResultsCsvReader in two passes.
 * The first pass checks a file line by line and refuses it with a line number and a reason. The
 * second pass, replayed through the test helpers, hands over the merged runs. The helpers build
 * results at set offsets from one morning, runs dated from their first to their last result, and
 * raw rows that fit the eleven-column header. Some tests reuse one reader to show that files it
 * accepted stay and a refused file leaves nothing. Size and line caps, streams kept aside and
 * files changed between the passes are covered too.
 */
#include "results/ResultsExport.h"
#include "results/ResultsImport.h"
#include "support/CsvReading.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace bw;
using namespace bw::results;
using namespace bw::verdicts;
using bw::test::readBytes;
using bw::test::Stream;

namespace {

// Every checked time is an offset from this moment, so expected start and finish times can be
// given in seconds later.
const QDateTime morning(QDate(2025, 3, 1), QTime(10, 0, 0));
// Every well-formed line ends in CR LF, the header included. Tests append rows to it or cut it
// short.
const QByteArray header = "SearchID,Site,Verdict,Matches,HttpStatus,Address,Title,Checked,Reason,Evidence,Term\r\n";

// Returns a listed result with one match and status 200. For example, site(4, "Four", {}, 30) is
// checked at 10:00:30.
SiteResult site(qint64 id, const QString &name, const QString &title = {}, int secondsLater = 0)
{
    return {id, name,
            {Verdict::Listed, 1, 200, QStringLiteral("https://site.example/s?q=x"), title,
             QStringLiteral("result link"), morning.addSecs(secondsLater), QStringLiteral("Cafe Notes")}};
}

// Started and finished come from the first and last result in list order, not from the earliest
// and latest times. The list must not be empty, since constFirst needs an element.
RunRecord runOf(const QString &term, const QList<SiteResult> &results)
{
    RunRecord run;
    run.term = term;
    run.results = results;
    run.started = results.constFirst().page.checked;
    run.finished = results.constLast().page.checked;
    return run;
}

// The id is both the SearchID and part of the site name, and Evidence is left empty. chopped(2) on
// a row drops its CR LF, and chopped(1) drops only its LF.
QByteArray row(const QByteArray &id, const QByteArray &term = "Cafe Notes")
{
    return id + ",Site " + id + ",listed,1,200,https://s/,Title,2025-03-01 10:00:00,result link,," + term + "\r\n";
}

// The runs the second pass hands over; an empty list when it refuses a file.
QList<RunRecord> runsRead(const ResultsCsvReader &reader, const QList<QByteArray> &files)
{
    // value_or turns a refusal into an empty list, so a test expecting runs fails if the second
    // pass refuses.
    return test::replayedRuns(reader, files).value_or(QList<RunRecord> {});
}

} // namespace

class TestResultsImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What the check writes comes back as it was, whatever a page put in its texts.
    void whatIsWrittenIsReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("Search results");
        QTest::newRow("comma and quotes") << QStringLiteral("Shop, \"Best\" \"\"");
        // CR LF, LF alone and CR alone are all refused outside quotes, but must survive inside a
        // quoted field.
        QTest::newRow("line breaks") << QStringLiteral("Caf\u00e9\r\nNotes\nand\rmore\r\n");
        // Texts that open with =, +, -, @, a tab or a CR, or that already open with an apostrophe,
        // must come back unchanged, whatever form they take in the file.
        QTest::newRow("formula starts") << QStringLiteral("=HYPERLINK(\"http://x\")");
        QTest::newRow("plus") << QStringLiteral("+1");
        QTest::newRow("minus") << QStringLiteral("-1");
        QTest::newRow("at") << QStringLiteral("@SUM(A1)");
        QTest::newRow("tab") << QStringLiteral("\tindented");
        QTest::newRow("carriage return first") << QStringLiteral("\rfirst");
        QTest::newRow("an apostrophe of its own") << QStringLiteral("'=not a formula");
        QTest::newRow("a lone apostrophe") << QStringLiteral("'");
        // Includes a character outside the BMP and a byte order mark in mid-text.
        QTest::newRow("non-ASCII") << QStringLiteral("\u65e5\u672c\u8a9e \U0001F600 \u2014 \ufeffmark");
        QTest::newRow("byte order mark first") << QStringLiteral("\ufeffTitle");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks kept") << QStringLiteral("  two  ");
    }
    void whatIsWrittenIsReadBack()
    {
        QFETCH(QString, text);
        // One text fills the site name, title, address, reason and evidence, so every text column
        // is tried with it.
        SiteResult odd = site(7, text, text, 5);
        odd.page.address = text;
        odd.page.reason = text;
        odd.page.evidence = text;
        // The status and verdict differ from site()'s defaults, so these fields are compared after
        // a round trip as well.
        odd.page.httpStatus = 0;
        odd.page.verdict = Verdict::Blocked;
        // A term as the user typed it is free text too, save blank.
        const QString term = text.trimmed().isEmpty() ? QStringLiteral("x") : text;
        // SearchID 7 appears under two terms, which is accepted, since a site is refused only when
        // it repeats within one term.
        const QList<RunRecord> runs {runOf(term, {site(3, QStringLiteral("Three")), odd}),
                                     runOf(QStringLiteral("Other title"), {site(7, QStringLiteral("Seven"))})};
        ResultsCsvReader reader;
        const QByteArray file = resultsCsv(runs, true);
        // The first pass must accept the file. The second pass must give back exactly the runs
        // that were written.
        const std::optional<CsvRefusal> refusal = readBytes(reader, file);
        QVERIFY2(!refusal, qPrintable(refusal ? refusal->reason : QString()));
        QCOMPARE(runsRead(reader, {file}), runs);
    }

    void aFaultIsToldWithItsLine_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qsizetype>("line");
        QTest::addColumn<QString>("reason");
        const QByteArray one = row("1");
        QTest::newRow("empty file") << QByteArray() << qsizetype(1) << u"the file is empty"_qs;
        QTest::newRow("foreign header") << QByteArray("Name,Price\r\nTea,3\r\n") << qsizetype(1)
                                        << u"not a CSV of brambleworx --check"_qs;
        QTest::newRow("no Term column")
            << QByteArray("SearchID,Site,Verdict,Matches,HttpStatus,Address,Title,Checked,Reason,Evidence\r\n")
            << qsizetype(1) << u"no Term column; the files to merge must come from checks run with --shard"_qs;
        QTest::newRow("header cut short") << QByteArray(header).chopped(2) << qsizetype(1) << u"cut short"_qs;
        QTest::newRow("last line without CR LF") << header + one + row("2").chopped(2) << qsizetype(3)
                                                 << u"cut short: its last line lacks its CR LF"_qs;
        QTest::newRow("last line without LF") << header + row("2").chopped(1) << qsizetype(2) << u"cut short"_qs;
        QTest::newRow("open quote at the end") << header + "1,\"Site\r\none" << qsizetype(3)
                                               << u"cut short inside a quoted field"_qs;
        QTest::newRow("ends after a comma") << header + "1," << qsizetype(2) << u"cut short"_qs;
        QTest::newRow("line feed alone") << header + one + QByteArray(one).replace("\r\n", "\n") << qsizetype(3)
                                         << u"line feed alone"_qs;
        QTest::newRow("carriage return alone") << header + "1,a\rb" + one << qsizetype(2) << u"carriage return"_qs;
        QTest::newRow("stray quote") << header + one + "2,Si\"te,listed" << qsizetype(3) << u"stray quote"_qs;
        QTest::newRow("text after a closing quote")
            << header + "1,\"multi\r\nline\"x,listed\r\n" << qsizetype(3) << u"stray quote"_qs;
        QTest::newRow("too few fields") << header + one + "2,Site,listed\r\n" << qsizetype(3)
                                        << u"3 fields where the header has 11"_qs;
        QTest::newRow("too many fields") << header + QByteArray(one).replace("\r\n", ",x\r\n") << qsizetype(2)
                                         << u"12 fields"_qs;
        QTest::newRow("row after a multi-line title")
            << header + "1,Site,listed,1,200,a,\"two\r\nlines\",2025-03-01 10:00:00,,,t\r\nx\r\n" << qsizetype(4)
            << u"1 fields"_qs;
        // Refused SearchIDs: zero, a sign, a leading zero, a fraction, empty, not a number, and a
        // value above the qint64 range.
        for (const char *id : {"0", "-3", "+3", "03", "1.5", "", "x", "99999999999999999999"}) {
            QTest::newRow(qPrintable(u"SearchID '%1'"_qs.arg(QLatin1String(id))))
                << header + one + row(id) << qsizetype(3) << u"the SearchID '%1'"_qs.arg(QLatin1String(id));
        }
        // Verdicts must match exactly. A capital letter or a leading apostrophe is refused.
        for (const char *verdict : {"pending", "Listed", "maybe", "'listed"}) {
            QTest::newRow(qPrintable(u"verdict '%1'"_qs.arg(QLatin1String(verdict))))
                << header + QByteArray(one).replace("listed", verdict) << qsizetype(2)
                << u"the verdict '%1'"_qs.arg(QLatin1String(verdict));
        }
        QTest::newRow("matches not a number") << header + QByteArray(one).replace(",1,200,", ",one,200,")
                                              << qsizetype(2) << u"the Matches 'one'"_qs;
        QTest::newRow("negative matches") << header + QByteArray(one).replace(",1,200,", ",-1,200,") << qsizetype(2)
                                          << u"the Matches '-1'"_qs;
        QTest::newRow("status not a number") << header + QByteArray(one).replace(",200,", ",OK,") << qsizetype(2)
                                             << u"the HttpStatus 'OK'"_qs;
        // Only yyyy-MM-dd HH:mm:ss is taken. A missing time, another order, a T separator, 30
        // February and a trailing blank are all refused.
        for (const char *date : {"2025-03-01", "01/03/2025 10:00:00", "2025-03-01T10:00:00", "2025-02-30 10:00:00",
                                 "2025-03-01 10:00:00 "}) {
            QTest::newRow(qPrintable(u"date '%1'"_qs.arg(QLatin1String(date))))
                << header + QByteArray(one).replace("2025-03-01 10:00:00", date) << qsizetype(2)
                << u"the date '%1'"_qs.arg(QLatin1String(date));
        }
        QTest::newRow("blank term") << header + row("1", " ") << qsizetype(2) << u"the Term is blank"_qs;
        // A lone Latin-1 byte, an overlong encoding and an encoded surrogate are all invalid
        // UTF-8.
        QTest::newRow("invalid UTF-8") << header + one + row("2", "Caf\xe9") << qsizetype(3) << u"not valid UTF-8"_qs;
        QTest::newRow("overlong UTF-8") << header + row("2", "\xc0\xaf") << qsizetype(2) << u"not valid UTF-8"_qs;
        QTest::newRow("UTF-16 surrogate in UTF-8") << header + row("2", "\xed\xa0\x80") << qsizetype(2)
                                                   << u"not valid UTF-8"_qs;
        // "CAFÉ  notes" is taken as the same term as "Cafe Notes" despite case, accent and
        // spacing, and the refusal names the line where SearchID 1 first appeared.
        QTest::newRow("the same site twice for one term")
            << header + one + row("2") + row("1", "CAF\xc3\x89  notes") << qsizetype(4)
            << u"the SearchID 1 for the term 'Cafe Notes' is on line 2 already"_qs;
    }
    void aFaultIsToldWithItsLine()
    {
        QFETCH(QByteArray, file);
        QFETCH(qsizetype, line);
        QFETCH(QString, reason);
        ResultsCsvReader reader;
        // The earlier file leaves one run with one site, so a refused file that kept anything
        // would show as a second run or site.
        QVERIFY(!readBytes(reader, header + row("5"), u"earlier.csv"_qs));
        const std::optional<CsvRefusal> refusal = readBytes(reader, file, u"this.csv"_qs);
        QVERIFY(refusal);
        // The data holds only part of the reason, for example "12 fields", so containment is
        // checked rather than equality.
        QVERIFY2(refusal->reason.contains(reason), qPrintable(refusal->reason));
        QCOMPARE(refusal->line, line);
        // A refused file leaves nothing behind.
        QCOMPARE(reader.runs().size(), 1);
        QCOMPARE(reader.runs().constFirst().footprint.sites(), 1);
    }

    // The shards of one check, or of several titles, merge into one run per
    // title, dated from its first verdict to its last.
    void shardsMergeIntoOneRunPerTerm()
    {
        const RunRecord notesFirst = runOf(u"Caf\u00e9 Notes"_qs, {site(4, u"Four"_qs, {}, 30)});
        const RunRecord other = runOf(u"Other"_qs, {site(4, u"Four"_qs, {}, 40), site(9, u"Nine"_qs, {}, 50)});
        // This run's results are in reverse time order: One at 90 seconds, Two at 10. The term
        // differs from the first run's only in case, accent and spacing.
        const RunRecord notesLater = runOf(u" cafe  NOTES"_qs, {site(1, u"One"_qs, {}, 90), site(2, u"Two"_qs, {}, 10)});
        ResultsCsvReader reader;
        // The third file is a bare header: it is accepted and adds nothing.
        const QList<QByteArray> files {resultsCsv({notesFirst, other}, true), resultsCsv({notesLater}, true), header};
        for (qsizetype at = 0; at < files.size(); ++at)
            QVERIFY(!readBytes(reader, files.at(at), u"shard-%1.csv"_qs.arg(at + 1)));

        // The merged run keeps the first spelling of the term and sorts its sites by SearchID, 1,
        // 2, 4. It is dated from the earliest check, 10 seconds, to the latest, 90.
        RunRecord notes = runOf(u"Caf\u00e9 Notes"_qs, {notesLater.results.at(1), notesLater.results.at(0)});
        notes.results.append(notesFirst.results);
        std::sort(notes.results.begin(), notes.results.end(),
                  [](const SiteResult &a, const SiteResult &b) { return a.searchId < b.searchId; });
        notes.started = morning.addSecs(10);
        notes.finished = morning.addSecs(90);
        QCOMPARE(runsRead(reader, files), (QList<RunRecord> {notes, other}));

        // Shards that overlap are refused where the second one names the site again.
        const std::optional<CsvRefusal> overlap = readBytes(reader, header + row("9", "other"), u"shard-4.csv"_qs);
        QVERIFY(overlap);
        QCOMPARE(overlap->line, 2);
        QCOMPARE(overlap->reason,
                 u"the SearchID 9 for the term 'Other' is on line 4 of shard-1.csv already: the shards overlap"_qs);
        QCOMPARE(reader.runs().size(), 2);
    }

    // A file over the cap is refused by its size before it is read, a stream
    // without a size where reading passes the cap, a line past its own cap where
    // it ends: nothing is kept of any.
    void whatPassesTheCapsIsRefused()
    {
        const QString cap = u"larger than 256 MiB, the most an import reads of one file"_qs;
        QTemporaryDir folder;
        QFile large(folder.filePath(u"large.csv"_qs));
        QVERIFY(large.open(QIODevice::ReadWrite));
        QVERIFY(large.write(header + row("1")) > 0);
        QVERIFY(large.resize(largestImportFile + 1)); // sparse: it takes no room
        QVERIFY(large.seek(0));
        ResultsCsvReader reader;
        // The file is refused by its size alone, so the line is 0.
        std::optional<CsvRefusal> refusal = reader.read(large, large.fileName());
        QVERIFY(refusal);
        QCOMPARE(refusal->line, 0);
        QCOMPARE(refusal->reason, cap);

        // /dev/zero has no size and no end, so reading stops when the bytes read pass the cap, and
        // nothing is written to kept.
        QFile zeros(u"/dev/zero"_qs);
        QVERIFY(zeros.open(QIODevice::ReadOnly));
        QBuffer kept;
        QVERIFY(kept.open(QIODevice::WriteOnly));
        refusal = reader.read(zeros, zeros.fileName(), &kept);
        QVERIFY(refusal);
        QCOMPARE(refusal->line, 0);
        QCOMPARE(refusal->reason, cap);
        QCOMPARE(kept.size(), 0);

        QByteArray longLine = row("2");
        longLine.replace("Title", QByteArray(longestImportLine, 'x'));
        refusal = readBytes(reader, header + row("1") + longLine + row("3"));
        QVERIFY(refusal);
        QCOMPARE(refusal->line, 3);
        QCOMPARE(refusal->reason, u"the line is longer than 16 MiB"_qs);
        // Row 1 was accepted before the refusal, yet the reader holds no runs afterwards.
        QVERIFY(reader.runs().isEmpty());
    }

    // A stream is kept aside from its header on, for the second pass to read.
    void aStreamIsKeptAsideForTheSecondPass()
    {
        const QByteArray file = header + row("1") + "2,\"Two\r\nlines\",listed,1,200,a,b,2025-03-01 10:00:00,,,Other\r\n";
        ResultsCsvReader reader;
        Stream stream(file);
        QBuffer kept;
        QVERIFY(kept.open(QIODevice::WriteOnly));
        // The whole file starts at its header, so the copy kept aside must equal it byte for byte.
        QVERIFY(!reader.read(stream, u"pipe"_qs, &kept));
        QCOMPARE(kept.data(), file);
        // The second pass is given the copy, and the site name that spans two lines comes back
        // whole in the Other run.
        const QList<RunRecord> runs = runsRead(reader, {kept.data()});
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs.at(1).results.constFirst().siteName, u"Two\r\nlines"_qs);

        Stream foreign("Name,Price\r\nTea,3\r\n");
        QBuffer nothing;
        QVERIFY(nothing.open(QIODevice::WriteOnly));
        // A foreign header is refused before anything is copied.
        QVERIFY(reader.read(foreign, u"foreign"_qs, &nothing));
        QCOMPARE(nothing.size(), 0);
    }

    // The second pass refuses a file that is no longer what the first one read.
    void aFileChangedBetweenThePassesIsRefused_data()
    {
        QTest::addColumn<QByteArray>("now");
        // Each value of now differs from the header, row 1 and row 2 that the first pass accepted.
        QTest::newRow("a site changed") << header + row("1") + row("3");
        QTest::newRow("a line more") << header + row("1") + row("2") + row("4");
        QTest::newRow("a line less") << header + row("1");
        QTest::newRow("lines swapped") << header + row("2") + row("1");
        QTest::newRow("another term") << header + row("1") + row("2", "Other");
        QTest::newRow("cut short") << header + row("1") + row("2").chopped(2);
        QTest::newRow("another header") << "Name,Price\r\n" + row("1") + row("2");
    }
    void aFileChangedBetweenThePassesIsRefused()
    {
        QFETCH(QByteArray, now);
        ResultsCsvReader reader;
        QVERIFY(!readBytes(reader, header + row("1") + row("2")));
        // Replaying the same bytes gives runs, which shows that the empty result below comes from
        // the change.
        QVERIFY(!runsRead(reader, {header + row("1") + row("2")}).isEmpty());
        QVERIFY(runsRead(reader, {now}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestResultsImport)
#include "tst_resultsimport.moc"
