/*
 * Checks the rules that judge whether a search page lists a program. These are text normalisation,
 * whole-word matching, whether a link leads away from the search page, and decide(), which turns
 * PageFacts, the search term and optional SiteHints into a Decision with a verdict, a match count,
 * a challenge flag and a reason. It also checks factsFromJson, which reads the page script's JSON
 * into PageFacts, and the parser and loader of SiteHintsTable. The builders in the anonymous
 * namespace give every case the same search page, status 200 and title, so each data row states
 * only what differs. The last test ties the shipped hints file to the shipped site list.
 */
#include "search/PageFacts.h"
#include "search/SiteHints.h"
#include "search/TermMatch.h"
#include "search/VerdictRules.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QSet>
#include <QTest>

using namespace bw::search;
using bw::test::TestEnvironment;

namespace {

// The term every verdict and leadsAway case is judged against; its accent makes normalisation take
// part in each match.
const QString term = QStringLiteral("Café Notes");
// The page that page() reports as loaded and the base the leadingAway rows judge links against.
const QString searchPage = QStringLiteral("https://downloads.example/search?q=Caf%C3%A9+Notes");

// Builds an ordinary result link; cases that need a heading, a page-chrome link or a link outside
// the results change those fields on a copy.
PageLink link(const QString &text, const QString &address)
{
    return {text, address, {}, false, true};
}

// text and mainText both get the same text, so a rule reading either sees the row's wording;
// status defaults to 200, so only the error rows pass one.
PageFacts page(const QString &text, const QList<PageLink> &links = {}, int status = 200)
{
    PageFacts facts;
    facts.httpStatus = status;
    facts.readable = true;
    facts.address = searchPage;
    facts.title = QStringLiteral("Search - Downloads");
    facts.text = text;
    facts.mainText = text;
    facts.links = links;
    return facts;
}

// Leaves everything but the load error at its defaults, so these rows show what decide() does when
// nothing of the page was read.
PageFacts failedLoad(LoadError error)
{
    PageFacts facts;
    facts.loadError = error;
    return facts;
}

// Collects the host of the sixth tab-separated field of each non-comment line in data/sites.tsv,
// skipping lines with fewer than six fields. If the file cannot be opened the list is empty, and
// every hint checked in shippedHintsNameShippedSites then fails rather than passes.
QStringList hostsOfShippedSites()
{
    QFile sites(TestEnvironment::sourcePath(QStringLiteral("data/sites.tsv")));
    if (!sites.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList hosts;
    for (const QString &line : QString::fromUtf8(sites.readAll()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() >= 6 && !line.startsWith(QLatin1Char('#')))
            hosts.append(QUrl(fields[5]).host());
    }
    return hosts;
}

} // namespace

// Registering the search types lets QTest data columns and QFETCH carry them.
Q_DECLARE_METATYPE(PageFacts)
Q_DECLARE_METATYPE(SiteHints)
Q_DECLARE_METATYPE(Verdict)

class TestVerdictRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first row traces " Café \t\n NOTES " to "cafe notes": the é loses its accent, NOTES is
    // lowercased, the blanks at both ends are trimmed and the run of space, tab and newline
    // between the words becomes one space.
    void normalisation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("case, accent, blanks") << " Café \t\n NOTES " << "cafe notes";
        QTest::newRow("combining accent") << "Cafe\u0301 Notes" << "cafe notes";
        QTest::newRow("no-break space") << "Café\u00a0Notes" << "cafe notes";
        // Invisible characters such as the soft hyphen and zero-width space are removed, not
        // turned into spaces, so "Ca" and "fé" join again.
        QTest::newRow("soft hyphen and zero-width space") << "Ca\u00adfé\u200b Notes" << "cafe notes";
        // The fi ligature expands to two letters and full-width letters fold to plain lowercase
        // ones.
        QTest::newRow("ligature and full-width letters") << "\ufb01le ＮＯＴＥＳ" << "file notes";
        QTest::newRow("curly apostrophe") << "Couldn\u2019t" << "couldn't";
    }

    void normalisation()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalised);
        QCOMPARE(normaliseText(text), normalised);
    }

    // A needle counts only when it is not glued to a word or number on either side; "second
    // occurrence whole" shows the search keeps looking after a glued match.
    void wholeWords_data()
    {
        QTest::addColumn<QString>("haystack");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("found");
        QTest::newRow("alone") << "cafe notes" << "cafe notes" << true;
        QTest::newRow("among words") << "get cafe notes 3.2 now" << "cafe notes" << true;
        QTest::newRow("glued after") << "cafe notesmith" << "cafe notes" << false;
        QTest::newRow("glued before") << "mycafe notes" << "cafe notes" << false;
        QTest::newRow("second occurrence whole") << "cafe notesmith, cafe notes" << "cafe notes" << true;
        // A needle that ends in signs, such as "c++", still matches when a space follows it.
        QTest::newRow("signs at the end") << "c++ builder" << "c++" << true;
        // The digit 1 glued in front makes "0 results" inside "10 results" no match.
        QTest::newRow("number inside a number") << "10 results" << "0 results" << false;
        QTest::newRow("empty needle") << "anything" << "" << false;
    }

    void wholeWords()
    {
        QFETCH(QString, haystack);
        QFETCH(QString, needle);
        QFETCH(bool, found);
        QCOMPARE(containsWords(haystack, needle), found);
    }

    // leadsAway(target, page, term) tells whether a link goes somewhere other than the search
    // itself. Entry pages count on any host. Links back into the same search do not count: another
    // query, a next page or an anchor. Script and mail links do not count, and neither do search
    // addresses on other sites. hashPage routes inside the fragment and pathPage puts the term in
    // the path, so the same rules are checked for both layouts.
    void leadingAway_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("away");
        const QString hashPage = QStringLiteral("https://scoop.example/#/apps?q=cafe%20notes");
        const QString pathPage = QStringLiteral("https://soft.example/s/cafe-notes/");
        QTest::newRow("entry page") << searchPage << "https://downloads.example/app/cafe-notes" << true;
        QTest::newRow("entry on another host") << searchPage << "https://cafe-notes.example.org/" << true;
        QTest::newRow("same page, another query") << searchPage << "https://downloads.example/search?q=cafe+notes+free"
                                                  << false;
        QTest::newRow("same page, next page") << searchPage << "https://downloads.example/search/?page=2" << false;
        QTest::newRow("anchor on the page") << searchPage << searchPage + "#results" << false;
        QTest::newRow("script link") << searchPage << "javascript:void(0)" << false;
        QTest::newRow("mail link") << searchPage << "mailto:sales@downloads.example" << false;
        QTest::newRow("search engine") << searchPage << "https://www.google.com/search?q=Caf%C3%A9+Notes" << false;
        QTest::newRow("forum search") << searchPage << "https://forum.example/search.php?keywords=cafe+notes" << false;
        QTest::newRow("home page search") << searchPage << "https://other.example/?s=cafe+notes" << false;
        // A query holding the term does not by itself make a link a search; this download link
        // still leads away.
        QTest::newRow("term in a download query") << searchPage << "https://downloads.example/get?file=cafe-notes.zip"
                                                  << true;
        // With a hash route the fragment is judged like a path. A route to an entry leads away;
        // the same route with another query, or a bare anchor, does not.
        QTest::newRow("route to an entry") << hashPage << "https://scoop.example/#/apps/main/cafe-notes" << true;
        QTest::newRow("route to the same search") << hashPage << "https://scoop.example/#/apps?q=cafe+notes&p=2"
                                                  << false;
        QTest::newRow("anchor on a routed page") << hashPage << "https://scoop.example/#top" << false;
        // Under a path-style search, addresses below the same /s/ prefix count as related searches
        // or further result pages, so only the link outside it leads away.
        QTest::newRow("search path, related search") << pathPage << "https://soft.example/s/cafe-notes-free/" << false;
        QTest::newRow("search path, next page") << pathPage << "https://soft.example/s/cafe-notes/2/" << false;
        QTest::newRow("search path, entry") << pathPage << "https://soft.example/cafe-notes/download/" << true;
    }

    void leadingAway()
    {
        QFETCH(QString, page);
        QFETCH(QString, target);
        QFETCH(bool, away);
        // The term is normalised before the call, so leadsAway is tested with the form the
        // matching rules use.
        QCOMPARE(leadsAway(QUrl(target), QUrl(page), normaliseText(term)), away);
    }

    // Each row gives the facts, the site hints, the expected verdict, the expected count of
    // distinct matching entries and whether the block is a browser challenge.
    void verdicts_data()
    {
        QTest::addColumn<PageFacts>("facts");
        QTest::addColumn<SiteHints>("hints");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<int>("matches");
        QTest::addColumn<bool>("challenge");

        // entry, sameEntry and sameEntryAgain share one address, so "two links to one entry"
        // counts 1. otherEntry's combining accent and run of spaces normalise to "cafe notes
        // portable", so together with entry it gives 2.
        const PageLink entry = link(QStringLiteral("Café Notes 3.2"), QStringLiteral("https://downloads.example/app/1"));
        const PageLink sameEntry = link(QStringLiteral("Download"), entry.address);
        const PageLink sameEntryAgain = link(QStringLiteral("CAFE NOTES"), entry.address);
        const PageLink otherEntry =
            link(QStringLiteral("Cafe\u0301   notes portable"), QStringLiteral("https://downloads.example/app/2"));
        const SiteHints none;

        QTest::newRow("one entry") << page("Results", {entry}) << none << Verdict::Listed << 1 << false;
        QTest::newRow("two links to one entry")
            << page("Results", {entry, sameEntry, sameEntryAgain}) << none << Verdict::Listed << 1 << false;
        QTest::newRow("two entries, case, accents, blanks")
            << page("Results", {entry, otherEntry}) << none << Verdict::Listed << 2 << false;

        // The echo row gathers mentions of the term that are not entries: a link under a results
        // heading, a navigation link, an offer to search the web and a relative link. The relative
        // link resolves against searchPage to the same path with another query. The row expects
        // none of them to count.
        PageLink inHeading = link(QStringLiteral("Café Notes"), QStringLiteral("https://downloads.example/tag/cafe"));
        inHeading.heading = QStringLiteral("Search results for Café Notes");
        PageLink inNavigation = link(QStringLiteral("Café Notes"), QStringLiteral("https://downloads.example/cafe"));
        inNavigation.inPageChrome = true;
        QTest::newRow("echoes only")
            << page("Café Notes\nSearch results for Café Notes",
                    {inHeading, inNavigation,
                     link(QStringLiteral("Search for Café Notes on the web"), QStringLiteral("https://downloads.example/web")),
                     link(QStringLiteral("Café Notes free"), QStringLiteral("/search?q=cafe+notes+free"))})
            << none << Verdict::NotListed << 0 << false;
        QTest::newRow("longer name only")
            << page("Results", {link(QStringLiteral("Café Notesmith"), QStringLiteral("https://downloads.example/x"))})
            << none << Verdict::NotListed << 0 << false;
        // A no-results sentence in the text wins over a matching suggestion link, giving NotListed
        // with 0 matches.
        QTest::newRow("no-results text beats a suggestion")
            << page("No exact matches for Café Notes. You might like:",
                    {link(QStringLiteral("Café Notes Deluxe"), QStringLiteral("https://downloads.example/deluxe"))})
            << none << Verdict::NotListed << 0 << false;
        // SiteHints is built as {resultLinks, noResultsText}. Here the site's own no-results
        // phrase overrides the entry link. In the next row a result-links selector stops a link
        // flagged outside the results from counting.
        QTest::newRow("site's own no-results text")
            << page("Zero hits for your query. Trending:", {entry}) << SiteHints {{}, QStringLiteral("Zero hits")}
            << Verdict::NotListed << 0 << false;
        PageLink outsideResults = entry;
        outsideResults.inResults = false;
        QTest::newRow("entry outside the hinted result area")
            << page("Results", {outsideResults}) << SiteHints {QStringLiteral(".results"), {}} << Verdict::NotListed << 0
            << false;
        // Refusal words such as "access denied" do not block a page that shows a matching entry.
        // On a page made long by 3000 padding characters and showing no entry, the row expects
        // NotListed rather than Blocked.
        QTest::newRow("refusal words in an entry's description")
            << page("Café Notes: no more access denied errors", {entry}) << none << Verdict::Listed << 1 << false;
        QTest::newRow("refusal words on a long page")
            << page("Other tools: fix access denied errors. " + QString(3000, QLatin1Char('x')), {}) << none
            << Verdict::NotListed << 0 << false;
        // A page with no text, links or title, or one marked unreadable, yields Unknown rather
        // than NotListed.
        PageFacts empty = page({});
        empty.title.clear();
        QTest::newRow("empty page") << empty << none << Verdict::Unknown << 0 << false;
        PageFacts unreadable = page({});
        unreadable.readable = false;
        QTest::newRow("page not read") << unreadable << none << Verdict::Unknown << 0 << false;

        // Blocks split by the challenge flag: captcha and traffic notices are plain blocks, while
        // browser-check wording sets challenge, with or without a 403 or 503 status.
        QTest::newRow("captcha") << page("Please verify you are human") << none << Verdict::Blocked << 0 << false;
        QTest::newRow("unusual traffic")
            << page("Our systems have detected unusual traffic from your network") << none << Verdict::Blocked << 0
            << false;
        QTest::newRow("browser check") << page("Checking your browser before accessing the site") << none
                                       << Verdict::Blocked << 0 << true;
        // Status outranks links: 403 and 429 are Blocked even with an entry shown, 404, 410, 500
        // and 502 are Error, and 400 is Unknown. A 503 is Blocked only when its text is a
        // challenge or captcha; otherwise it is Error.
        QTest::newRow("HTTP 403") << page({}, {}, 403) << none << Verdict::Blocked << 0 << false;
        QTest::newRow("HTTP 403 browser check")
            << page("Just a moment...", {}, 403) << none << Verdict::Blocked << 0 << true;
        QTest::newRow("HTTP 429") << page("Slow down", {entry}, 429) << none << Verdict::Blocked << 0 << false;
        QTest::newRow("HTTP 503 challenge")
            << page("Checking your browser", {}, 503) << none << Verdict::Blocked << 0 << true;
        QTest::newRow("HTTP 503 captcha") << page("Complete the captcha", {}, 503) << none << Verdict::Blocked << 0
                                          << false;
        QTest::newRow("HTTP 503 maintenance")
            << page("Down for maintenance", {}, 503) << none << Verdict::Error << 0 << false;
        QTest::newRow("HTTP 404") << page("Not found", {entry}, 404) << none << Verdict::Error << 0 << false;
        QTest::newRow("HTTP 410") << page({}, {}, 410) << none << Verdict::Error << 0 << false;
        QTest::newRow("HTTP 500") << page({}, {}, 500) << none << Verdict::Error << 0 << false;
        QTest::newRow("HTTP 502") << page({}, {}, 502) << none << Verdict::Error << 0 << false;
        QTest::newRow("HTTP 400") << page({}, {}, 400) << none << Verdict::Unknown << 0 << false;
        // A load error with nothing read gives Error. A timeout on a readable page that still
        // shows an entry, with status 0, is Listed with 1 match.
        QTest::newRow("refused") << failedLoad(LoadError::Network) << none << Verdict::Error << 0 << false;
        QTest::newRow("certificate") << failedLoad(LoadError::Certificate) << none << Verdict::Error << 0 << false;
        QTest::newRow("time-out") << failedLoad(LoadError::Timeout) << none << Verdict::Error << 0 << false;
        PageFacts slowButShown = page("Results", {entry}, 0);
        slowButShown.loadError = LoadError::Timeout;
        QTest::newRow("time-out with the entry shown") << slowButShown << none << Verdict::Listed << 1 << false;
    }

    void verdicts()
    {
        QFETCH(PageFacts, facts);
        QFETCH(SiteHints, hints);
        QFETCH(Verdict, verdict);
        QFETCH(int, matches);
        QFETCH(bool, challenge);
        // Besides verdict, count and challenge flag, every decision must carry a non-empty reason.
        const Decision decision = decide(facts, term, hints);
        QCOMPARE(decision.verdict, verdict);
        QCOMPARE(decision.matches, matches);
        QCOMPARE(decision.challenge, challenge);
        QVERIFY(!decision.reason.isEmpty());
    }

    // Words inside the term are not read as refusal text, so a no-results page for a term
    // containing "access denied" is NotListed, not Blocked. A term of only blanks gives Unknown
    // even with a link whose text is the real term.
    void theTermItselfIsNeverARefusal()
    {
        const PageFacts noResults = page("No results for access denied fixer");
        QCOMPARE(decide(noResults, QStringLiteral("Access Denied Fixer"), {}).verdict, Verdict::NotListed);
        QCOMPARE(decide(page("Results", {link(term, QStringLiteral("https://x.example/a"))}), QStringLiteral("  "), {}).verdict,
                 Verdict::Unknown);
    }

    // A short "Loading…" page with no links is Unknown and marked as a placeholder. Once a
    // matching link is drawn, the verdict is Listed and the flag clears. A long page that merely
    // mentions loading is no placeholder.
    void aLoadingPlaceholderIsNoVerdictYet()
    {
        const Decision loading = decide(page("Loading…"), term, {});
        QCOMPARE(loading.verdict, Verdict::Unknown);
        QVERIFY(loading.placeholder);
        const Decision drawn = decide(page("Loading more…", {link(term, QStringLiteral("https://x.example/a"))}), term, {});
        QCOMPARE(drawn.verdict, Verdict::Listed);
        QVERIFY(!drawn.placeholder);
        QVERIFY(!decide(page("Nothing loading here, but a long page. " + QString(200, QLatin1Char('x'))), term, {})
                     .placeholder);
    }

    // The JSON key chrome maps to inPageChrome; a link without chrome or inResults gets false and
    // true. Empty input, null, a top-level array and truncated JSON all give unreadable facts.
    void factsFromThePageScript()
    {
        const PageFacts facts = factsFromJson(
            "{\"address\":\"http://h/s?q=x\",\"title\":\"T\",\"text\":\"Body\",\"links\":["
            "{\"text\":\"A\",\"address\":\"http://h/a\",\"heading\":\"H\",\"chrome\":true,\"inResults\":false},"
            "{\"text\":\"B\",\"address\":\"http://h/b\"}]}");
        QVERIFY(facts.readable);
        QCOMPARE(facts.address, QStringLiteral("http://h/s?q=x"));
        QCOMPARE(facts.title, QStringLiteral("T"));
        QCOMPARE(facts.text, QStringLiteral("Body"));
        QCOMPARE(facts.links.size(), 2);
        QCOMPARE(facts.links[0].heading, QStringLiteral("H"));
        QVERIFY(facts.links[0].inPageChrome);
        QVERIFY(!facts.links[0].inResults);
        QVERIFY(!facts.links[1].inPageChrome);
        QVERIFY(facts.links[1].inResults);
        for (const QByteArray &bad : {QByteArray(), QByteArray("null"), QByteArray("[1]"), QByteArray("{\"text\":")})
            QVERIFY(!factsFromJson(bad).readable);
    }

    void hintsFile()
    {
        const SiteHintsTable table = SiteHintsTable::parse(QStringLiteral(
            "# comment\r\nHost\tResultLinks\tNoResults\r\n\r\n"
            "www.pypi.example\ta[href*=\"/project/\"]\tThere were no results\r\n"
            "store.example\t.results a\r\n"
            "\tno host\tskipped\n"
            "extra.example\ta\tb\tone field too many\n"));
        QCOMPARE(table.size(), 2);
        const SiteHints pypi = table.forAddress(QUrl(QStringLiteral("https://pypi.example/search/?q=x")));
        QCOMPARE(pypi.resultLinks, QStringLiteral("a[href*=\"/project/\"]"));
        QCOMPARE(pypi.noResultsText, QStringLiteral("There were no results"));
        QCOMPARE(table.forAddress(QUrl(QStringLiteral("https://WWW.Store.example/s"))).resultLinks,
                 QStringLiteral(".results a"));
        QVERIFY(table.forAddress(QUrl(QStringLiteral("https://sub.store.example/s"))).resultLinks.isEmpty());
        QVERIFY(table.forAddress(QUrl(QStringLiteral("https://extra.example/"))).resultLinks.isEmpty());

        // Without the file every site falls back on the general rules, and the log says why.
        const TestEnvironment env;
        QCOMPARE(SiteHintsTable::load(env.path(QStringLiteral("missing.tsv"))).size(), 0);
        const QStringList log = env.errorLogLines();
        QCOMPARE(log.size(), 1);
        QVERIFY(log[0].contains(QStringLiteral("missing.tsv")));
    }

    void shippedHintsNameShippedSites()
    {
        const QString path = TestEnvironment::sourcePath(QStringLiteral("data/") + siteHintsFileName);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // SkipEmptyParts drops blank lines, which the parser also skips, so the count compares
        // like with like.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const SiteHintsTable table = SiteHintsTable::load(path);
        QVERIFY(table.size() >= 10);
        QSet<QString> shipped;
        for (const QString &host : hostsOfShippedSites())
            shipped.insert(host.startsWith(QLatin1String("www.")) ? host.mid(4) : host);
        qsizetype hinted = 0;
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("Host\t")))
                continue;
            const QString host = line.section(QLatin1Char('\t'), 0, 0);
            QVERIFY2(shipped.contains(host), qPrintable(host + " is not the host of a shipped site's result page"));
            QVERIFY(!table.forAddress(QUrl(QStringLiteral("https://") + host + "/")).resultLinks.isEmpty());
            ++hinted;
        }
        QCOMPARE(table.size(), hinted);
    }
};

// The verdict rules need no application object, so the appless main is enough.
QTEST_APPLESS_MAIN(TestVerdictRules)
#include "tst_verdictrules.moc"
