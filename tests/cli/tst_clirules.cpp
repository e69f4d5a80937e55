/*
 * Checks the pure rules behind the headless commands without running any command: reading titles
 * from a file's bytes, splitting sites among shards, the progress line and its time estimate,
 * journal lines and priorities, and quieting the engine's log. Each slot calls one free function
 * and compares its result with a table row or a pinned value. A data-driven slot pairs a _data
 * method, which adds the columns and rows, with a slot that fetches them by the same column names.
 * No slot shares state with another.
 */
#include "cli/CheckTitles.h"
#include "cli/CommandLog.h"
#include "cli/EngineFlags.h"
#include "cli/ProgressText.h"
#include "cli/Shard.h"

#include <QTest>

#include <syslog.h>

using namespace bw;
using namespace bw::cli;
using namespace std::chrono_literals;

// Registers the optional seconds type with Qt's meta-type system, so it can be a column type in
// progressLine_data and be fetched with QFETCH.
Q_DECLARE_METATYPE(std::optional<std::chrono::seconds>)

// The rules of the headless commands, without running one.
class TestCliRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titlesOfAFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("why");
        // Shows every reading rule at once: a line starting with # is dropped, lines lose
        // surrounding blanks and the \r before \n, blank lines are dropped, and a repeat keeps
        // only its first place, so Café Notes stays first; a # inside a line is kept.
        QTest::newRow("comments, blanks, line ends, repeats")
            << QByteArray("# products\n\n  Café Notes \r\nGrain Mill\n\t\n#Grain Mill\nCafé Notes\nA # in it")
            << QStringList {QStringLiteral("Café Notes"), QStringLiteral("Grain Mill"), QStringLiteral("A # in it")}
            << QString();
        // A file of only comments gives an empty list with no error, so a present value does not
        // imply any titles.
        QTest::newRow("only comments") << QByteArray("# none yet\n") << QStringList() << QString();
        // A bad line is named by its 1-based number, and the whole read then fails with no titles
        // at all, not just the titles before it.
        QTest::newRow("not UTF-8 on the third line") << QByteArray("One\nTwo\nCaf\xe9\n") << QStringList()
                                                     << QStringLiteral("line 3 is not UTF-8 text");
        QTest::newRow("a NUL byte") << QByteArray("One\0Two", 7) << QStringList()
                                    << QStringLiteral("line 1 is not UTF-8 text");
    }
    void titlesOfAFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, titles);
        QFETCH(QString, why);
        QString said;
        // titlesFromText reports a failure twice, through the empty optional and through the
        // out-parameter.
        const std::optional<QStringList> read = titlesFromText(bytes, said);
        QCOMPARE(read.value_or(QStringList()), titles);
        QCOMPARE(said, why);
        // Ties the two signals together: a value comes back exactly when nothing was said.
        QCOMPARE(read.has_value(), why.isEmpty());
    }

    // Each site falls in exactly one shard of a check spread over machines, the
    // same one on every machine, and the shards come out about even.
    void everySiteFallsInOneShard()
    {
        // Counts 1 and 7 cover the trivial split and a count that does not divide 3000; every id
        // from 1 to 3000 is offered to each 1-based shard index.
        for (const int count : {1, 2, 3, 7}) {
            QList<int> sizes(count, 0);
            for (qint64 searchId = 1; searchId <= 3000; ++searchId) {
                int holders = 0;
                for (int index = 1; index <= count; ++index) {
                    if (inShard(searchId, {index, count})) {
                        ++holders;
                        ++sizes[index - 1];
                    }
                }
                // Exactly one shard must claim each id, so no site is checked twice or skipped.
                QCOMPARE(holders, 1);
            }
            // Each shard must lie within 10% of an even split: for 7 shards, 3000 / 7 is 428 in
            // integer division, so a size must be strictly between 386 and 470.
            for (const int size : std::as_const(sizes))
                QVERIFY2(qAbs(size - 3000 / count) < 3000 / count / 10, qPrintable(QString::number(size)));
        }
        // Pinned, so that a changed mix, which would split old shards anew, is caught.
        QVERIFY(inShard(1, {3, 3}));
        QVERIFY(inShard(2, {2, 3}));
        QVERIFY(inShard(4, {7, 7}));
        // A large id checks the mix beyond the 1 to 3000 range used above.
        QVERIFY(inShard(1'000'000'001, {6, 7}));
    }

    void progressLine_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<qsizetype>("done");
        QTest::addColumn<std::optional<std::chrono::seconds>>("left");
        QTest::addColumn<QString>("line");
        // With nothing done there is no estimate, so the line ends after the count; the title sits
        // in curly quotes.
        QTest::newRow("at the start") << QString() << qsizetype(0) << std::optional<std::chrono::seconds>()
                                      << u"\u201cCaf\u00e9 Notes\u201d: 0 of 47 sites"_qs;
        // 100 s reads as about 2 min, because durationText rounds minutes up.
        QTest::newRow("under way") << QString() << qsizetype(12) << std::optional(100s)
                                   << u"\u201cCaf\u00e9 Notes\u201d: 12 of 47 sites, about 2 min left"_qs;
        // A non-empty stage goes in parentheses after the title.
        QTest::newRow("one title of several")
            << u"title 2 of 3"_qs << qsizetype(46) << std::optional(5s)
            << u"\u201cCaf\u00e9 Notes\u201d (title 2 of 3): 46 of 47 sites, about 5 s left"_qs;
    }
    void progressLine()
    {
        QFETCH(QString, stage);
        QFETCH(qsizetype, done);
        QFETCH(std::optional<std::chrono::seconds>, left);
        // The braced fields are title, stage, done, total, unit and time left; the total of 47 and
        // the unit are the same for every row.
        QTEST(progressText({u"Caf\u00e9 Notes"_qs, stage, done, 47, u"sites"_qs, left}), "line");
    }

    // The time left at the pace so far, over all that is left.
    void timeLeftAtThePaceSoFar()
    {
        // With nothing done, the pace is unknown and no estimate is given.
        QCOMPARE(timeLeft(0ms, 0, 10), std::nullopt);
        // 40 s for 4 items is 10 s each, and 6 items remain, so 60 s.
        QCOMPARE(timeLeft(40000ms, 4, 10), std::optional(60s));
        // 1001 ms for 1 item leaves 1 item at 1.001 s, which becomes 2 s.
        QCOMPARE(timeLeft(1001ms, 1, 2), std::optional(2s)); // rounded up
        // When all 10 are done, nothing is left to estimate.
        QCOMPARE(timeLeft(90000ms, 10, 10), std::nullopt);
    }

    void durationInWords_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("words");
        // Zero is shown as about 1 s, not 0 s.
        QTest::newRow("nothing left to wait") << qint64(0) << u"about 1 s"_qs;
        QTest::newRow("seconds") << qint64(59) << u"about 59 s"_qs;
        QTest::newRow("a minute") << qint64(60) << u"about 1 min"_qs;
        // 61 s is just over a minute, and the minutes round up to 2.
        QTest::newRow("minutes rounded up") << qint64(61) << u"about 2 min"_qs;
        QTest::newRow("an hour") << qint64(3600) << u"about 1 h"_qs;
        // Past an hour, the remaining minutes are added: 3900 s is 1 h and 5 min.
        QTest::newRow("hours and minutes") << qint64(3600 + 5 * 60) << u"about 1 h 5 min"_qs;
    }
    void durationInWords()
    {
        QFETCH(qint64, seconds);
        QTEST(durationText(std::chrono::seconds(seconds)), "words");
    }

    // A record a line, each under its category, and no control of a page's
    // message reaches the journal as it is.
    void journalRecords()
    {
        // Control characters in a message become backslash escapes, so they reach the journal as
        // visible text; each record starts with its category and a colon.
        QCOMPARE(journalLines("js", u"\x1b]0;owned\x07 \u202e error"_qs),
                 QStringList {u"js: \\x1b]0;owned\\x07 \\u202e error"_qs});
        // Empty lines, including leading ones, are dropped, \r\n counts as one break, and a line's
        // inner spacing and trailing blank are kept.
        QCOMPARE(journalLines("qt.webenginecontext", u"\n\nGL Type: disabled\r\nInit Parameters:\n  *  no-sandbox \n"_qs),
                 (QStringList {u"qt.webenginecontext: GL Type: disabled"_qs,
                               u"qt.webenginecontext: Init Parameters:"_qs,
                               u"qt.webenginecontext:   *  no-sandbox "_qs}));
        // A lone \r also splits the message, so the text after it becomes its own prefixed record.
        QCOMPARE(journalLines("default", u"forged\rline"_qs),
                 (QStringList {u"default: forged"_qs, u"default: line"_qs}));
        // A null category falls back to default.
        QCOMPARE(journalLines(nullptr, u"x"_qs), QStringList {u"default: x"_qs});
        // Qt message types map to the syslog priorities from syslog.h.
        QCOMPARE(journalPriority(QtInfoMsg), LOG_INFO);
        QCOMPARE(journalPriority(QtWarningMsg), LOG_WARNING);
        QCOMPARE(journalPriority(QtCriticalMsg), LOG_ERR);
    }

    // The engine's own log is quieted where the engine reads its flags, and left as
    // the user set it.
    void engineLogQuieted_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("variable"); // "unset" for none
        QTest::addColumn<QStringList>("quietArguments");
        QTest::addColumn<QString>("quietVariable");
        // The program's own words before the marker are left alone in every row.
        const QStringList check {u"brambleworx"_qs, u"--check"_qs, u"x"_qs};
        const QString marker = u"--webEngineArgs"_qs;
        // With no flags anywhere, the marker and a log level of 3 are appended to the arguments.
        QTest::newRow("no flags") << check << u"unset"_qs << check + QStringList {marker, u"--log-level=3"_qs}
                                  << u"unset"_qs;
        // Flags already after the marker keep their order, and the level goes last.
        QTest::newRow("flags in the arguments")
            << check + QStringList {marker, u"--host-resolver-rules=MAP *.test 127.0.0.1"_qs} << u"unset"_qs
            << check + QStringList {marker, u"--host-resolver-rules=MAP *.test 127.0.0.1"_qs, u"--log-level=3"_qs}
            << u"unset"_qs;
        // A level the user set is left unchanged.
        QTest::newRow("a level in the arguments") << check + QStringList {marker, u"--log-level=0"_qs} << u"unset"_qs
                                                  << check + QStringList {marker, u"--log-level=0"_qs} << u"unset"_qs;
        // The engine then reads no flags from the arguments.
        QTest::newRow("flags in the variable") << check << u"--disable-gpu  --no-sandbox"_qs << check
                                               << u"--disable-gpu --no-sandbox --log-level=3"_qs;
        // A variable that is set but empty still counts as set, so the level goes there and not
        // into the arguments.
        QTest::newRow("the variable set empty") << check << QString() << check << u"--log-level=3"_qs;
        QTest::newRow("a level in the variable") << check << u"--enable-logging --log-level=1"_qs << check
                                                 << u"--enable-logging --log-level=1"_qs;
    }
    void engineLogQuieted()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, variable);
        // Turns the table's unset marker into an absent variable, because a QString column cannot
        // hold an optional.
        const auto given = [](const QString &value) {
            return value == u"unset"_qs ? std::nullopt : std::optional(value);
        };
        const EngineFlags quiet = quietEngineLog({arguments, given(variable)});
        QTEST(quiet.arguments, "quietArguments");
        QFETCH(QString, quietVariable);
        QCOMPARE(quiet.variable, given(quietVariable));
    }
};

// Runs without any application object, since none of these rules needs one.
QTEST_APPLESS_MAIN(TestCliRules)
#include "tst_clirules.moc"
