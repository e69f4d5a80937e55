#include "SearchFixture.h"

#include "browser/BrowserPage.h"
#include "browser/BrowserTab.h"
#include "browser/TabbedBrowser.h"
#include "catalogue/SiteList.h"
#include "results/ResultsStore.h"
#include "results/RunSummary.h"
#include "search/SearchVerdicts.h"
#include "shell/frmMain.h"
#include "support/BatchWait.h"
#include "support/MainWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

using namespace bw;
using bw::test::TestHttpServer;
using bw::test::TestSite;

namespace {

constexpr int siteCount = 12;
constexpr int judgedWaitMs = 90000;

QString siteName(int id)
{
    return QStringLiteral("Site %1").arg(id, 2, 10, QLatin1Char('0'));
}

} // namespace

// The window's batch over twelve local sites, each page naming its site: which
// sites the server is asked for, under which SearchID each verdict is filed, what
// the tabs are called, and how the requests are paced, whatever the list and the
// window do meanwhile.
class TestSearchRun : public QObject
{
    Q_OBJECT

    test::MainWindowFixture m_main;
    // When each request for a site reached the server, in milliseconds.
    QList<std::pair<int, qint64>> m_arrivals;
    QElapsedTimer m_clock;
    // Sites whose server takes its time to answer.
    QList<int> m_slowSites;

    QTreeWidget *list() const { return m_main.control<QTreeWidget>(QStringLiteral("lstvSearch")); }

