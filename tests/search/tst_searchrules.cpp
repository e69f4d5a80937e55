/*
 * Checks the search rules as Qt data-driven tests. It covers the run-summary and verdict-note
 * texts, the encoding of a typed term and its filling into address templates, the choice of batch
 * sizes and its restoring, and the wait between opening sites. It also covers per-host politeness
 * and Retry-After parsing, and how a SearchCycle hands out checked sites in batches. Each `_data`
 * slot lists named rows that QTest feeds one at a time to the slot of the same name. The helpers
 * in the anonymous namespace build site lists whose SearchIDs follow their positions, so expected
 * batches can be written as positions.
 */
#include "search/BatchPace.h"
#include "search/HostPoliteness.h"
#include "search/RetryAfter.h"
#include "results/RunSummary.h"
#include "search/SearchCycle.h"
#include "search/SearchParamList.h"
#include "search/SearchTerm.h"
#include "search/SiteAddress.h"

#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>

using namespace bw::results;
using namespace bw::search;
using namespace bw::verdicts;

namespace {

// Builds `count` rows numbered from 1. The row at position p gets SearchID 100+p, a string of an
// underscore and that id, the label "Site p", and is checked only when p is in checkedPositions.
// For example, rows(3, {2}) gives ids 101, 102 and 103, with only 102 checked.
QList<SiteRow> rows(int count, const QList<int> &checkedPositions)
{
    QList<SiteRow> list;
    for (int p = 1; p <= count; ++p)
        list.append({100 + p, QStringLiteral("_%1").arg(100 + p), QStringLiteral("Site %1").arg(p),
                     checkedPositions.contains(p)});
    return list;
}

// The SearchIDs of the rows at those positions.
QList<qint64> idsAt(const QList<int> &positions)
{
    // Uses the same 100+position numbering as rows(), so the two must change together.
    QList<qint64> ids;
    for (const int position : positions)
        ids.append(100 + position);
    return ids;
}

// Inclusive at both ends, so range(1, 10) has ten items; from > to gives an empty list.
QList<int> range(int from, int to)
{
    QList<int> list;
    for (int i = from; i <= to; ++i)
        list.append(i);
    return list;
}

// Reduces entries to their batch sizes, writing "All" for the searchAllEntry marker, so an
// expected row reads like "5 10 All".
QStringList texts(const QList<SearchParamEntry> &entries)
{
    QStringList list;
    for (const SearchParamEntry &entry : entries)
        list.append(entry.batchSize == searchAllEntry ? QStringLiteral("All") : QString::number(entry.batchSize));
    return list;
}

} // namespace

class TestSearchRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows expect an empty list to give an empty text. The four main counts always appear,
    // even at zero, while Unknown and then Checking (the Pending verdicts) are appended only when
    // there are some.
    void runSummary_data()
    {
        QTest::addColumn<QList<Verdict>>("verdicts");
        QTest::addColumn<QString>("text");
        using enum Verdict;
        QTest::newRow("no verdicts yet") << QList<Verdict> {} << QString();
        QTest::newRow("the four counts, zeros included")
            << QList<Verdict> {Listed, NotListed, Listed, Blocked}
            << QStringLiteral("Listed 2, Not listed 1, Blocked 1, Error 0");
        QTest::newRow("unknown and still loading follow when there are some")
            << QList<Verdict> {Error, Pending, Unknown, Pending}
            << QStringLiteral("Listed 0, Not listed 0, Blocked 0, Error 1, Unknown 1, Checking 2");
    }
    void runSummary()
    {
        QFETCH(QList<Verdict>, verdicts);
        QTEST(runSummaryText(verdicts), "text");
    }

    // A note is the verdict label, then ": reason" when there is one, then the evidence on its own
    // line. Blanks and line breaks inside the evidence collapse to single spaces.
    void verdictNotes_data()
    {
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("evidence");
        QTest::addColumn<QString>("note");
        QTest::newRow("reason and evidence") << int(Verdict::Listed) << "result link"
                                             << "Cafe Notes 2.1 \u2014 http://a.test/app/42"
                                             << "Listed: result link\nCafe Notes 2.1 \u2014 http://a.test/app/42";
        QTest::newRow("no evidence") << int(Verdict::Error) << "HTTP 500" << "" << "Error: HTTP 500";
        // A Pending verdict with nothing else gives just "Checking", with no colon.
        QTest::newRow("still loading") << int(Verdict::Pending) << "" << "" << "Checking";
        QTest::newRow("the page's line breaks and runs of blanks go")
            << int(Verdict::NotListed) << "site's no-results text" << "No  results\n\tfound"
            << "Not listed: site's no-results text\nNo results found";
        // Evidence longer than the limit keeps 299 characters and gains one ellipsis character, so
        // 500 x's become a 300-character line.
        QTest::newRow("long evidence is cut") << int(Verdict::Listed) << "result link" << QString(500, QLatin1Char('x'))
                                              << "Listed: result link\n" + QString(299, QLatin1Char('x'))
                + QChar(0x2026);
    }
    void verdictNotes()
    {
        QFETCH(int, verdict);
        QFETCH(QString, reason);
        QFETCH(QString, evidence);
        PageVerdict page;
        page.verdict = Verdict(verdict);
        page.reason = reason;
        page.evidence = evidence;
        QTEST(verdictNote(page), "note");
    }

    // Expected encoding: the term is trimmed, and each inner blank becomes + without merging runs,
    // so two blanks give "++". Reserved characters become uppercase %XX, and non-ASCII goes out as
    // UTF-8 bytes. Only * - . _ and alphanumerics pass through, while ~ and / are encoded. A term
    // of blanks alone encodes to empty.
    void termEncoding_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("blanks around and inside") << "  free  editor " << "free++editor";
        QTest::newRow("ampersand") << "R&D" << "R%26D";
        QTest::newRow("plus and hash") << "C++ & C#" << "C%2B%2B+%26+C%23";
        QTest::newRow("percent and equals") << "100%=x" << "100%25%3Dx";
        QTest::newRow("non-ASCII as UTF-8") << "café" << "caf%C3%A9";
        QTest::newRow("kept as they are") << "a*b-c.d_e" << "a*b-c.d_e";
        QTest::newRow("tilde and slash") << "~/x" << "%7E%2Fx";
        QTest::newRow("empty") << "   " << "";
    }

    // The same rows also check SearchTerm: it keeps the trimmed text, and it is empty exactly when
    // the encoding is empty.
    void termEncoding()
    {
        QFETCH(QString, term);
        QFETCH(QString, encoded);
        QCOMPARE(encodeSearchTerm(term), encoded);
        // The term a search keeps is the typed one trimmed, and encodes the same.
        const SearchTerm kept(term);
        QCOMPARE(kept.text(), term.trimmed());
        QCOMPARE(kept.isEmpty(), encoded.isEmpty());
        QCOMPARE(kept.encoded(), encoded);
    }

    // QUrlQuery does not turn + back into a blank, so both sides map + to a blank before
    // comparing. That means this check cannot tell a typed + from a blank; termEncoding pins that
    // difference.
    void encodedTermDecodesToTheTypedTerm()
    {
        for (const QString &term : {QStringLiteral("C++ & C#"), QStringLiteral("café 100% = ok"), QStringLiteral("a+b")}) {
            QUrlQuery query(QStringLiteral("q=") + encodeSearchTerm(term));
            QCOMPARE(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).replace(QLatin1Char('+'), QLatin1Char(' ')),
                     QString(term).replace(QLatin1Char('+'), QLatin1Char(' ')));
        }
    }

    // The NAKITA placeholder is matched in any letter case, and every occurrence is replaced. A
    // template without it comes back unchanged. The filled value is the encoded "a b", which is
    // "a+b".
    void placeholderInAnyCase_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("filled");
        QTest::newRow("upper") << "https://x.test/s?q=NAKITA" << "https://x.test/s?q=a+b";
        QTest::newRow("lower") << "https://x.test/s?q=nakita" << "https://x.test/s?q=a+b";
        QTest::newRow("twice, mixed") << "q=NaKiTa&again=NAKITA" << "q=a+b&again=a+b";
        QTest::newRow("none") << "https://x.test/" << "https://x.test/";
    }

    void placeholderInAnyCase()
    {
        QFETCH(QString, templateText);
        QFETCH(QString, filled);
        QCOMPARE(fillPlaceholder(templateText, encodeSearchTerm(QStringLiteral("a b"))), filled);
    }

    // siteDomain drops the scheme in any case, along with the path, and trims blanks. A bare host
    // is returned as it is, and blank input gives an empty domain.
    void domain_data()
    {
        QTest::addColumn<QString>("searchUrl");
        QTest::addColumn<QString>("domain");
        QTest::newRow("scheme, host, path") << "http://www.site.test/path/x.html" << "www.site.test";
        QTest::newRow("capital scheme") << "HTTP://www.site.test/" << "www.site.test";
        QTest::newRow("https") << "https://www.site.test/path" << "www.site.test";
        QTest::newRow("bare host") << "  www.site.test  " << "www.site.test";
        QTest::newRow("blank") << "   " << "";
    }

    void domain()
    {
        QFETCH(QString, searchUrl);
        QFETCH(QString, domain);
        QCOMPARE(siteDomain(searchUrl), domain);
    }

    // The term is trimmed and wrapped in encoded quotes, and then an encoded site: restriction for
    // the domain is appended.
    void googleQuery()
    {
        QCOMPARE(googleSiteSearchUrl(QStringLiteral(" free editor "), QStringLiteral("www.site.test")),
                 QStringLiteral("https://www.google.com/search?hl=en&ie=UTF-8&oe=UTF8&q=%22free+editor%22+site%3Awww.site.test"));
    }

    // The expected lists follow one rule. Zero sites gives a single 0 entry. Otherwise the sizes
    // are 5, 10, 15, 20, 25, 30, 40, 50 and 60, each offered only when it is below the count: 20
    // sites stops at 15, and 21 adds 20. "All" is added for counts up to 15, or at any count when
    // allowAll is set.
    void batchEntries_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("allowAll");
        QTest::addColumn<QStringList>("expected");
        const auto list = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
        QTest::newRow("0") << 0 << false << QStringList {QStringLiteral("0")};
        QTest::newRow("0 allow") << 0 << true << QStringList {QStringLiteral("0")};
        QTest::newRow("1") << 1 << false << list("All");
        QTest::newRow("5") << 5 << false << list("All");
        QTest::newRow("6") << 6 << false << list("5 All");
        QTest::newRow("10") << 10 << false << list("5 All");
        QTest::newRow("11") << 11 << false << list("5 10 All");
        QTest::newRow("15") << 15 << false << list("5 10 All");
        QTest::newRow("16") << 16 << false << list("5 10 15");
        QTest::newRow("16 allow") << 16 << true << list("5 10 15 All");
        QTest::newRow("20") << 20 << false << list("5 10 15");
        QTest::newRow("21") << 21 << false << list("5 10 15 20");
        QTest::newRow("25 allow") << 25 << true << list("5 10 15 20 All");
        QTest::newRow("26") << 26 << false << list("5 10 15 20 25");
        QTest::newRow("30 allow") << 30 << true << list("5 10 15 20 25 All");
        QTest::newRow("31") << 31 << false << list("5 10 15 20 25 30");
        QTest::newRow("40") << 40 << false << list("5 10 15 20 25 30");
        QTest::newRow("41") << 41 << false << list("5 10 15 20 25 30 40");
        QTest::newRow("50 allow") << 50 << true << list("5 10 15 20 25 30 40 All");
        QTest::newRow("51") << 51 << false << list("5 10 15 20 25 30 40 50");
        QTest::newRow("60") << 60 << false << list("5 10 15 20 25 30 40 50");
        QTest::newRow("61") << 61 << false << list("5 10 15 20 25 30 40 50 60");
        QTest::newRow("200 allow") << 200 << true << list("5 10 15 20 25 30 40 50 60 All");
    }

    void batchEntries()
    {
        QFETCH(int, count);
        QFETCH(bool, allowAll);
        QFETCH(QStringList, expected);
        QCOMPARE(texts(searchParamEntries(count, allowAll)), expected);
    }

    // With 12 sites the entries are 5, 10 and All. Numbered entries read "Search N sites at a
    // time", and the zero entry asks the user to pick a site.
    void batchEntryTexts()
    {
        const QList<SearchParamEntry> entries = searchParamEntries(12, false);
        QCOMPARE(entries[0].text, QStringLiteral("Search 5 sites at a time"));
        QCOMPARE(entries[1].text, QStringLiteral("Search 10 sites at a time"));
        QCOMPARE(entries[2].text, QStringLiteral("Search All Selected Sites"));
        QCOMPARE(searchParamEntries(0, false)[0].text, QStringLiteral("Please select a site"));
    }

    // The rows expect -1 to select the first entry and an index inside the list to be kept. An
    // index past the end falls to the last entry: remembered 3 with 3 entries gives 2, and 8 with
    // 1 entry gives 0.
    void restoredSelection_data()
    {
        QTest::addColumn<int>("remembered");
        QTest::addColumn<int>("entryCount");
        QTest::addColumn<int>("selected");
        QTest::newRow("none selected") << -1 << 3 << 0;
        QTest::newRow("first kept") << 0 << 3 << 0;
        QTest::newRow("second kept") << 1 << 3 << 1;
        QTest::newRow("second gone") << 1 << 1 << 0;
        QTest::newRow("third kept") << 2 << 3 << 2;
        QTest::newRow("All dropped at 16 sites") << 3 << 3 << 2;
        QTest::newRow("far beyond the list") << 8 << 1 << 0;
    }

    void restoredSelection()
    {
        QFETCH(int, remembered);
        QFETCH(int, entryCount);
        QFETCH(int, selected);
        QCOMPARE(restoredSearchParam(remembered, entryCount), selected);
    }

    // Pins both edges: 50 sites is the first count that warns, and raising the second argument
    // from 100'000'000 to 128'000'000 stops the warning.
    void memoryWarning()
    {
        QVERIFY(needsMemoryWarning(50, 100'000'000));
        QVERIFY(!needsMemoryWarning(49, 100'000'000));
        QVERIFY(!needsMemoryWarning(50, 128'000'000));
    }

    // Every row fits this rule: the first site (sent 0) goes at once. Otherwise the wait is the
    // larger of sent×1000−elapsed and 1000−sinceLast, floored at zero. For the tenth site,
    // 10000−9050 and 1000−50 both give 950.
    void paceCountsFromTheBatchStart_data()
    {
        QTest::addColumn<int>("sent");
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<qint64>("sinceLast");
        QTest::addColumn<qint64>("wait");
        QTest::newRow("the first site at once") << 0 << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("first site opened at once") << 1 << qint64(0) << qint64(0) << qint64(1000);
        QTest::newRow("slow tab shortens the wait") << 1 << qint64(300) << qint64(300) << qint64(700);
        QTest::newRow("tenth site on time") << 10 << qint64(9050) << qint64(50) << qint64(950);
        QTest::newRow("late site goes a pace after the last") << 3 << qint64(3400) << qint64(1400) << qint64(0);
        QTest::newRow("due exactly") << 2 << qint64(2000) << qint64(1000) << qint64(0);
        // The batch clock alone gives 3000−4500, which is negative, but only 20 ms have passed
        // since the last site, so the wait is 980.
        QTest::newRow("after a stall: a pace after the last, not at once") << 3 << qint64(4500) << qint64(20)
                                                                           << qint64(980);
        QTest::newRow("after a stall the batch clock no longer holds back") << 4 << qint64(5600) << qint64(1000)
                                                                            << qint64(0);
    }

    void paceCountsFromTheBatchStart()
    {
        QFETCH(int, sent);
        QFETCH(qint64, elapsed);
        QFETCH(qint64, sinceLast);
        QFETCH(qint64, wait);
        QCOMPARE(paceWaitMs(sent, elapsed, sinceLast), wait);
    }

    // One request at a time to a host, a pace apart, from when it left.
    void aHostIsAskedOnceAtATimeAndAPaceApart()
    {
        using State = HostPoliteness::Readiness::State;
        // Trace: opening marks a.example busy at any later time, and other hosts stay ready. The
        // request leaving at 300 starts the pace, so at 800 the host is too soon by 500, and at
        // exactly 1300 it is ready.
        HostPoliteness hosts;
        QCOMPARE(hosts.readiness(QStringLiteral("a.example"), 0).state, State::Ready);
        hosts.opening(QStringLiteral("a.example"), 0);
        QCOMPARE(hosts.readiness(QStringLiteral("a.example"), 5000).state, State::Busy);
        QCOMPARE(hosts.readiness(QStringLiteral("b.example"), 0).state, State::Ready);
        hosts.requestSent(QStringLiteral("a.example"), 300);
        hosts.released(QStringLiteral("a.example"));
        const HostPoliteness::Readiness soon = hosts.readiness(QStringLiteral("a.example"), 800);
        QCOMPARE(soon.state, State::TooSoon);
        QCOMPARE(soon.waitMs, qint64(500));
        QCOMPARE(hosts.readiness(QStringLiteral("a.example"), 1300).state, State::Ready);
        // A page that went away frees its host once, not twice.
        hosts.released(QStringLiteral("a.example"));
        hosts.opening(QStringLiteral("a.example"), 2000);
        QCOMPARE(hosts.readiness(QStringLiteral("a.example"), 9000).state, State::Busy);
        // Sites without a host are never held back.
        hosts.opening(QString(), 0);
        QCOMPARE(hosts.readiness(QString(), 0).state, State::Ready);
    }

    // Each hold asks, at time i×1000, for the host to wait the given ms. The rows expect the hold
    // to end at that time plus the wait, capped at longestHostWaitMs. A negative wait adds no
    // hold, and a later hold only ever extends: 2000 at 0, then 4000 at 1000, ends at 5000.
    void aHostThatAskedToWaitIsLeftAlone_data()
    {
        QTest::addColumn<QList<qint64>>("holds"); // waits asked for, at 0 and then 1000 ms
        QTest::addColumn<qint64>("heldUntil");
        QTest::newRow("three seconds") << QList<qint64> {3000} << qint64(3000);
        QTest::newRow("an hour is ten minutes") << QList<qint64> {3600 * 1000} << longestHostWaitMs;
        QTest::newRow("a wait in the past") << QList<qint64> {-5000} << qint64(0);
        QTest::newRow("a shorter second wait keeps the first") << QList<qint64> {5000, 1000} << qint64(5000);
        QTest::newRow("a longer second wait lasts") << QList<qint64> {2000, 4000} << qint64(5000);
    }
    void aHostThatAskedToWaitIsLeftAlone()
    {
        QFETCH(QList<qint64>, holds);
        QFETCH(qint64, heldUntil);
        using State = HostPoliteness::Readiness::State;
        HostPoliteness hosts;
        for (qsizetype at = 0; at < holds.size(); ++at)
            hosts.hold(QStringLiteral("a.example"), at * 1000, holds.at(at));
        // heldUntil 0 means no hold, so only the ready checks run. Otherwise, one ms before the
        // end the host must report Holding, with a 1 ms wait.
        if (heldUntil > 0) {
            const HostPoliteness::Readiness held = hosts.readiness(QStringLiteral("a.example"), heldUntil - 1);
            QCOMPARE(held.state, State::Holding);
            QCOMPARE(held.heldUntilMs, heldUntil);
            QCOMPARE(held.waitMs, qint64(1));
        }
        QCOMPARE(hosts.readiness(QStringLiteral("a.example"), heldUntil).state, State::Ready);
        // A hold on one host must not hold back another.
        QCOMPARE(hosts.readiness(QStringLiteral("b.example"), 0).state, State::Ready);
    }

    // The host is lowercased and the port is dropped, so the same host on any port counts as one
    // host. An empty address gives an empty host.
    void hostOfAnAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::newRow("name in capitals, port") << QStringLiteral("https://Files.Example.COM:8443/s?q=x") << QStringLiteral("files.example.com");
        QTest::newRow("two ports, one host") << QStringLiteral("http://127.0.0.1:9000/") << QStringLiteral("127.0.0.1");
        QTest::newRow("nothing") << QString() << QString();
    }
    void hostOfAnAddress()
    {
        QFETCH(QString, address);
        QTEST(hostOf(address), "host");
    }

    // Expected waits: a whole number of seconds, blanks allowed, or any of the three HTTP date
    // forms, measured from the fixed now. A past date gives 0, and a number too long to hold is
    // clamped to retryAfterLongestSeconds. Negative, fractional, wordy, empty or zone-less values
    // give no wait, shown as -1.
    void retryAfter_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("waitMs"); // -1: not a wait
        QTest::newRow("seconds") << QByteArray("3") << qint64(3000);
        QTest::newRow("seconds with blanks") << QByteArray(" 120 ") << qint64(120000);
        QTest::newRow("none") << QByteArray("0") << qint64(0);
        QTest::newRow("a date, preferred form") << QByteArray("Sun, 13 Dec 2026 12:00:10 GMT") << qint64(10000);
        QTest::newRow("a date, obsolete RFC 850 form") << QByteArray("Sunday, 13-Dec-26 12:01:00 GMT") << qint64(60000);
        QTest::newRow("a date, asctime form") << QByteArray("Sun Dec 13 12:00:05 2026") << qint64(5000);
        QTest::newRow("a date gone by") << QByteArray("Sat, 12 Dec 2026 12:00:00 GMT") << qint64(0);
        QTest::newRow("more digits than a number holds") << QByteArray("99999999999999999999")
                                                         << retryAfterLongestSeconds * 1000;
        QTest::newRow("negative") << QByteArray("-5") << qint64(-1);
        QTest::newRow("a fraction") << QByteArray("1.5") << qint64(-1);
        QTest::newRow("words") << QByteArray("soon") << qint64(-1);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
        QTest::newRow("a date without its zone") << QByteArray("Sun, 13 Dec 2026 12:00:10") << qint64(-1);
    }
    void retryAfter()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, waitMs);
        // A fixed now in UTC makes the date rows exact: a date ten seconds later must give 10000.
        const QDateTime now(QDate(2026, 12, 13), QTime(12, 0), QTimeZone::utc());
        QCOMPARE(retryAfterMs(value, now).value_or(-1), waitMs);
    }

    // Twelve checked rows in fives come out as 5, 5 and 2, and only the last batch has more false.
    // After that the cycle is no longer running, and the next call starts over from the first
    // checked row.
    void twelveSitesInBatchesOfFive()
    {
        const QList<SiteRow> list = rows(20, {2, 3, 4, 6, 7, 8, 9, 11, 12, 14, 15, 19});
        SearchCycle cycle;
        SearchCycle::Batch batch = cycle.Next_Set_Search(list, 5);
        QCOMPARE(batch.searchIds, idsAt({2, 3, 4, 6, 7}));
        QVERIFY(batch.more);
        batch = cycle.Next_Set_Search(list, 5);
        QCOMPARE(batch.searchIds, idsAt({8, 9, 11, 12, 14}));
        QVERIFY(batch.more);
        batch = cycle.Next_Set_Search(list, 5);
        QCOMPARE(batch.searchIds, idsAt({15, 19}));
        QVERIFY(!batch.more);
        QVERIFY(!cycle.isRunning());
        batch = cycle.Next_Set_Search(list, 5);
        QCOMPARE(batch.searchIds, idsAt({2, 3, 4, 6, 7}));
    }

    // When the checked count is an exact multiple of the batch size, the batch holding the last
    // row already reports more false, so there is no trailing empty batch.
    void exactMultipleEndsWithTheLastBatch()
    {
        const QList<SiteRow> list = rows(10, range(1, 10));
        SearchCycle cycle;
        QVERIFY(cycle.Next_Set_Search(list, 5).more);
        const SearchCycle::Batch second = cycle.Next_Set_Search(list, 5);
        QCOMPARE(second.searchIds, idsAt({6, 7, 8, 9, 10}));
        QVERIFY(!second.more);
    }

    // After the first batch, position 5 is checked ahead of the cursor and position 1 is unchecked
    // behind it. Row 1 must still count as searched, and the next batch must take 3 and the newly
    // checked 5.
    void siteCheckedDuringTheCycle()
    {
        QList<SiteRow> list = rows(10, {1, 2, 3, 8});
        SearchCycle cycle;
        QCOMPARE(cycle.Next_Set_Search(list, 2).searchIds, idsAt({1, 2}));
        list[4].checked = true; // position 5, not passed yet
        list[0].checked = false;
        QVERIFY(cycle.IsSiteSearched(QStringLiteral("_101")));
        QCOMPARE(cycle.Next_Set_Search(list, 2).searchIds, idsAt({3, 5}));
        const SearchCycle::Batch last = cycle.Next_Set_Search(list, 2);
        QCOMPARE(last.searchIds, idsAt({8}));
        QVERIFY(!last.more);
    }

    // reset forgets the searched rows, so the next batch begins again at the first checked row.
    void resetStartsANewCycle()
    {
        const QList<SiteRow> list = rows(6, range(1, 6));
        SearchCycle cycle;
        cycle.Next_Set_Search(list, 5);
        cycle.reset();
        QVERIFY(!cycle.IsSiteSearched(QStringLiteral("_101")));
        QCOMPARE(cycle.Next_Set_Search(list, 5).searchIds, idsAt({1, 2, 3, 4, 5}));
    }

    // A row with a blank name must still be handed out exactly once, not repeated in the second
    // batch.
    void blankNamedSiteIsCoveredOnce()
    {
        QList<SiteRow> list = rows(3, range(1, 3));
        list[0].name.clear();
        SearchCycle cycle;
        QCOMPARE(cycle.Next_Set_Search(list, 2).searchIds, idsAt({1, 2}));
        QCOMPARE(cycle.Next_Set_Search(list, 2).searchIds, idsAt({3}));
    }

    // With nothing checked, the first call returns an empty batch with more false.
    void nothingChecked()
    {
        SearchCycle cycle;
        const SearchCycle::Batch batch = cycle.Next_Set_Search(rows(4, {}), 5);
        QVERIFY(batch.searchIds.isEmpty());
        QVERIFY(!batch.more);
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestSearchRules)
#include "tst_searchrules.moc"
