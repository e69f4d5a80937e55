/*
 * Checks the rules that decide whether a download site's search page lists a term, from the text
 * helpers up to the full decision. Small tests pin down normaliseText, containsWords, leadsAway,
 * rowName and standsInTheWay. verdicts_data and pageShapes_data then build PageFacts by hand with
 * page, pageLink, with and the cell helpers, and run them through decide for the term Café Notes.
 * They check the verdict, match count, challenge flag, reason and evidence. The last tests parse
 * page-script JSON into PageFacts and load the site hints table, both from inline text and from
 * the shipped data files.
 */
#include "verdicts/PageFacts.h"
#include "verdicts/SiteHints.h"
#include "verdicts/TermMatch.h"
#include "verdicts/ChallengeWidgets.h"
#include "verdicts/LinkTargets.h"
#include "verdicts/ResultRows.h"
#include "verdicts/VerdictRules.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QSet>
#include <QTest>

#include <type_traits>

using namespace bw::verdicts;

using bw::test::TestEnvironment;

namespace {

// The term every decision is taken for; its accent and capital letters make each rule prove that
// it matches only after normalisation.
const QString term = QStringLiteral("Café Notes");
// Address that page() gives every fact set: the percent-encoded search for the term. Several rows
// expect it back as their evidence.
const QString searchPage = QStringLiteral("https://downloads.example/search?q=Caf%C3%A9+Notes");

// A link with only its text and address set; every other fact keeps the PageLink default.
PageLink pageLink(const QString &text, const QString &address)
{
    PageLink shown;
    shown.text = text;
    shown.address = address;
    return shown;
}

// The link with one more of its facts set.
template <typename T>
PageLink with(PageLink shown, T PageLink::*fact, const std::type_identity_t<T> &value)
{
    // std::type_identity_t keeps value out of template deduction, so T comes from the member
    // pointer alone. A string literal can then be passed for a QString member, as in with(link,
    // &PageLink::name, "Sync Pack").
    shown.*fact = value;
    return shown;
}

// Cells of a result row: words alone in their block, a link's words, and words
// that share their block with a link.
RowCell cell(const QString &text)
{
    RowCell shown;
    shown.text = text;
    return shown;
}

RowCell linkCell(const QString &text)
{
    RowCell shown = cell(text);
    shown.link = true;
    return shown;
}

RowCell partCell(const QString &text)
{
    RowCell shown = cell(text);
    shown.part = true;
    return shown;
}

// A page that answered with status, was read, sits at searchPage and has a fixed title. text and
// mainText are both set to text, so rows that need the two to differ overwrite mainText
// afterwards.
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

// Only loadError is set; every other fact keeps its default, as for a page whose load never
// completed.
PageFacts failedLoad(LoadError error)
{
    PageFacts facts;
    facts.loadError = error;
    return facts;
}

// Hosts of the shipped sites list. From each line that is not a '#' comment and has at least six
// tab-separated fields, it takes the host of the sixth field. An unreadable file gives an empty
// list, and every hint host would then fail shippedHintsNameShippedSites.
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

// Registered so that QTest::addColumn and QFETCH can carry these types through the data tables.
Q_DECLARE_METATYPE(ChallengeWidget)
Q_DECLARE_METATYPE(PageFacts)
Q_DECLARE_METATYPE(RowCell)
Q_DECLARE_METATYPE(SiteHints)
Q_DECLARE_METATYPE(Verdict)

class TestVerdictRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row shows one folding that normaliseText applies. It lowercases and drops accents,
    // whether precomposed or combining, and collapses runs of blanks and no-break spaces to one
    // space with the ends trimmed. It removes soft hyphens and zero-width spaces and folds
    // ligatures and full-width letters. It also turns typographic apostrophes, quotes and dashes
    // into their ASCII forms.
    void normalisation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("case, accent, blanks") << " Café \t\n NOTES " << "cafe notes";
        QTest::newRow("combining accent") << "Cafe\u0301 Notes" << "cafe notes";
        QTest::newRow("no-break space") << "Café\u00a0Notes" << "cafe notes";
        QTest::newRow("soft hyphen and zero-width space") << "Ca\u00adfé\u200b Notes" << "cafe notes";
        QTest::newRow("ligature and full-width letters") << "\ufb01le ＮＯＴＥＳ" << "file notes";
        QTest::newRow("curly apostrophe") << "Couldn\u2019t" << "couldn't";
        QTest::newRow("typographic quotes")
            << "\u201cCaf\u00e9 Notes\u201d \u201eNotes\u201c \u00abNotes\u00bb \u300cNotes\u300d"
            << "\"cafe notes\" \"notes\" \"notes\" \"notes\"";
        QTest::newRow("dashes") << "Caf\u00e9 Notes \u2013 3.2 \u2014 free\u2011ware" << "cafe notes - 3.2 - free-ware";
    }

    void normalisation()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalised);
        QCOMPARE(normaliseText(text), normalised);
    }

    // containsWords needs a word boundary at both ends of the needle, so the 'glued' rows fail
    // while a later whole occurrence still counts. A needle ending in signs matches before a
    // space. A digit in front joins the word, so '10 results' does not hold '0 results', and an
    // empty needle is never found.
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
        QTest::newRow("signs at the end") << "c++ builder" << "c++" << true;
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

    // leadsAway tells whether a link goes to an entry rather than back to the search. Links that
    // only change the query, page, anchor or sort stay, as do script and mail links and other
    // search engines or site searches. Entry pages on this or another host lead away.
    void leadingAway_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("away");
        // Pages whose search lives in the fragment route or in the path, so the rules must find
        // the term there rather than in the query.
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
        // The term inside a query does not make a link a search: a download query naming the file
        // still leads away.
        QTest::newRow("term in a download query") << searchPage << "https://downloads.example/get?file=cafe-notes.zip"
                                                  << true;
        QTest::newRow("route to an entry") << hashPage << "https://scoop.example/#/apps/main/cafe-notes" << true;
        QTest::newRow("route to the same search") << hashPage << "https://scoop.example/#/apps?q=cafe+notes&p=2"
                                                  << false;
        QTest::newRow("anchor on a routed page") << hashPage << "https://scoop.example/#top" << false;
        QTest::newRow("search path, related search") << pathPage << "https://soft.example/s/cafe-notes-free/" << false;
        QTest::newRow("search path, next page") << pathPage << "https://soft.example/s/cafe-notes/2/" << false;
        QTest::newRow("search path, entry") << pathPage << "https://soft.example/cafe-notes/download/" << true;
        // Results and search paths stay while they carry the term, in any spelling, even with a
        // sort key, facet or page number after it; the same path carrying another term leads away.
        QTest::newRow("results path, sorted") << searchPage << "https://downloads.example/results/Caf%C3%A9+Notes/date" << false;
        QTest::newRow("results path, a facet") << searchPage << "https://downloads.example/results/cafe-notes/os/windows" << false;
        QTest::newRow("search path, paged") << searchPage << "https://downloads.example/search/cafe-notes/page/2" << false;
        QTest::newRow("results path of another term") << searchPage << "https://downloads.example/results/jot-pad" << true;
        // Sites that route every page through one script: a different key, such as name or title,
        // naming the term points at an entry. The search key with sorting added, or a tag archive,
        // stays.
        const QString routed = QStringLiteral("https://pkg.example/pkgs/index.php?q=caf%C3%A9+notes");
        QTest::newRow("query-routed entry by name") << routed << "https://pkg.example/pkgs/index.php?name=cafe-notes" << true;
        QTest::newRow("query-routed entry by title")
            << "https://wiki.example/w/index.php?search=Caf%C3%A9+Notes" << "https://wiki.example/w/index.php?title=Caf%C3%A9_Notes"
            << true;
        QTest::newRow("query-routed search, sorted") << routed << "https://pkg.example/pkgs/index.php?q=cafe+notes&sort=date"
                                                     << false;
        QTest::newRow("query-routed tag") << "https://blog.example/?s=cafe+notes" << "https://blog.example/?tag=cafe-notes"
                                          << false;
    }

    void leadingAway()
    {
        QFETCH(QString, page);
        QFETCH(QString, target);
        QFETCH(bool, away);
        // The term is passed already normalised, and the page address is the base the target is
        // judged against.
        QCOMPARE(leadsAway(QUrl(target), QUrl(page), normaliseText(term)), away);
    }

    // What a row's cells name it, as a reader of the listing takes it.
    void rowNames_data()
    {
        QTest::addColumn<QList<RowCell>>("cells");
        QTest::addColumn<QString>("name");
        // Copy of a cell with its column heading set, for rows whose cells sit under headed
        // columns.
        const auto under = [](RowCell shown, const QString &column) {
            shown.column = column;
            return shown;
        };
        // A caption link flagged as the row's name element; in its row it wins over the plain cell
        // before it.
        RowCell title = linkCell(QStringLiteral("Inside Lisbon's coffee houses"));
        title.name = true;
        // Link cells holding an icon, NFO, a size or an age are passed over for the one plain cell
        // with the release name.
        QTest::newRow("subject cell beside detail links")
            << QList<RowCell> {linkCell({}), cell("Café.Notes.v3.2-LZR"), linkCell("NFO"), linkCell(""), linkCell("112.4 MB"),
                               linkCell("3d"), cell("41")}
            << "Café.Notes.v3.2-LZR";
        QTest::newRow("card line beside a magnet icon and a date")
            << QList<RowCell> {cell("Café Notes 3.2.1 Portable"), linkCell("NFO"), linkCell("Magnet link"), linkCell("412 MB"),
                               partCell("2024-05-02")}
            << "Café Notes 3.2.1 Portable";
        QTest::newRow("words on the line of detail links")
            << QList<RowCell> {partCell("Café Notes 3.2 Portable"), linkCell("NFO"), linkCell("\u2b07"), partCell("14 MB")}
            << "Café Notes 3.2 Portable";
        // With several plain cells the first is the name here; the version and date cells after it
        // are not joined to it.
        QTest::newRow("release cell before its platform links")
            << QList<RowCell> {cell("Café Notes"), cell("3.2.0"), cell("2 March 2024"), linkCell("Windows"), linkCell("macOS"),
                               linkCell("Source")}
            << "Café Notes";
        QTest::newRow("name element before a caption") << QList<RowCell> {cell("Café Notes"), title} << title.text;
        QTest::newRow("column of names past a category link")
            << QList<RowCell> {under(linkCell("Applications"), "Category"), under(cell("Café Notes 3.2"), "Name"),
                               under(linkCell("\u2b07"), {})}
            << "Café Notes 3.2";
        // A link with a name of its own beats words that only mention the term, so both rows name
        // the other product, Jot Pad.
        QTest::newRow("a link that says more than the words before it")
            << QList<RowCell> {cell("Works great with Café Notes and others"), linkCell("Jot Pad"), partCell("Free")}
            << "Jot Pad";
        QTest::newRow("words around a named link") << QList<RowCell> {partCell("Try"), linkCell("Jot Pad"), partCell("it reads Café Notes")}
                                                   << "Jot Pad";
        // Description sentences and rows of details alone give an empty name rather than the
        // longest cell.
        QTest::newRow("a description sentence")
            << QList<RowCell> {linkCell("Download"), cell("Imports notes exported from Café Notes.")} << QString();
        QTest::newRow("a long description")
            << QList<RowCell> {linkCell("Get it"),
                               cell("A small and friendly program that keeps notes lists and files of Café Notes in order")}
            << QString();
        QTest::newRow("details alone")
            << QList<RowCell> {linkCell("Download"), cell("12 MB"), cell("3 days ago"), cell("17 Sep 2023")} << QString();
    }

    void rowNames()
    {
        QFETCH(QList<RowCell>, cells);
        QFETCH(QString, name);
        // The braces build a result row from the cell list.
        QCOMPARE(rowName({cells}), name);
    }

    // In these rows standsInTheWay is true only for a shown widget outside a dialog. A hidden
    // widget, one in a dialog, and one in a sign-up, log-in, comment or newsletter form do not
    // count; the form words and the password and text-area flags tell those forms apart.
    void challengeWidgets_data()
    {
        QTest::addColumn<ChallengeWidget>("widget");
        QTest::addColumn<bool>("inTheWay");
        QTest::newRow("the page's challenge form")
            << ChallengeWidget {true, false, QStringLiteral("challenge-form /cdn-cgi/challenge-platform/verify"), false, false} << true;
        QTest::newRow("a widget alone") << ChallengeWidget {true, false, {}, false, false} << true;
        QTest::newRow("hidden") << ChallengeWidget {false, false, {}, false, false} << false;
        QTest::newRow("in a dialog") << ChallengeWidget {true, true, {}, false, false} << false;
        QTest::newRow("sign-up form") << ChallengeWidget {true, false, QStringLiteral("register-form /account/register"), true, false}
                                      << false;
        QTest::newRow("log-in form by its name") << ChallengeWidget {true, false, QStringLiteral("loginForm"), false, false} << false;
        QTest::newRow("comment form") << ChallengeWidget {true, false, QStringLiteral("commentform /wp-comments-post.php"), false, true}
                                      << false;
        QTest::newRow("newsletter form") << ChallengeWidget {true, false, QStringLiteral("newsletter-signup"), false, false} << false;
    }

    void challengeWidgets()
    {
        QFETCH(ChallengeWidget, widget);
        QFETCH(bool, inTheWay);
        QCOMPARE(standsInTheWay(widget), inTheWay);
    }

    void verdicts_data()
    {
        QTest::addColumn<PageFacts>("facts");
        QTest::addColumn<SiteHints>("hints");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<int>("matches");
        QTest::addColumn<bool>("challenge");

        // entry, sameEntry and sameEntryAgain share one address, so together they make one match.
        // otherEntry spells the term with a combining accent and extra blanks at another address,
        // making a second.
        const PageLink entry = pageLink(QStringLiteral("Café Notes 3.2"), QStringLiteral("https://downloads.example/app/1"));
        const PageLink sameEntry = pageLink(QStringLiteral("Download"), entry.address);
        const PageLink sameEntryAgain = pageLink(QStringLiteral("CAFE NOTES"), entry.address);
        const PageLink otherEntry =
            pageLink(QStringLiteral("Cafe\u0301   notes portable"), QStringLiteral("https://downloads.example/app/2"));
        const SiteHints none;

        QTest::newRow("one entry") << page("Results", {entry}) << none << Verdict::Listed << 1 << false;
        QTest::newRow("two links to one entry")
            << page("Results", {entry, sameEntry, sameEntryAgain}) << none << Verdict::Listed << 1 << false;
        QTest::newRow("two entries, case, accents, blanks")
            << page("Results", {entry, otherEntry}) << none << Verdict::Listed << 2 << false;

        PageLink inHeading = pageLink(QStringLiteral("Café Notes"), QStringLiteral("https://downloads.example/tag/cafe"));
        inHeading.heading = QStringLiteral("Search results for Café Notes");
        PageLink inNavigation = pageLink(QStringLiteral("Café Notes"), QStringLiteral("https://downloads.example/cafe"));
        inNavigation.inPageChrome = true;
        // Every link here only echoes the search: under a results heading, in page chrome, a
        // search-the-web link and a relative link to a related search. None counts.
        QTest::newRow("echoes only")
            << page("Café Notes\nSearch results for Café Notes",
                    {inHeading, inNavigation,
                     pageLink(QStringLiteral("Search for Café Notes on the web"), QStringLiteral("https://downloads.example/web")),
                     pageLink(QStringLiteral("Café Notes free"), QStringLiteral("/search?q=cafe+notes+free"))})
            << none << Verdict::NotListed << 0 << false;
        QTest::newRow("longer name only")
            << page("Results", {pageLink(QStringLiteral("Café Notesmith"), QStringLiteral("https://downloads.example/x"))})
            << none << Verdict::NotListed << 0 << false;
        // Page wording that says nothing matched outranks a suggested link whose name holds the
        // term.
        QTest::newRow("no-results text beats a suggestion")
            << page("No exact matches for Café Notes. You might like:",
                    {pageLink(QStringLiteral("Café Notes Deluxe"), QStringLiteral("https://downloads.example/deluxe"))})
            << none << Verdict::NotListed << 0 << false;
        // A site hint's own no-results phrase decides even when an entry link is on the page.
        QTest::newRow("site's own no-results text")
            << page("Zero hits for your query. Trending:", {entry}) << SiteHints {{}, QStringLiteral("Zero hits"), {}}
            << Verdict::NotListed << 0 << false;
        PageLink outsideResults = entry;
        outsideResults.inResults = false;
        // With a result-area hint, a link flagged as outside the results no longer counts.
        QTest::newRow("entry outside the hinted result area")
            << page("Results", {outsideResults}) << SiteHints {QStringLiteral(".results"), {}, {}} << Verdict::NotListed << 0
            << false;
        // Refusal wording beside a real entry is just description. On a page of over 3000
        // characters with no entry it is not read as a block either; the verdict is NotListed.
        QTest::newRow("refusal words in an entry's description")
            << page("Café Notes: no more access denied errors", {entry}) << none << Verdict::Listed << 1 << false;
        QTest::newRow("refusal words on a long page")
            << page("Other tools: fix access denied errors. " + QString(3000, QLatin1Char('x')), {}) << none
            << Verdict::NotListed << 0 << false;
        // No text, no title and no links give Unknown, as does a page marked unreadable.
        PageFacts empty = page({});
        empty.title.clear();
        QTest::newRow("empty page") << empty << none << Verdict::Unknown << 0 << false;
        PageFacts unreadable = page({});
        unreadable.readable = false;
        QTest::newRow("page not read") << unreadable << none << Verdict::Unknown << 0 << false;

        // Captcha-style and unusual-traffic wording block without a challenge; browser-check
        // wording sets challenge too.
        QTest::newRow("captcha") << page("Please verify you are human") << none << Verdict::Blocked << 0 << false;
        QTest::newRow("unusual traffic")
            << page("Our systems have detected unusual traffic from your network") << none << Verdict::Blocked << 0
            << false;
        QTest::newRow("browser check") << page("Checking your browser before accessing the site") << none
                                       << Verdict::Blocked << 0 << true;
        // Status rows: 403 and 429 block, even with an entry on the page. 503 blocks only beside
        // captcha or browser-check wording and is otherwise an error. 404, 410, 500 and 502 are
        // errors, and 400 decides nothing.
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
        // Failed loads are errors, except a time-out whose page was already drawn: status 0 with
        // the entry on it still lists.
        QTest::newRow("refused") << failedLoad(LoadError::Network) << none << Verdict::Error << 0 << false;
        QTest::newRow("certificate") << failedLoad(LoadError::Certificate) << none << Verdict::Error << 0 << false;
        QTest::newRow("time-out") << failedLoad(LoadError::Timeout) << none << Verdict::Error << 0 << false;
        PageFacts slowButShown = page("Results", {entry}, 0);
        slowButShown.loadError = LoadError::Timeout;
        QTest::newRow("time-out with the entry shown") << slowButShown << none << Verdict::Listed << 1 << false;

        // Both links sit in row 0, whose plain cell names the term, so the row is one match
        // although neither link's own text names it.
        PageFacts row = page("Releases", {with(pageLink(QStringLiteral("NFO"), QStringLiteral("https://nzb.example/nfo/1")), &PageLink::row, 0),
                                          with(pageLink(QStringLiteral("Download"), QStringLiteral("https://nzb.example/get/1")), &PageLink::row, 0)});
        row.rows = {{{cell(QStringLiteral("Caf\u00e9.Notes.v3.2-LZR")), linkCell(QStringLiteral("NFO")),
                      linkCell(QStringLiteral("Download"))}}};
        QTest::newRow("two links of one row") << row << none << Verdict::Listed << 1 << false;
        // Wording that promises a reload, a refresh tag of 5 seconds, or one reload of a short
        // page each count as a wall with a challenge; a 600-second refresh does not.
        QTest::newRow("a wall that will reload") << page("Verifying\u2026 This page will reload by itself.") << none
                                                 << Verdict::Blocked << 0 << true;
        PageFacts refreshed = page("One moment.");
        refreshed.refreshAfter = 5;
        QTest::newRow("a wall with a refresh tag") << refreshed << none << Verdict::Blocked << 0 << true;
        refreshed.refreshAfter = 600;
        QTest::newRow("a short page refreshed every ten minutes") << refreshed << none << Verdict::NotListed << 0 << false;
        PageFacts reloaded = page("One moment.");
        reloaded.reloads = 1;
        QTest::newRow("a wall that reloaded itself") << reloaded << none << Verdict::Blocked << 0 << true;
    }

    void verdicts()
    {
        QFETCH(PageFacts, facts);
        QFETCH(SiteHints, hints);
        QFETCH(Verdict, verdict);
        QFETCH(int, matches);
        QFETCH(bool, challenge);
        // Every row must come with a reason, whatever the verdict.
        const Decision decision = decide(facts, term, hints);
        QCOMPARE(decision.verdict, verdict);
        QCOMPARE(decision.matches, matches);
        QCOMPARE(decision.challenge, challenge);
        QVERIFY(!decision.reason.isEmpty());
    }

    // The shapes real result pages take, each with the rule that must decide it and
    // what that rule reports having seen.
    void pageShapes_data()
    {
        QTest::addColumn<PageFacts>("facts");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("evidence");

        // Reasons shared by many rows. A NotListed row with noneNamed reports 'N links on the
        // page' as evidence, and a Listed row reports its name, a dash and the address.
        const QString resultLink = QStringLiteral("result link");
        const QString noneNamed = QStringLiteral("no result names the term");
        const QString noResultsText = QStringLiteral("site's no-results text");
        const QString productPage = QStringLiteral("redirected to the product page");
        // Adds one data row; its name is the tag QTest prints, so each must differ.
        const auto row = [](const char *name, const PageFacts &facts, Verdict verdict, const QString &reason,
                            const QString &evidence) {
            QTest::newRow(name) << facts << verdict << reason << evidence;
        };
        // Copy of the facts at another address, as when the search ended somewhere else.
        const auto at = [](const PageFacts &facts, const QString &address) {
            PageFacts moved = facts;
            moved.address = address;
            return moved;
        };
        const QString entry = QStringLiteral("https://downloads.example/app/cafe-notes");

        // A result's name is its own name element, not all the text of its card.
        row("one-link card naming another product",
            page("Themes", {with(pageLink("Sync Pack\nA plugin for Café Notes that syncs", entry), &PageLink::name, "Sync Pack")}),
            Verdict::NotListed, noneNamed, "1 link on the page");
        // With a name fact the card text is ignored: a card named Sync Pack does not list although
        // its text holds the term, while one named Café Notes does and reports that name as
        // evidence.
        row("one-link card of the product",
            page("Apps", {with(pageLink("Café Notes\nA plugin host for notes", entry), &PageLink::name, "Café Notes")}),
            Verdict::Listed, resultLink, "Café Notes \u2014 " + entry);
        // Without a name fact the first line of the link text is the name, so the term on the
        // second line does not count.
        row("first line as the name", page("Apps", {pageLink("Sync Pack\nfor Café Notes", entry)}), Verdict::NotListed,
            noneNamed, "1 link on the page");
        // An action link borrows the name of the card it sits in, and the evidence pairs that name
        // with the link's own address.
        row("action link in the product's row",
            page("Files", {with(pageLink("Download", "https://downloads.example/get/42"), &PageLink::card, "Café Notes 3.2")}),
            Verdict::Listed, resultLink, "Café Notes 3.2 \u2014 https://downloads.example/get/42");
        // Download under the Sync Pack card does not count, and this row expects the magnet link
        // under the term's card not to count either.
        row("action link in another product's row",
            page("Files", {with(pageLink("Download", "https://downloads.example/get/43"), &PageLink::card, "Sync Pack"),
                           with(pageLink("Magnet", "magnet:?xt=urn:btih:0"), &PageLink::card, "Café Notes")}),
            Verdict::NotListed, noneNamed, "2 links on the page");

        // Package indexes write names as slugs.
        for (const char *slug : {"cafe-notes", "cafe_notes", "cafe.notes", "CafeNotes"}) {
            // Dash, underscore, dot and joined camel-case slugs all count as the term; a slug that
            // runs on into a longer word does not.
            const QString address = QStringLiteral("https://pkg.example/project/") + slug + '/';
            row(slug, page("Packages", {pageLink(slug, address)}), Verdict::Listed, resultLink, slug + QStringLiteral(" \u2014 ") + address);
        }
        row("longer slug", page("Packages", {pageLink("cafe-notesmith", "https://pkg.example/project/cafe-notesmith/")}),
            Verdict::NotListed, noneNamed, "1 link on the page");

        // A search that ends on the product's own page.
        PageFacts product = page("Café Notes 3.2\nA notes app.\nDownload", {pageLink("Download", "https://downloads.example/get/7")});
        // searchAddress differs from address, which marks the search as redirected. The landing
        // page counts as the product page because its main heading and title name the term, and
        // the heading becomes the evidence.
        product.searchAddress = searchPage;
        product.title = QStringLiteral("Café Notes 3.2 - Downloads");
        product.mainHeading = QStringLiteral("Café Notes 3.2");
        const QString productAddress = QStringLiteral("https://downloads.example/software/cafe-notes-3-2/");
        row("redirected to the product page", at(product, productAddress), Verdict::Listed, productPage,
            "Café Notes 3.2 \u2014 " + productAddress);
        row("redirected to the product page on www", at(product, "https://www.downloads.example/p/7"), Verdict::Listed,
            productPage, "Café Notes 3.2 \u2014 https://www.downloads.example/p/7");
        // Redirects to the home page, another search page, another site, a results path or a page
        // headed in search wording are not product pages, so the lone Download link decides and
        // names nothing.
        row("redirected to the home page", at(product, "https://downloads.example/"), Verdict::NotListed, noneNamed,
            "1 link on the page");
        row("redirected to another search page", at(product, "https://downloads.example/find/?query=cafe+notes"),
            Verdict::NotListed, noneNamed, "1 link on the page");
        row("redirected to another site", at(product, "https://parked.example/cafe-notes"), Verdict::NotListed,
            noneNamed, "1 link on the page");
        PageFacts searchHeaded = product;
        searchHeaded.mainHeading = QStringLiteral("Search: Café Notes (2 results)");
        searchHeaded.title = QStringLiteral("Search: Café Notes (2 results) - Downloads");
        row("redirected to a results path", at(searchHeaded, "https://downloads.example/results/Caf%C3%A9+Notes"),
            Verdict::NotListed, noneNamed, "1 link on the page");
        row("redirected to a page headed by search wording", at(searchHeaded, "https://downloads.example/q/cafe-notes-3-2/"),
            Verdict::NotListed, noneNamed, "1 link on the page");
        // With address equal to searchAddress no redirect happened, so the product-page rule does
        // not apply.
        row("not redirected", at(product, searchPage), Verdict::NotListed, noneNamed, "1 link on the page");

        // Sites that route every page through one path by its query.
        const QString portal = QStringLiteral("https://portal.example/index.php?act=search&q=Caf%C3%A9+Notes");
        const QString view = QStringLiteral("https://portal.example/index.php?act=view&id=42");
        // Search and entry share index.php and differ by the act value, so the view link leads
        // away. Paged or re-spelled search links do not.
        row("query-routed result", at(page("Results", {pageLink("Café Notes", view)}), portal), Verdict::Listed, resultLink,
            "Café Notes \u2014 " + view);
        row("query-routed next page",
            at(page("Results", {pageLink("Café Notes", portal + "&page=2"), pageLink("Café Notes", "https://portal.example/index.php?act=search&q=cafe+notes")}), portal),
            Verdict::NotListed, noneNamed, "2 links on the page");
        // A blog post reached through ?p= from a ?s= search counts as an entry.
        row("blog post", at(page("Posts", {pageLink("Café Notes 3.2 released", "https://blog.example/?p=123")}), "https://blog.example/?s=caf%C3%A9+notes"),
            Verdict::Listed, resultLink, "Café Notes 3.2 released \u2014 https://blog.example/?p=123");
        // A link back to the search path with only a facet query is not an entry, even though its
        // text is the term.
        row("facet of a search path", page("Results", {pageLink("Café Notes", "https://downloads.example/search?cat=windows")}),
            Verdict::NotListed, noneNamed, "1 link on the page");

        // Links that only surround or repeat the search.
        row("navigation", page("Apps", {with(pageLink("Café Notes", entry), &PageLink::inPageChrome, true)}), Verdict::NotListed,
            noneNamed, "1 link on the page");
        // Like the chrome link above, sponsored links, echoes after 'You searched for:', image and
        // video searches for the term, and facet links never count as matches.
        row("sponsored", page("Apps", {with(pageLink("Café Notes", "https://ads.example/c?u=1"), &PageLink::sponsored, true)}),
            Verdict::NotListed, noneNamed, "1 link on the page");
        row("you searched for",
            page("You searched for: Café Notes", {with(pageLink("Café Notes", "https://downloads.example/tag/cafe-notes"), &PageLink::before, "You searched for:")}),
            Verdict::NotListed, noneNamed, "1 link on the page");
        row("picture of the term", page("Apps", {pageLink("Images for Café Notes", "https://downloads.example/img/cafe-notes")}),
            Verdict::NotListed, noneNamed, "1 link on the page");
        row("picture of the term in German", page("Apps", {pageLink("Bild von Café Notes", "https://downloads.example/bild/1")}),
            Verdict::NotListed, noneNamed, "1 link on the page");
        row("the term on a video site",
            page("Apps", {pageLink("Café Notes on YouTube", "https://www.youtube.example/results?search_query=caf%C3%A9+notes")}),
            Verdict::NotListed, noneNamed, "1 link on the page");
        row("facet link", page("Apps", {pageLink("Café Notes for Windows", "https://downloads.example/find/windows?q=cafe+notes")}),
            Verdict::NotListed, noneNamed, "1 link on the page");

        // Bot walls by their place on the page and by what they do.
        QList<PageLink> others;
        // Eight links to other products give the wall rows a page that is a real listing but never
        // names the term.
        for (int i = 0; i < 8; ++i)
            others.append(pageLink(QStringLiteral("Jot Pad %1").arg(i), QStringLiteral("https://downloads.example/app/%1").arg(i)));
        // Over 2000 characters behind wall-like wording: in the body of a page this long the
        // wording is not taken as a wall.
        const QString longText = "Take just a moment to browse our picks. " + QString(2000, QLatin1Char('x'));
        row("wall wording on a long page", page(longText, others), Verdict::NotListed, noneNamed, "8 links on the page");
        PageFacts headed = page(longText, others);
        headed.mainHeading = QStringLiteral("Just a moment...");
        // The same wording as the main heading does block, and the evidence is the matched phrase
        // in normalised form.
        row("wall wording as the main heading", headed, Verdict::Blocked, "browser check wording", "just a moment");
        row("wall wording on a short page", page("Just a moment..."), Verdict::Blocked, "browser check wording", "just a moment");
        PageFacts form = page("Please wait.");
        // A shown challenge widget outside a dialog blocks, with the page address as evidence.
        form.challenges = {{true, false, QStringLiteral("challenge-form /cdn-cgi/challenge-platform/verify"), false, false}};
        row("challenge form", form, Verdict::Blocked, "challenge form", searchPage);
        PageFacts loop = page("One moment", others);
        // Three reloads mark a loop even on a page of links, while one reload of a long listing
        // does not.
        loop.reloads = 3;
        row("reloading itself", loop, Verdict::Blocked, "the page keeps reloading itself", searchPage);
        PageFacts reloadedListing = page(longText, others);
        reloadedListing.reloads = 1;
        row("a listing that reloaded once", reloadedListing, Verdict::NotListed, noneNamed, "8 links on the page");
        const QString forwards = QStringLiteral("the page says it will reload or forward");
        // Reload or forward wording on a short page blocks, with the matched phrase as evidence;
        // the same wording inside a long listing does not.
        row("a wall that says it will reload", page("Verifying your connection\u2026 This page will reload by itself."),
            Verdict::Blocked, forwards, "will reload");
        row("a wall that says it forwards, in German", page("Sie werden in K\u00fcrze weitergeleitet."), Verdict::Blocked,
            forwards, "weitergeleitet");
        row("reload wording in a listing", page("Results. Café Notes alternatives will reload your notes. " + longText, others),
            Verdict::NotListed, noneNamed, "8 links on the page");

        // A captcha counts where it stands in the way, not in a form kept for something else.
        PageFacts signUp = page("Results", others);
        // Hidden in a dialog and belonging to a sign-up form, or belonging to a comment form:
        // neither widget stands in the way.
        signUp.challenges = {{false, true, QStringLiteral("signup-form /account/register"), true, false}};
        row("captcha of a hidden sign-up dialog", signUp, Verdict::NotListed, noneNamed, "8 links on the page");
        PageFacts comment = page("Results", others);
        comment.challenges = {{true, false, QStringLiteral("commentform /wp-comments-post.php"), false, true}};
        row("captcha of a comment form", comment, Verdict::NotListed, noneNamed, "8 links on the page");
        PageFacts wallWidget = page("Results", others);
        // One qualifying widget is enough to block, whatever other widgets the page holds.
        wallWidget.challenges = {{false, true, QStringLiteral("login"), true, false}, {true, false, {}, false, false}};
        row("captcha standing where the results would be", wallWidget, Verdict::Blocked, "challenge form", searchPage);

        // Rows and cards named by their shape: the name cell, not the links' words.
        const auto rowPage = [](const QList<PageLink> &links, const QList<QList<RowCell>> &rows) {
            PageFacts facts = page("Results", links);
            for (const QList<RowCell> &cells : rows)
                facts.rows.append({cells});
            return facts;
        };
        // rowPage adds each cell list as a row of the page, and inRow puts a link into a row by
        // its index.
        const auto inRow = [](PageLink shown, int index) { return with(shown, &PageLink::row, index); };
        const QString nfo = QStringLiteral("https://nzb.example/nfo/8d1f");
        // The subject cell names the release; the evidence address is the NFO link's, not the
        // first link's, whose text is empty.
        row("release named by its subject cell",
            rowPage({inRow(pageLink({}, "https://nzb.example/browse/4020"), 0), inRow(pageLink("NFO", nfo), 0),
                     inRow(pageLink("112.4 MB", "https://nzb.example/details/8d1f"), 0)},
                    {{linkCell({}), cell("Café.Notes.v3.2.Multilingual-LZR"), linkCell("NFO"), linkCell("112.4 MB"), cell("41")}}),
            Verdict::Listed, resultLink, "Café.Notes.v3.2.Multilingual-LZR \u2014 " + nfo);
        // The term appearing only in a row's description sentence does not name that row.
        row("another release, the term in its description",
            rowPage({inRow(pageLink("Download", "https://rel.example/get/2"), 0)},
                    {{cell("Jot Pad 2.0"), linkCell("Download"), cell("Imports notes made with Café Notes.")}}),
            Verdict::NotListed, noneNamed, "1 link on the page");
        // A row made only of links, the first of which echoes the search back to searchPage, has
        // no name and gives no match.
        row("an echo naming the row its other links sit in",
            rowPage({inRow(pageLink("Café Notes", searchPage), 0), inRow(pageLink("Home", "https://downloads.example/"), 0),
                     inRow(pageLink("Top downloads", "https://downloads.example/top"), 0)},
                    {{linkCell("Café Notes"), linkCell("Home"), linkCell("Top downloads")}}),
            Verdict::NotListed, noneNamed, "3 links on the page");
        // The term in words sharing a block with another product's link does not name the row; the
        // link's own name wins.
        row("the term in a sentence around another product's link",
            rowPage({inRow(pageLink("Jot Pad", "https://rel.example/app/jot-pad"), 0)},
                    {{partCell("Café Notes users may like"), linkCell("Jot Pad")}}),
            Verdict::NotListed, noneNamed, "1 link on the page");

        // A picture's alternative text is its entry's name only where the entry has no other.
        const PageLink thumbnail = with(pageLink("Café Notes", "https://news.example/video/77"), &PageLink::pictured, true);
        // The thumbnail's text is its picture's alternative text. A card title of its own outranks
        // it, while a tile with nothing else is named by the picture.
        row("thumbnail beside a story's own title",
            page("Stories", {with(thumbnail, &PageLink::card, QStringLiteral("Inside Lisbon's oldest coffee houses"))}),
            Verdict::NotListed, noneNamed, "1 link on the page");
        row("picture tile named by its picture", page("Games", {thumbnail}), Verdict::Listed, resultLink,
            "Café Notes \u2014 https://news.example/video/77");

        // Entries under headings of their own, each followed by its links.
        const PageLink apk = with(pageLink("download apk", "https://repo.example/repo/cafe.notes_32.apk"), &PageLink::section,
                                  QStringLiteral("Café Notes"));
        // A section heading names an action link under it, but a heading that only mentions the
        // term names nothing.
        row("action link under its entry's heading", page("Apps", {apk}), Verdict::Listed, resultLink,
            "Café Notes \u2014 https://repo.example/repo/cafe.notes_32.apk");
        row("named link under a heading about the term",
            page("Articles", {with(pageLink("How to take notes", "https://portal.example/a/1"), &PageLink::section,
                                   QStringLiteral("Articles about Café Notes"))}),
            Verdict::NotListed, noneNamed, "1 link on the page");

        // The site heading its own page of results, in its words or in quotes.
        row("search wording as a link", page("Results", {pageLink("Suche: Café Notes (2 Treffer)", entry)}), Verdict::NotListed,
            noneNamed, "1 link on the page");
        // Search-result headings in another language and a sentence quoting the term do not name
        // an entry.
        row("a sentence around the quoted term as a card",
            page("Store", {with(pageLink("See all programs", "https://store.example/all"), &PageLink::card,
                                QStringLiteral("Nothing in our shelves answers to \u00abCaf\u00e9 Notes\u00bb yet"))}),
            Verdict::NotListed, noneNamed, "1 link on the page");
        // A link whose whole name is the quoted term plus a version does name one.
        row("the quoted term as an entry's whole name", page("Results", {pageLink("\u201cCaf\u00e9 Notes\u201d 3.2", entry)}),
            Verdict::Listed, resultLink, "\u201cCaf\u00e9 Notes\u201d 3.2 \u2014 " + entry);
        // The evidence is the no-results phrase after normalisation has made the curly apostrophe
        // straight.
        row("typographic quotes in an empty state",
            page("Sorry, we didn\u2019t find any apps for \u201cCaf\u00e9 Notes\u201d",
                 {with(pageLink("Browse all apps", "https://store.example/apps/"), &PageLink::card,
                       QStringLiteral("Sorry, we didn\u2019t find any apps for \u201cCaf\u00e9 Notes\u201d"))}),
            Verdict::NotListed, noResultsText, "didn't find any");

        // No-results wording counts only where the results would be.
        PageFacts sidebar = page("No results in the forum\nCafé Notes 3.2", {pageLink("Café Notes 3.2", entry)});
        // text holds 'No results' but mainText does not, so the sidebar wording is ignored and the
        // entry lists.
        sidebar.mainText = QStringLiteral("Café Notes 3.2");
        row("no-results text in a sidebar", sidebar, Verdict::Listed, resultLink, "Café Notes 3.2 \u2014 " + entry);
        row("no-results text in the main area", page("No results for Café Notes", others), Verdict::NotListed,
            noResultsText, "no results");

        // Pages that cannot answer, and answers that are not pages.
        PageFacts titleOnly = page({});
        // A page with nothing but a title is Unknown, with the title as evidence. A file answer is
        // Unknown with the search address as evidence.
        titleOnly.title = QStringLiteral("Café Notes - App Store");
        row("title only", titleOnly, Verdict::Unknown, "the page shows nothing but its title", titleOnly.title);
        PageFacts file = failedLoad(LoadError::File);
        file.searchAddress = searchPage;
        row("file", file, Verdict::Unknown, "the search address answered with a file", searchPage);
        // 401 and 429 block, with the status as both reason and evidence. A 503 blocks on
        // rate-limit wording, with that phrase as evidence; otherwise it is an error evidenced by
        // the page title.
        row("HTTP 401", page("Sign in to continue", {}, 401), Verdict::Blocked, "HTTP 401", "HTTP 401");
        row("HTTP 429", page("Slow down", {}, 429), Verdict::Blocked, "HTTP 429", "HTTP 429");
        row("HTTP 503 rate limited", page("Too many requests. Try again in 30 seconds.", {}, 503), Verdict::Blocked,
            "HTTP 503", "too many requests");
        row("HTTP 503 maintenance", page("Down for maintenance", {}, 503), Verdict::Error, "HTTP 503", "Search - Downloads");
        // A 404 whose body is a no-results page reads as NotListed. Only a 404 or 200 headed 'Page
        // not found' becomes an error.
        row("soft 404 with the no-results page", page("No results for Café Notes", others, 404), Verdict::NotListed,
            noResultsText, "no results");
        PageFacts gone = page("Page not found\nNo results", {}, 404);
        gone.mainHeading = QStringLiteral("Page not found");
        row("404 that says not found", gone, Verdict::Error, "HTTP 404", "Search - Downloads");
        row("404 whose search matched nothing", page("Your search for \u201cCaf\u00e9 Notes\u201d matched no programs.", {}, 404),
            Verdict::NotListed, noResultsText, "matched no");
        PageFacts soft = page("Page not found\nThe page you asked for has moved.", others);
        soft.mainHeading = QStringLiteral("Page not found");
        row("200 that says not found", soft, Verdict::Error, "the page says the address was not found", "page not found");

        // The site's own wording in the languages portals use.
        const std::pair<const char *, const char *> noResults[] = {
            {"Keine Treffer für „Café Notes“", "keine treffer"},
            {"Aucun résultat pour « Café Notes »", "aucun resultat"},
            {"No se encontraron resultados para Café Notes", "no se encontraron"},
            {"Nenhum resultado encontrado para Café Notes", "nenhum resultado"},
            {"Nessun risultato per Café Notes", "nessun risultato"},
            {"Brak wyników dla Café Notes", "brak wynikow"},
            {"По запросу «Café Notes» ничего не найдено", "ничего не найдено"},
            {"「Café Notes」に一致する結果は見つかりませんでした", "見つかりませんでした"},
            {"没有找到与“Café Notes”相关的结果", "没有找到"},
        };
        // Each phrase is the evidence decide must report: the no-results wording in normalised
        // form, with accents removed, as in 'aucun resultat' and 'brak wynikow'. The phrase also
        // serves as the row name.
        for (const auto &[text, phrase] : noResults)
            row(phrase, page(text, others), Verdict::NotListed, noResultsText, phrase);
        const std::pair<const char *, const char *> walls[] = {
            {"Einen Moment bitte …", "einen moment"},
            {"Vérification de votre navigateur", "verification de votre navigateur"},
            {"Проверка браузера", "проверка браузера"},
            {"请稍候…", "请稍候"},
        };
        // Browser-check wording in other languages blocks when it is the main heading of a long
        // listing.
        for (const auto &[heading, phrase] : walls) {
            PageFacts wall = page(longText, others);
            wall.mainHeading = QString::fromUtf8(heading);
            row(phrase, wall, Verdict::Blocked, "browser check wording", phrase);
        }
        // Refusal wording as the main heading blocks with reason 'captcha wording', even on a long
        // listing.
        PageFacts refused = page(longText, others);
        refused.mainHeading = QStringLiteral("アクセスが拒否されました");
        row("refusal in Japanese", refused, Verdict::Blocked, "captcha wording", "アクセスが拒否されました");
    }

    void pageShapes()
    {
        QFETCH(PageFacts, facts);
        QFETCH(Verdict, verdict);
        QFETCH(QString, reason);
        QFETCH(QString, evidence);
        // Hints are empty, so only the general rules decide these rows.
        const Decision decision = decide(facts, term, {});
        // Compared through verdictName, so a mismatch prints the names.
        QCOMPARE(verdictName(decision.verdict), verdictName(verdict));
        QCOMPARE(decision.reason, reason);
        QCOMPARE(decision.evidence, evidence);
        // A Listed verdict must carry at least one match, and no other verdict may carry any.
        QCOMPARE(decision.matches > 0, verdict == Verdict::Listed);
    }

    void theTermItselfIsNeverARefusal()
    {
        // The term's own words must not read as refusal wording: this page holds 'access denied'
        // only as part of the term and is NotListed.
        const PageFacts noResults = page("No results for access denied fixer");
        QCOMPARE(decide(noResults, QStringLiteral("Access Denied Fixer"), {}).verdict, Verdict::NotListed);
        // A term of blanks only cannot be matched and gives Unknown, even with a link naming Café
        // Notes.
        QCOMPARE(decide(page("Results", {pageLink(term, QStringLiteral("https://x.example/a"))}), QStringLiteral("  "), {}).verdict,
                 Verdict::Unknown);
    }

    void aLoadingPlaceholderIsNoVerdictYet()
    {
        // Short loading wording alone is Unknown and flagged as a placeholder. The same wording
        // beside a match is a real listing, and a page over 200 characters mentioning loading is
        // not a placeholder.
        const Decision loading = decide(page("Loading…"), term, {});
        QCOMPARE(loading.verdict, Verdict::Unknown);
        QVERIFY(loading.placeholder);
        const Decision drawn = decide(page("Loading more…", {pageLink(term, QStringLiteral("https://x.example/a"))}), term, {});
        QCOMPARE(drawn.verdict, Verdict::Listed);
        QVERIFY(!drawn.placeholder);
        QVERIFY(!decide(page("Nothing loading here, but a long page. " + QString(200, QLatin1Char('x'))), term, {})
                     .placeholder);
    }

    void factsFromThePageScript()
    {
        // When the JSON leaves them out, link facts default to not chrome, in the results and row
        // -1. Row 7 points past the single row and is also read as -1.
        const PageFacts facts = factsFromJson(
            "{\"address\":\"http://h/s?q=x\",\"title\":\"T\",\"text\":\"Body\",\"links\":["
            "{\"text\":\"A\",\"address\":\"http://h/a\",\"heading\":\"H\",\"chrome\":true,\"inResults\":false},"
            "{\"text\":\"B\",\"address\":\"http://h/b\",\"row\":0,\"pictured\":true,\"section\":\"S\"},"
            "{\"text\":\"C\",\"address\":\"http://h/c\",\"row\":7}],"
            "\"rows\":[[{\"text\":\"Name\",\"column\":\"Title\"},{\"text\":\"B\",\"link\":true,\"name\":true},"
            "{\"text\":\"3d\",\"part\":true}]],"
            "\"challenges\":[{\"shown\":true,\"inDialog\":true,\"formWords\":\"signup\",\"password\":true}],"
            "\"refreshAfter\":5}");
        QVERIFY(facts.readable);
        QCOMPARE(facts.address, QStringLiteral("http://h/s?q=x"));
        QCOMPARE(facts.title, QStringLiteral("T"));
        QCOMPARE(facts.text, QStringLiteral("Body"));
        QCOMPARE(facts.links.size(), 3);
        QCOMPARE(facts.links[0].heading, QStringLiteral("H"));
        QVERIFY(facts.links[0].inPageChrome);
        QVERIFY(!facts.links[0].inResults);
        QCOMPARE(facts.links[0].row, -1);
        QVERIFY(!facts.links[1].inPageChrome);
        QVERIFY(facts.links[1].inResults);
        QVERIFY(facts.links[1].pictured);
        QCOMPARE(facts.links[1].section, QStringLiteral("S"));
        QCOMPARE(facts.links[1].row, 0);
        QCOMPARE(facts.links[2].row, -1); // a row the answer does not hold
        QCOMPARE(facts.rows.size(), 1);
        const QList<RowCell> &cells = facts.rows[0].cells;
        QCOMPARE(cells.size(), 3);
        QCOMPARE(cells[0].column, QStringLiteral("Title"));
        QVERIFY(cells[1].link && cells[1].name && !cells[1].part);
        QVERIFY(cells[2].part && !cells[2].link);
        QCOMPARE(facts.challenges.size(), 1);
        QVERIFY(facts.challenges[0].shown && facts.challenges[0].inDialog && facts.challenges[0].password);
        QVERIFY(!facts.challenges[0].textArea);
        QCOMPARE(facts.challenges[0].formWords, QStringLiteral("signup"));
        QCOMPARE(facts.refreshAfter, 5);
        // Without refreshAfter the value is -1.
        QCOMPARE(factsFromJson("{\"title\":\"T\"}").refreshAfter, -1);
        // Empty, null, non-object and truncated JSON all give facts marked unreadable.
        for (const QByteArray &bad : {QByteArray(), QByteArray("null"), QByteArray("[1]"), QByteArray("{\"text\":")})
            QVERIFY(!factsFromJson(bad).readable);
    }

    void hintsFile()
    {
        // The parser skips '#' comments, the header line, blank lines and lines without a host,
        // and accepts CRLF and lines with fewer fields. It drops the line with one field too many,
        // so three hosts remain.
        const SiteHintsTable table = SiteHintsTable::parse(QStringLiteral(
            "# comment\r\nHost\tResultLinks\tNoResults\r\n\r\n"
            "www.pypi.example\ta[href*=\"/project/\"]\tThere were no results\r\n"
            "store.example\t.results a\r\n"
            "\tno host\tskipped\n"
            "titles.example\t\t\t Cafe Notes | |Ledger 3 \n"
            "extra.example\ta\tb\tc\tone field too many\n"));
        QCOMPARE(table.size(), 3);
        // Known titles are split on '|', trimmed, and empty parts dropped.
        QCOMPARE(table.forAddress(QUrl(QStringLiteral("https://titles.example/"))).knownTitles,
                 QStringList({QStringLiteral("Cafe Notes"), QStringLiteral("Ledger 3")}));
        const SiteHints pypi = table.forAddress(QUrl(QStringLiteral("https://pypi.example/search/?q=x")));
        QCOMPARE(pypi.resultLinks, QStringLiteral("a[href*=\"/project/\"]"));
        QCOMPARE(pypi.noResultsText, QStringLiteral("There were no results"));
        QCOMPARE(table.forAddress(QUrl(QStringLiteral("https://WWW.Store.example/s"))).resultLinks,
                 QStringLiteral(".results a"));
        QVERIFY(table.forAddress(QUrl(QStringLiteral("https://sub.store.example/s"))).resultLinks.isEmpty());
        QVERIFY(table.forAddress(QUrl(QStringLiteral("https://extra.example/"))).resultLinks.isEmpty());

        // Without the file every site falls back on the general rules, and the log says why.
        const TestEnvironment env;
        // A missing file gives an empty table and exactly one log line naming the file.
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
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const SiteHintsTable table = SiteHintsTable::load(path);
        QVERIFY(table.size() >= 10);
        QSet<QString> shipped;
        for (const QString &host : hostsOfShippedSites())
            shipped.insert(host.startsWith(QLatin1String("www.")) ? host.mid(4) : host);
        qsizetype hinted = 0;
        for (const QString &line : lines) {
            // Skips the same comment and header lines the parser does; blank lines are already
            // gone through SkipEmptyParts.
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

// No application object is created, since these tests build no widgets.
QTEST_APPLESS_MAIN(TestVerdictRules)
#include "tst_verdictrules.moc"