    void clickHeader(int column)
    {
        // The list scrolls sideways to the column, as a user would.
        QScrollBar *sideways = list()->horizontalScrollBar();
        sideways->setValue(column == 0 ? 0 : sideways->maximum());
        QHeaderView *header = list()->header();
        const QPoint inside(header->sectionViewportPosition(column) + 4, header->height() / 2);
        QVERIFY2(header->viewport()->rect().contains(inside),
                 qPrintable(QStringLiteral("column %1 at %2 in a header %3 wide")
                                .arg(column)
                                .arg(inside.x())
                                .arg(header->viewport()->width())));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, inside);
    }

    void tick(const QList<int> &ids)
    {
        for (int row = 0; row < list()->topLevelItemCount(); ++row)
            list()->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
        for (const int id : ids)
            catalogue::findSiteItem(list(), catalogue::siteKey(id))->setCheckState(0, Qt::Checked);
    }

    void searchAll()
    {
        auto *batchList = m_main.control<QComboBox>(QStringLiteral("cmbSearchParam"));
        batchList->setCurrentIndex(batchList->findText(QStringLiteral("Search All Selected Sites")));
        QVERIFY(batchList->currentIndex() >= 0);
        m_main.control<QLineEdit>(QStringLiteral("txtSearch"))->setText(QStringLiteral("Cafe Notes"));
        m_main.control<QPushButton>(QStringLiteral("cmdSearch"))->setFocus();
        m_main.control<QPushButton>(QStringLiteral("cmdSearch"))->click();
        QVERIFY(test::waitForBatchSent(*m_main.window));
    }

    QList<int> sitesAsked() const
    {
        QList<int> sites;
        for (const auto &[site, when] : m_arrivals)
            sites.append(site);
        return sites;
    }

    // Every verdict of the run is in, and the run is marked finished.
    bool runJudged(qsizetype sites) const
    {
        results::ResultsStore store;
        const std::optional<results::RunRecord> run = store.lastRun();
        return run && run->results.size() == sites && run->finished.isValid();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_main.server.setHandler(QStringLiteral("/find"), [this](const TestHttpServer::Request &request) {
            const QByteArray site = request.query.queryItemValue(QStringLiteral("site")).toUtf8();
            TestHttpServer::Reply reply {200, "text/html; charset=utf-8",
                                         "<html><head><title>Results on site " + site
                                             + "</title></head><body><h1>Search</h1><p>Nothing matched your search."
                                               "</p></body></html>",
                                         {}};
            reply.delayMs = m_slowSites.contains(site.toInt()) ? 2500 : 0;
            return reply;
        });
        connect(&m_main.server, &TestHttpServer::requestReceived, this, [this](const QString &path) {
            if (path == QStringLiteral("/find")) {
                const TestHttpServer::Request &last = m_main.server.requests().constLast();
                m_arrivals.append({last.query.queryItemValue(QStringLiteral("site")).toInt(), m_clock.elapsed()});
            }
        });
        m_clock.start();
        QList<TestSite> sites;
        for (int id = 1; id <= siteCount; ++id) {
            sites.append({id, siteName(id), m_main.server.url(QStringLiteral("/")).toString(), 1, {},
                          m_main.server.url(QStringLiteral("/find?site=%1&q=NAKITA").arg(id)).toString()});
        }
        test::writeCatalogue(sites);
        shell::frmMain &window = m_main.open();
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void init()
    {
        m_main.tabs().closeAllButFirst();
        m_arrivals.clear();
        m_slowSites.clear();
    }

    // A run whose verdicts cannot be written says so in the status bar and once
    // in the error log; the next run, with the file writable again, is stored.
    void verdictsThatCannotBeStoredAreSaid()
    {
        const QString blocker = m_main.env.path(results::resultsFileName);
        QVERIFY(QDir().mkpath(blocker));
        tick({1, 2});
        searchAll();
        QTRY_COMPARE_WITH_TIMEOUT(
            m_main.panel(QStringLiteral("Verdicts"))->text(),
            QStringLiteral("Listed 0, Not listed 2, Blocked 0, Error 0 ") + results::verdictsNotStoredNotice,
            judgedWaitMs);
        const QStringList log = m_main.env.errorLogLines().filter(QStringLiteral("ResultsStore"));
        QCOMPARE(log.size(), 1);

        QVERIFY(QDir(blocker).removeRecursively());
        m_main.tabs().closeAllButFirst();
        searchAll();
        QTRY_VERIFY_WITH_TIMEOUT(runJudged(2), judgedWaitMs);
        QCOMPARE(m_main.panel(QStringLiteral("Verdicts"))->text(),
                 QStringLiteral("Listed 0, Not listed 2, Blocked 0, Error 0"));
    }

    // Sorted by its verdict column, the list moves each row as its verdict is
    // written during the batch; the batch still searches the ticked sites.
    void aBatchSearchesTheTickedSitesWhileTheListMoves()
    {
        clickHeader(search::verdictColumn);
        QVERIFY(list()->isSortingEnabled());
        QCOMPARE(list()->sortColumn(), search::verdictColumn);
        tick({1, 2, 3, 4, 5});

        searchAll();

        QTRY_VERIFY_WITH_TIMEOUT(runJudged(5), judgedWaitMs);
        QList<int> asked = sitesAsked();
        std::sort(asked.begin(), asked.end());
        QCOMPARE(asked, (QList<int> {1, 2, 3, 4, 5}));
        const std::optional<results::RunRecord> run = results::ResultsStore().lastRun();
        for (const results::SiteResult &result : run->results) {
            QCOMPARE(result.siteName, siteName(int(result.searchId)));
            QVERIFY2(result.page.address.contains(QStringLiteral("site=%1&").arg(result.searchId)),
                     qPrintable(result.page.address));
            QCOMPARE(list()->findItems(result.siteName, Qt::MatchExactly).value(0)->text(search::verdictColumn),
                     QStringLiteral("Not listed"));
        }

        // Sorted again, by name downwards, with the search tabs open: every tab
        // keeps its own site's name when its page changes its title.
        clickHeader(0);
        clickHeader(0);
        QCOMPARE(list()->topLevelItem(0)->text(0), siteName(siteCount));
        for (int position = 2; position <= m_main.tabs().TabStrip1()->count(); ++position)
            m_main.tabs().tab(position)->page()->runJavaScript(QStringLiteral("document.title = 'Changed'"));
        for (int position = 2; position <= m_main.tabs().TabStrip1()->count(); ++position) {
            const browser::BrowserTab *tab = m_main.tabs().tab(position);
            QTRY_COMPARE(tab->record()->Page_Title(), QStringLiteral("Changed"));
            const int site = tab->page()->url().query().section(QLatin1Char('&'), 0, 0).section(QLatin1Char('='), 1).toInt();
            QCOMPARE(m_main.tabs().TabStrip1()->tabText(position - 1), siteName(site));
            QCOMPARE(tab->searchSiteId(), site);
        }
    }

    // A site searched by a double click is filed under its own SearchID, though
    // the list is sorted again, downwards, before its tab navigates.
    void aDoubleClickedSiteKeepsItsSearchId()
    {
        clickHeader(0);
        QCOMPARE(list()->topLevelItem(0)->text(0), siteName(1));
        m_main.control<QLineEdit>(QStringLiteral("txtSearch"))->setText(QStringLiteral("Cafe Notes"));
        QTimer::singleShot(30, this, [this] {
            clickHeader(0);
            QCOMPARE(list()->topLevelItem(0)->text(0), siteName(siteCount));
        });
        QTreeWidgetItem *item = catalogue::findSiteItem(list(), catalogue::siteKey(11));
        list()->scrollToItem(item);
        const QPoint at = list()->visualItemRect(item).center();
        QWidget *rows = list()->viewport();
        QTest::mousePress(rows, Qt::LeftButton, {}, at);
        QTest::mouseRelease(rows, Qt::LeftButton, {}, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, rows->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(rows, &twice);
        QTest::mouseRelease(rows, Qt::LeftButton, {}, at);

        QTRY_COMPARE_WITH_TIMEOUT(sitesAsked(), QList<int> {11}, judgedWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(runJudged(1), judgedWaitMs);
        const std::optional<results::RunRecord> run = results::ResultsStore().lastRun();
        QCOMPARE(run->results.constFirst().searchId, 11);
        QVERIFY(run->results.constFirst().page.address.contains(QStringLiteral("site=11&")));
    }

    // A window held up for 2.5 s in the middle of a batch sends the overdue sites
    // a second apart, not all at once.
    void aStalledWindowKeepsTheSitesASecondApart()
    {
        tick({6, 7, 8, 9, 10});
        QTimer::singleShot(1500, this, [] { QThread::msleep(2500); });

        searchAll();

        QTRY_VERIFY_WITH_TIMEOUT(runJudged(5), judgedWaitMs);
        QCOMPARE(m_arrivals.size(), 5);
        // The requests leave a second apart; their way to the server may differ by
        // a few milliseconds, never by the hundreds a burst would show.
        for (qsizetype at = 1; at < m_arrivals.size(); ++at) {
            const qint64 gap = m_arrivals[at].second - m_arrivals[at - 1].second;
            QVERIFY2(gap >= 900, qPrintable(QStringLiteral("request %1 came %2 ms after the one before").arg(at).arg(gap)));
        }
    }

    // The sites are all on one host: the next is not asked while the host has
    // not answered the one before, however the batch's second has gone by.
    void aHostStillAnsweringHoldsItsNextSiteBack()
    {
        m_slowSites = {3, 4};
        m_main.server.clearRequests();
        tick({3, 4});

        searchAll();

        QTRY_VERIFY_WITH_TIMEOUT(runJudged(2), judgedWaitMs);
        const QList<TestHttpServer::Request> asked = m_main.server.requestsFor(QStringLiteral("/find"));
        QCOMPARE(asked.size(), 2);
        QVERIFY(asked.at(0).answeredMs > 0);
        QVERIFY2(asked.at(1).receivedMs >= asked.at(0).answeredMs,
                 qPrintable(QStringLiteral("the second site asked %1 ms before the first was answered")
                                .arg(asked.at(0).answeredMs - asked.at(1).receivedMs)));
    }
};

QTEST_MAIN(TestSearchRun)
#include "tst_searchrun.moc"
