/*
 * Tests the site health check. siteHealth sorts a site into a group from the verdicts of its
 * known-title searches and one made-up-term search. networkFaults looks across a whole run for
 * failures that many sites share. madeUpTerm draws terms from a seeded generator, and the report
 * writers turn a run into HTML, CSV and JSON lines. The canned page verdicts are combined by
 * data-driven tables, and most SiteCheck values get their group set directly, so the fault and
 * report tests depend only on the groups and statuses given.
 */
#include "health/HealthReport.h"
#include "health/SiteHealth.h"

#include <QRegularExpression>
#include <QSet>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace bw::verdicts;
using namespace bw::health;

namespace {

// Sets only the verdict, HTTP status, reason and evidence; every other field keeps its default, so
// a test that needs an address sets it afterwards.
PageVerdict page(Verdict verdict, int status, const QString &reason, const QString &evidence = {})
{
    PageVerdict page;
    page.verdict = verdict;
    page.httpStatus = status;
    page.reason = reason;
    page.evidence = evidence;
    return page;
}

const PageVerdict listed = page(Verdict::Listed, 200, u"result link"_qs, u"Cafe Notes \u2014 /app/1"_qs);
const PageVerdict notListed = page(Verdict::NotListed, 200, u"site's no-results text"_qs, u"No results"_qs);
const PageVerdict refused = page(Verdict::Error, 0, u"the site could not be reached"_qs);
const PageVerdict timedOut = page(Verdict::Error, 200, u"time-out"_qs);
const PageVerdict forbidden = page(Verdict::Blocked, 403, u"HTTP 403"_qs);
const PageVerdict tooMany = page(Verdict::Blocked, 429, u"HTTP 429"_qs);
const PageVerdict notFound = page(Verdict::Error, 404, u"HTTP 404"_qs);
const PageVerdict saysNotFound = page(Verdict::Error, 200, u"the page says the address was not found"_qs);
const PageVerdict badRequest = page(Verdict::Unknown, 400, u"HTTP 400"_qs);
const PageVerdict file = page(Verdict::Unknown, 200, u"the search address answered with a file"_qs);
const PageVerdict noRequest = page(Verdict::Error, 0, u"the site has no search request"_qs);
const PageVerdict drawing = page(Verdict::Unknown, 200, u"the page is still drawing its results"_qs);

// Titles are named "Known 1", "Known 2" and so on in the order given, because the count is read
// before each append; whyNamesTheSearchThatDecided relies on these names.
QList<TitleVerdict> known(const QList<PageVerdict> &pages)
{
    QList<TitleVerdict> titles;
    for (const PageVerdict &page : pages)
        titles << TitleVerdict {u"Known %1"_qs.arg(titles.size() + 1), page};
    return titles;
}

// Every made-up search uses the same fixed term, so a reason can be checked for it by its text.
TitleVerdict madeUp(const PageVerdict &page)
{
    return {u"sorrel quern 12345"_qs, page};
}

// The group is assigned, not computed, and the made-up search is not listed but carries the given
// status (0 by default), so networkFaults sees exactly the groups and statuses a table row asks
// for.
SiteCheck checked(qint64 id, HealthGroup group, int status = 0)
{
    SiteCheck site;
    site.searchId = id;
    site.name = u"Site %1"_qs.arg(id);
    site.madeUp = madeUp(page(Verdict::NotListed, status, {}));
    site.health.group = group;
    return site;
}

// Failing sites come first, with ids from 1; working sites answering 200 then fill up to works
// plus the failing count. For example, sites(18, two blocked 403) gives 20 sites, where ids 1 and
// 2 are blocked.
QList<SiteCheck> sites(int works, const QList<std::pair<HealthGroup, int>> &failing)
{
    QList<SiteCheck> all;
    for (const auto &[group, status] : failing)
        all << checked(all.size() + 1, group, status);
    while (all.size() < works + failing.size())
        all << checked(all.size() + 1, HealthGroup::Works, 200);
    return all;
}

} // namespace

Q_DECLARE_METATYPE(QList<PageVerdict>)
Q_DECLARE_METATYPE(HealthGroup)
Q_DECLARE_METATYPE(QList<SiteCheck>)

