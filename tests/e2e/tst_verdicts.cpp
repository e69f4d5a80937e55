#include "SearchFixture.h"

#include "browser/BrowserPage.h"
#include "browser/BrowserTab.h"
#include "browser/TabbedBrowser.h"
#include "common/CDialog.h"
#include "results/ResultsStore.h"
#include "results/RunSummary.h"
#include "search/SearchVerdicts.h"
#include "shell/frmMain.h"
#include "support/BatchWait.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace bw;
using bw::test::TestHttpServer;
using bw::test::TestSite;

namespace {

// The term carries a non-ASCII letter, and verdictsShowInTheListTabsAndStatusBar compares the
// stored run's term with it, so the accent must survive the round trip through the store.
const QString term = QStringLiteral("Café Notes");

QByteArray verdictPage(const QString &name)
{
    // Pages come from the source tree by file name, so a renamed or missing fixture stops the
    // whole test binary through qFatal rather than failing one check.
    QFile file(test::TestEnvironment::sourcePath(QStringLiteral("tests/search/verdict-pages/") + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("No verdict page %s", qPrintable(name));
    return file.readAll();
}

} // namespace

// The window over three local sites, one that lists the title, one that has
// nothing and one that refuses with 403: the verdicts in the site list, the tabs
// and the status bar, then the report tab and the exported CSV.
class TestVerdicts : public QObject
{
    Q_OBJECT

    test::MainWindowFixture m_main;
    // Bound to a second loopback address, so its search address names a different host from
    // m_main.server. As a member it lives as long as the window that may still be loading from it.
    TestHttpServer m_deniedHost {QHostAddress(QStringLiteral("127.0.0.2"))};

    // Site name -> the word in its verdict column.
    QMap<QString, QString> verdictColumn() const
    {
        auto *list = m_main.control<QTreeWidget>(QStringLiteral("lstvSearch"));
        // Keyed by the name in column 0, so the comparison does not depend on the list's sort
        // order. Two rows with the same name would collapse into one entry.
        QMap<QString, QString> words;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            words.insert(list->topLevelItem(row)->text(0), list->topLevelItem(row)->text(search::verdictColumn));
        return words;
    }

    void search()
    {
        auto *batchList = m_main.control<QComboBox>(QStringLiteral("cmbSearchParam"));
        // findText returns -1 when no entry has that text, and the QVERIFY below catches that.
        batchList->setCurrentIndex(batchList->findText(QStringLiteral("Search All Selected Sites")));
        QVERIFY(batchList->currentIndex() >= 0);
        m_main.control<QLineEdit>(QStringLiteral("txtSearch"))->setText(term);
        m_main.control<QPushButton>(QStringLiteral("cmdSearch"))->setFocus();
        m_main.control<QPushButton>(QStringLiteral("cmdSearch"))->click();
        QVERIFY(test::waitForBatchSent(*m_main.window));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // One server answers both the listing and the empty site, told apart only by path.
        m_main.server.setPage(QStringLiteral("/listing/search"), verdictPage(QStringLiteral("repository-list.html")));
        m_main.server.setPage(QStringLiteral("/empty/search"),
                              verdictPage(QStringLiteral("no-results-nothing-found.html")));
        // The site that refuses is a host of its own: one that refuses is left
        // alone, and the others would be reported as waiting for it.
        const QByteArray denied = verdictPage(QStringLiteral("access-denied.html"));
        // The page bytes are captured by value, so the handler keeps its own copy after
        // initTestCase returns.
        m_deniedHost.setHandler(QStringLiteral("/denied/search"), [denied](const TestHttpServer::Request &) {
            return TestHttpServer::Reply {403, "text/html; charset=utf-8", denied, {}};
        });
        QList<TestSite> sites;
        int id = 0;
        // Ids are handed out in this order, listing 1, empty 2 and denied 3. The CSV check relies
        // on this when it expects those SearchIDs on rows 1 to 3.
        for (const QString &name : {QStringLiteral("listing"), QStringLiteral("empty"), QStringLiteral("denied")}) {
            ++id;
            const TestHttpServer &server = name == QLatin1String("denied") ? m_deniedHost : m_main.server;
            // Every site's home address is on the main server; only the denied site's search
            // address points at m_deniedHost.
            sites.append({id, QStringLiteral("Site %1").arg(name), m_main.server.url(QStringLiteral("/")).toString(),
                          1, {}, server.url(QStringLiteral("/%1/search?q=NAKITA").arg(name)).toString()});
        }
        test::writeCatalogue(sites);

        shell::frmMain &window = m_main.open();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void verdictsShowInTheListTabsAndStatusBar()
    {
        auto *list = m_main.control<QTreeWidget>(QStringLiteral("lstvSearch"));
        // Column 1 is hidden while the verdict column is shown with the header text "Verdict".
        QCOMPARE(list->headerItem()->text(search::verdictColumn), QStringLiteral("Verdict"));
        QVERIFY(!list->isColumnHidden(search::verdictColumn));
        QVERIFY(list->isColumnHidden(1));
        // Ticks every row, so the batch covers all three sites.
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            list->topLevelItem(row)->setCheckState(0, Qt::Checked);
        // The count before the search is the 0-based strip index of the first tab the batch adds.
        // With only the start page open it is 1, and the three search tabs sit at 1 to 3.
        const int firstSearchTab = m_main.tabs().TabStrip1()->count();

        search();

        const QMap<QString, QString> expected {{QStringLiteral("Site listing"), QStringLiteral("Listed")},
                                               {QStringLiteral("Site empty"), QStringLiteral("Not listed")},
                                               {QStringLiteral("Site denied"), QStringLiteral("Blocked")}};
        // The whole map is compared on each retry, so this waits until all three verdicts are
        // written, for up to 60 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(verdictColumn(), expected, 60000);
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            QVERIFY(!list->topLevelItem(row)->icon(search::verdictColumn).isNull());
        QCOMPARE(m_main.panel(QStringLiteral("Verdicts"))->text(),
                 QStringLiteral("Listed 1, Not listed 1, Blocked 1, Error 0"));

        const QTabBar *strip = m_main.tabs().TabStrip1();
        QCOMPARE(strip->count(), firstSearchTab + 3);
        QVERIFY(strip->tabIcon(0).isNull()); // the start page is no search tab
        for (int index = firstSearchTab; index < strip->count(); ++index)
            QVERIFY(!strip->tabIcon(index).isNull());

        // The final verdicts are in the history under one run of the term, each
        // with its reason and evidence, which the tooltips show.
        results::ResultsStore store(m_main.env.path(results::resultsFileName));
        // value_or gives an empty record while no run is stored yet, so the retry neither
        // dereferences an empty optional nor stops early.
        QTRY_COMPARE(store.lastRun().value_or(results::RunRecord {}).results.size(), 3);
        const std::optional<results::RunRecord> run = store.lastRun();
        QCOMPARE(run->term, term);
        for (const results::SiteResult &result : run->results) {
            QVERIFY2(!result.page.reason.isEmpty() && !result.page.evidence.isEmpty(), qPrintable(result.siteName));
            const QString note = results::verdictNote(result.page);
            QCOMPARE(list->findItems(result.siteName, Qt::MatchExactly).value(0)->toolTip(search::verdictColumn), note);
            // Each tab knows its site, whatever order the list is in.
            int tab = firstSearchTab;
            // tab() counts positions from 1 while the strip counts from 0, hence tab + 1 for strip
            // index tab.
            while (m_main.tabs().tab(tab + 1)->searchSiteId() != result.searchId)
                ++tab;
            // Only the end of the tab tooltip has to match, so the tab may put its own text in
            // front of the note.
            QVERIFY2(strip->tabToolTip(tab).endsWith(note), qPrintable(strip->tabToolTip(tab) + QStringLiteral(" / ") + note));
        }
    }

    void reportOpensInANewTab()
    {
        const int tabsBefore = m_main.tabs().TabStrip1()->count();
        m_main.control<QAction>(QStringLiteral("mnuResultsReport"))->trigger();
        QCOMPARE(m_main.tabs().TabStrip1()->count(), tabsBefore + 1);
        // The report is appended last. In tab()'s 1-based counting, the old count plus one is the
        // new tab.
        browser::BrowserTab *report = m_main.tabs().tab(tabsBefore + 1);
        QVERIFY(report);

        // Answers still pending when the page goes away arrive then: they must not
        // write into this function's frame.
        const auto html = std::make_shared<QString>();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Each retry asks the engine for the HTML again. The answer arrives asynchronously
                // into the shared string, so the check sees whatever the latest finished request
                // stored.
                report->page()->toHtml([html](const QString &text) { *html = text; });
                return html->contains(QStringLiteral("Site listing"));
            }(),
            20000);
        // The verdict words are expected in lower case here, unlike the list's "Not listed" and
        // "Blocked".
        QStringList expected {QStringLiteral("Site empty"), QStringLiteral("Site denied"), QStringLiteral("not listed"),
                              QStringLiteral("blocked"), m_main.server.url(QStringLiteral("/listing/search")).toString()};
        // The page as the engine gives it back escapes only these in its text.
        const auto asText = [](QString text) {
            // '&' is replaced first so the entities added next are not escaped twice; "<" becomes
            // "&lt;", not "&amp;lt;".
            return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
                .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
                .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
        };
        const std::optional<results::RunRecord> run = results::ResultsStore(m_main.env.path(results::resultsFileName)).lastRun();
        for (const results::SiteResult &result : run->results)
            expected << asText(result.page.reason) << asText(result.page.evidence);
        for (const QString &text : std::as_const(expected))
            QVERIFY2(html->contains(text), qPrintable(text));
    }

    void exportWritesTheRunAsCsv()
    {
        const QString path = m_main.env.path(QStringLiteral("exported.csv"));
        // The file name is set before the action is triggered, and the file is then read from that
        // same path.
        CDialog::setNextFileName(path);
        m_main.control<QAction>(QStringLiteral("mnuExportResults"))->trigger();

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.first().trimmed(),
                 QByteArray("SearchID,Site,Verdict,Matches,HttpStatus,Address,Title,Checked,Reason,Evidence"));
        // The listing row is pinned only up to its verdict. The other two rows also pin Matches 0
        // and the HTTP status, 200 for the empty page and 403 for the refusal.
        QVERIFY(lines.at(1).startsWith("1,Site listing,listed,"));
        QVERIFY(lines.at(2).startsWith("2,Site empty,not listed,0,200,"));
        QVERIFY(lines.at(3).startsWith("3,Site denied,blocked,0,403,"));
        // The reason follows the eight first fields.
        const std::optional<results::RunRecord> run = results::ResultsStore(m_main.env.path(results::resultsFileName)).lastRun();
        // Row n is matched with results[n - 1], so this expects the stored results in the same
        // SearchID order as the CSV rows.
        for (int row = 1; row <= 3; ++row) {
            const QString line = QString::fromUtf8(lines.at(row));
            const QString reason = run->results.at(row - 1).page.reason;
            // The reason is accepted either bare between commas or opening a quoted field, as CSV
            // quotes a field that holds a comma or a quote.
            QVERIFY2(line.contains(QStringLiteral(",") + reason + QStringLiteral(",")) || line.contains(QStringLiteral(",\"") + reason),
                     qPrintable(line));
        }
    }
};

QTEST_MAIN(TestVerdicts)
#include "tst_verdicts.moc"