class TestSiteHealth : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the known-title pages, the made-up-term page and the expected group. Rows
    // named "beats" pin which group wins when the searches disagree: a 403 on a known title with
    // the made-up search refused gives Blocked, not SiteDown.
    void groups_data()
    {
        QTest::addColumn<QList<PageVerdict>>("knownPages");
        QTest::addColumn<PageVerdict>("madeUpPage");
        QTest::addColumn<HealthGroup>("group");

        QTest::newRow("works") << QList {listed} << notListed << HealthGroup::Works;
        QTest::newRow("works on every known title") << QList {listed, listed} << notListed << HealthGroup::Works;
        QTest::newRow("no known title, made-up term absent") << QList<PageVerdict> {} << notListed << HealthGroup::Works;
        QTest::newRow("made-up term listed") << QList {listed} << listed << HealthGroup::CannotTell;
        QTest::newRow("made-up term listed, no known title") << QList<PageVerdict> {} << listed << HealthGroup::CannotTell;
        QTest::newRow("made-up term listed beats a missing title") << QList {notListed} << listed << HealthGroup::CannotTell;
        QTest::newRow("page still drawing") << QList {listed} << drawing << HealthGroup::CannotTell;
        QTest::newRow("known title gone") << QList {notListed} << notListed << HealthGroup::KnownTitleGone;
        QTest::newRow("one of two known titles gone") << QList {listed, notListed} << notListed
                                                      << HealthGroup::KnownTitleGone;
        QTest::newRow("403 on the known title") << QList {forbidden} << notListed << HealthGroup::Blocked;
        QTest::newRow("429 on the made-up term") << QList {listed} << tooMany << HealthGroup::Blocked;
        QTest::newRow("blocked beats down") << QList {forbidden} << refused << HealthGroup::Blocked;
        QTest::newRow("404 on both") << QList {notFound} << notFound << HealthGroup::BrokenTemplate;
        QTest::newRow("page says not found") << QList {listed} << saysNotFound << HealthGroup::BrokenTemplate;
        QTest::newRow("400 is the address's fault") << QList<PageVerdict> {} << badRequest
                                                    << HealthGroup::BrokenTemplate;
        QTest::newRow("a file, not a search") << QList {listed} << file << HealthGroup::BrokenTemplate;
        QTest::newRow("no search request") << QList<PageVerdict> {} << noRequest << HealthGroup::BrokenTemplate;
        QTest::newRow("broken beats down") << QList {refused} << notFound << HealthGroup::BrokenTemplate;
        QTest::newRow("refused on both") << QList {refused} << refused << HealthGroup::SiteDown;
        QTest::newRow("refused, no known title") << QList<PageVerdict> {} << refused << HealthGroup::SiteDown;
        QTest::newRow("time-out on one") << QList {timedOut} << notListed << HealthGroup::SiteDown;
    }
    // Besides the group, a site with no known title must be marked partly checked and any other
    // site must not, and every result must carry a reason.
    void groups()
    {
        QFETCH(QList<PageVerdict>, knownPages);
        QFETCH(PageVerdict, madeUpPage);
        const SiteHealth health = siteHealth(known(knownPages), madeUp(madeUpPage));
        QTEST(health.group, "group");
        QCOMPARE(health.partlyChecked, knownPages.isEmpty());
        QVERIFY(!health.why.isEmpty());
    }

    // With Known 1 listed and Known 2 not, the reason must name only the title that went missing.
    // When the made-up term is listed, the reason must name that term and quote the evidence found
    // for it.
    void whyNamesTheSearchThatDecided()
    {
        const SiteHealth gone = siteHealth(known({listed, notListed}), madeUp(notListed));
        QVERIFY2(gone.why.contains(u"Known 2"_qs) && !gone.why.contains(u"Known 1"_qs), qPrintable(gone.why));
        const SiteHealth blind = siteHealth(known({listed}), madeUp(listed));
        QVERIFY2(blind.why.contains(u"sorrel quern 12345"_qs) && blind.why.contains(listed.evidence), qPrintable(blind.why));
    }

    // The rows bound when a shared failure counts: one site, one of twenty, or two of forty give
    // nothing, while two of twenty or two of twelve do. The rows expect one line per shared group
    // and one per shared status. So a 503 across two groups gives only the status line, one group
    // across 404 and 500 gives only the group line listing both, and status 0 gives no status
    // line.
    void networkFaults_data()
    {
        QTest::addColumn<QList<SiteCheck>>("run");
        QTest::addColumn<QStringList>("faults");
        const QStringList none;
        QTest::newRow("one blocked of twenty") << sites(19, {{HealthGroup::Blocked, 403}}) << none;
        QTest::newRow("a single site is never the network")
            << sites(0, {{HealthGroup::SiteDown, 0}}) << none;
        QTest::newRow("two of forty is 5%, not more")
            << sites(38, {{HealthGroup::Blocked, 403}, {HealthGroup::Blocked, 403}}) << none;
        QTest::newRow("two of twenty blocked by 403")
            << sites(18, {{HealthGroup::Blocked, 403}, {HealthGroup::Blocked, 403}})
            << QStringList {u"2 of 20 sites: blocked"_qs, u"2 of 20 sites answered HTTP 403"_qs};
        QTest::newRow("different failures, the same status")
            << sites(10, {{HealthGroup::Blocked, 503}, {HealthGroup::BrokenTemplate, 503}})
            << QStringList {u"2 of 12 sites answered HTTP 503"_qs};
        QTest::newRow("the same failure, different statuses")
            << sites(10, {{HealthGroup::BrokenTemplate, 404}, {HealthGroup::BrokenTemplate, 500}})
            << QStringList {u"2 of 12 sites: broken (404, error)"_qs};
        QTest::newRow("every site down") << sites(0, {{HealthGroup::SiteDown, 0}, {HealthGroup::SiteDown, 0}})
                                         << QStringList {u"2 of 2 sites: site down"_qs};
        QTest::newRow("working sites answering 200 are no fault") << sites(30, {}) << none;
    }
    void networkFaults()
    {
        QFETCH(QList<SiteCheck>, run);
        QTEST(bw::health::networkFaults(run), "faults");
    }

    // Two generators seeded 42 must draw the same fifty terms, each two lowercase words and a
    // five-digit number without a leading zero. Requiring more than 45 distinct terms bounds
    // repeats, and seed 43 must start differently from seed 42.
    void madeUpTermsAreFreshAndRepeatableFromASeed()
    {
        QRandomGenerator first(42);
        QRandomGenerator again(42);
        QSet<QString> terms;
        for (int draw = 0; draw < 50; ++draw) {
            const QString term = madeUpTerm(first);
            QCOMPARE(madeUpTerm(again), term);
            QVERIFY2(QRegularExpression(u"^[a-z]+ [a-z]+ [1-9][0-9]{4}$"_qs).match(term).hasMatch(), qPrintable(term));
            terms.insert(term);
        }
        QVERIFY(terms.size() > 45);
        QRandomGenerator other(43);
        QRandomGenerator fresh(42);
        QVERIFY(madeUpTerm(other) != madeUpTerm(fresh));
    }

    // Sends names, terms, evidence and addresses that hold markup, a script address and a
    // spreadsheet formula through every report format. HTML must escape them and drop the script
    // link under a restrictive content policy. CSV must quote fields and end lines with CRLF. JSON
    // lines must keep each text unchanged.
    void reportEscapesAndGroups()
    {
        HealthRun run;
        run.started = QDateTime(QDate(2026, 5, 4), QTime(7, 30));
        SiteCheck hostile = checked(7, HealthGroup::Works);
        hostile.name = u"<script>alert(1)</script>"_qs;
        hostile.known = {{u"Cafe \"Notes\""_qs, page(Verdict::Listed, 200, u"result link"_qs, u"<img src=x onerror=alert(2)>"_qs)}};
        hostile.known[0].page.address = u"javascript:alert(3)"_qs;
        hostile.madeUp.page.address = u"https://works.example/s?q=a&b=<c>"_qs;
        // Unlike the other sites, this one's group and reason come from siteHealth, for a listed
        // known title and a not-listed made-up term.
        hostile.health = siteHealth(hostile.known, hostile.madeUp);
        SiteCheck wall = checked(3, HealthGroup::Blocked, 403);
        wall.name = u"=HYPERLINK(\"x\")"_qs;
        run.sites = {wall, hostile};
        run.networkFaults = {u"2 of 2 sites answered HTTP 403"_qs};

        const QString html = healthReportHtml(run);
        QVERIFY(html.contains(u"Content-Security-Policy\" content=\"default-src 'none'"_qs));
        QVERIFY(!html.contains(u"<script"_qs) && !html.contains(u"<img"_qs));
        QVERIFY(html.contains(u"&lt;script&gt;"_qs));
        QVERIFY(!html.contains(u"href=\"javascript"_qs));
        // The ampersand and angle brackets in the address are escaped inside the attribute, while
        // a web address still becomes a link.
        QVERIFY(html.contains(u"<a href=\"https://works.example/s?q=a&amp;b=&lt;c&gt;\">"_qs));
        QVERIFY(html.contains(u"The network looks at fault"_qs));
        // Groups that need a look come before those that work.
        const qsizetype blocked = html.indexOf(u"<h2>blocked (1)</h2>"_qs);
        const qsizetype works = html.indexOf(u"<h2>works (1)</h2>"_qs);
        QVERIFY(blocked > 0 && works > blocked);

        // Splitting at line feeds leaves each CRLF line with a trailing carriage return, hence the
        // \r at the end of the header.
        const QList<QByteArray> csv = healthCsv(run).split('\n');
        QCOMPARE(csv.at(0), QByteArray("SearchID,Site,Group,PartlyChecked,Search,Term,Verdict,HttpStatus,Address,Reason,"
                                       "Evidence\r"));
        QCOMPARE(csv.size(), 5); // a made-up term for each, a known title for one, and the last line's end
        // The leading apostrophe keeps a spreadsheet from reading the name as a formula, and the
        // quotes inside the field are doubled.
        QVERIFY2(csv.at(1).startsWith("3,\"'=HYPERLINK(\"\"x\"\")\",blocked,no,made-up term,"), csv.at(1).constData());
        QVERIFY2(csv.at(2).startsWith("7,<script>alert(1)</script>,works,no,known title,\"Cafe \"\"Notes\"\"\",listed,200,"),
                 csv.at(2).constData());
        // As JSON lines: the same rows, each text as it is.
        const QList<QByteArray> json =
            bw::results::tableBytes(healthTable(run), bw::results::TableFormat::JsonLines).split('\n');
        // Each of the three rows ends with a line feed, which leaves an empty fourth piece.
        QCOMPARE(json.size(), 4);
        const QJsonObject wallSearch = QJsonDocument::fromJson(json.at(0)).object();
        QCOMPARE(wallSearch.value(u"SearchID"_qs), QJsonValue(3));
        QCOMPARE(wallSearch.value(u"Site"_qs), QJsonValue(u"=HYPERLINK(\"x\")"_qs));
        QCOMPARE(wallSearch.value(u"HttpStatus"_qs), QJsonValue(403));
        QCOMPARE(wallSearch.value(u"Search"_qs), QJsonValue(u"made-up term"_qs));
        const QJsonObject known = QJsonDocument::fromJson(json.at(1)).object();
        // Each JSON object has exactly one key per CSV column.
        QCOMPARE(known.keys().size(), healthCsvColumns.size());
        QCOMPARE(known.value(u"Term"_qs), QJsonValue(u"Cafe \"Notes\""_qs));
        // Text that the HTML report escapes stays raw here, since JSON carries it as a string
        // value.
        QCOMPARE(known.value(u"Evidence"_qs), QJsonValue(u"<img src=x onerror=alert(2)>"_qs));
        QCOMPARE(known.value(u"Address"_qs), QJsonValue(u"javascript:alert(3)"_qs));
    }
};

// QTEST_APPLESS_MAIN runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestSiteHealth)
#include "tst_sitehealth.moc"
