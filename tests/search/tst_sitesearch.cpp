/*
 * Qt Test cases for sending a search term to catalogue sites through Actual_Search, with and
 * without the frmWaitSearch dialog, and for reading site records with SiteRecords. Each test runs
 * a local TestHttpServer that answers /find and /post with a results page, and writes a catalogue
 * whose action URLs and post data point at that server. Those URLs and post data carry the
 * placeholder NAKITA in any letter case, and the tests expect it to be replaced by the encoded
 * term. The checks cover tabs opened, the dialog's progress bar and domain label, the requests the
 * server received and the prompts recorded by the ScriptedPrompt.
 */
#include "SearchFixture.h"

#include "browser/BrowserTab.h"
#include "browser/TabbedBrowser.h"
#include "catalogue/Connection.h"
#include "search/SearchTerm.h"
#include "search/SiteRecords.h"
#include "search/frmWaitSearch.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QFile>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>

using namespace bw;
using bw::test::ScriptedPrompt;
using bw::test::SearchWindow;
using bw::test::TestEnvironment;
using bw::test::TestHttpServer;
using bw::test::TestSite;

namespace {

// Served for both /find and /post, so every request that is sent gets a page back.
const QByteArray resultPage = "<html><head><title>Results</title></head><body>found</body></html>";

} // namespace

class TestSiteSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<TestHttpServer> m_server;

    // Builds an absolute URL on the server's current port, for use in catalogue entries.
    QString at(const QString &pathAndQuery) const { return m_server->url(pathAndQuery).toString(); }

    std::unique_ptr<SearchWindow> window(const QList<TestSite> &sites)
    {
        test::writeCatalogue(sites);
        auto window = std::make_unique<SearchWindow>();
        window->populate();
        window->show();
        return window;
    }

    // Runs Actual_Search for the term in the search box under a shown wait dialog,
    // as a batch search does, until its last site is sent.
    void searchUnderDialog(SearchWindow &window, const QList<qint64> &sites,
                           const std::function<void(search::frmWaitSearch &)> &prepare = {})
    {
        // The flags are shared with the panel, so cancel and started state seen here are the same
        // ones the search uses.
        search::SearchFlags &flags = window.panel().flags();
        const search::SearchTerm term(window.txtSearch->text());
        bool sent = false;
        // The dialog runs this callback with itself as the argument. prepare runs before
        // Actual_Search so that any hooks it connects are in place before the first progress
        // change.
        search::frmWaitSearch dialog(flags, [&](search::frmWaitSearch &wait) {
            wait.pbSites()->setMaximum(int(sites.size()));
            wait.pbSites()->setValue(0);
            if (prepare)
                prepare(wait);
            search::SearchRun *run = window.panel().siteSearch().Actual_Search(term, sites, &wait);
            connect(run, &search::SearchRun::dispatched, &window, [&sent] { sent = true; });
        }, &window);
        // The dialog closes when the last site is sent, or at once on Cancel.
        QSignalSpy closed(&dialog, &QDialog::finished);
        dialog.show();
        // Waits up to 60 s for the dialog to close, then for dispatched, which can arrive after
        // the dialog has closed.
        QVERIFY(closed.wait(60000));
        QTRY_VERIFY(sent);
        // Cleared so that a second call in the same test starts with the flag cleared.
        flags.bSearchStarted = false;
        m_lastProgress = dialog.pbSites()->value();
        m_lastDomain = dialog.lblCurrentDomain()->text();
    }

    // Stays at -1 until a search has run under the dialog.
    int m_lastProgress = -1;
    QString m_lastDomain;

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_prompt = std::make_unique<ScriptedPrompt>();
        m_server = std::make_unique<TestHttpServer>();
        m_server->setPage(QStringLiteral("/find"), resultPage);
        m_server->setPage(QStringLiteral("/post"), resultPage);
    }

    void cleanup()
    {
        // The server goes first, the reverse of the order init builds in.
        m_server.reset();
        m_prompt.reset();
        m_env.reset();
    }

    void sitesThatCannotBeSearchedOpenNoTab()
    {
        auto w = window({
            {1, QStringLiteral("By address"), {}, 1, {}, at(QStringLiteral("/find?q=nakita&lang=en"))},
            {2, QStringLiteral("Record gone"), {}, 1, {}, at(QStringLiteral("/find?q=NAKITA"))},
            {3, QStringLiteral("Retired"), {}, 2, {}, at(QStringLiteral("/find?q=NAKITA"))},
            {4, QStringLiteral("No scheme"), {}, 1, {}, at(QStringLiteral("/find?q=NAKITA")).mid(7)},
            {5, QStringLiteral("No type"), {}, {}, {}, at(QStringLiteral("/find?q=NAKITA"))},
            {6, QStringLiteral("By form"), {}, 0, QStringLiteral("q=NAKITA&again=NaKiTa"), at(QStringLiteral("/post"))},
        });
        // The record is deleted after the window is populated, so site 2 is still listed but has
        // no record when the search runs.
        catalogue::Connection(catalogue::cataloguePath()).execute(QStringLiteral("DELETE FROM tblSearch WHERE SearchID = 2"));
        w->txtSearch->setText(QStringLiteral("  two words "));

        searchUnderDialog(*w, {1, 2, 3, 4, 5, 6});

        QTRY_COMPARE(w->tabCaptions().mid(1), (QStringList {QStringLiteral("By address"), QStringLiteral("By form")}));
        QCOMPARE(w->tabs().tab(2)->searchSiteId(), 1);
        QCOMPARE(w->tabs().tab(3)->searchSiteId(), 6);
        // Progress counts skipped sites too, and the label shows the last site handled.
        QCOMPARE(m_lastProgress, 6);
        QCOMPARE(m_lastDomain, QStringLiteral("By form"));
        QVERIFY(!w->bCtrlDown);
        QVERIFY(m_prompt->shown().isEmpty());

        QTRY_COMPARE(m_server->requestsFor(QStringLiteral("/find")).size() + m_server->requestsFor(QStringLiteral("/post")).size(), 2);
        const TestHttpServer::Request get = m_server->requestsFor(QStringLiteral("/find")).value(0);
        QCOMPARE(get.method, QByteArray("GET"));
        QCOMPARE(get.query.toString(QUrl::FullyEncoded), QStringLiteral("q=two+words&lang=en"));
        const TestHttpServer::Request post = m_server->requestsFor(QStringLiteral("/post")).value(0);
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(post.body, QByteArray("q=two+words&again=two+words"));
        QCOMPARE(post.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    }

    // When progress reaches 2, a zero timer presses Cancel as soon as control returns to the event
    // loop. The test expects the third site still to be sent, after which the search stops at
    // progress 3 with bCancelSearch cleared.
    void cancelDuringThePauseAfterTheSecondOfFive()
    {
        QList<TestSite> sites;
        for (int id = 1; id <= 5; ++id)
            sites.append({id, QStringLiteral("Site %1").arg(id), {}, 1, {}, at(QStringLiteral("/find?site=%1&q=NAKITA").arg(id))});
        auto w = window(sites);
        w->txtSearch->setText(QStringLiteral("editor"));

        bool visibleAtCancel = false;
        searchUnderDialog(*w, {1, 2, 3, 4, 5}, [&](search::frmWaitSearch &wait) {
            connect(wait.pbSites(), &QProgressBar::valueChanged, &wait, [&wait, &visibleAtCancel](int value) {
                if (value != 2)
                    return;
                // Pressed while Actual_Search pauses after the second site.
                QTimer::singleShot(0, &wait, [&wait, &visibleAtCancel] {
                    visibleAtCancel = wait.isVisible();
                    wait.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
                });
            });
        });

        QVERIFY(visibleAtCancel);
        QTRY_COMPARE(w->tabCaptions().mid(1), (QStringList {QStringLiteral("Site 1"), QStringLiteral("Site 2"), QStringLiteral("Site 3")}));
        QCOMPARE(m_lastProgress, 3);
        QVERIFY(!w->panel().flags().bCancelSearch);
        QTRY_COMPARE(m_server->requestsFor(QStringLiteral("/find")).size(), 3);
    }

    void lateCancelDoesNotStopTheNextSearch()
    {
        auto w = window({{1, QStringLiteral("First"), {}, 1, {}, at(QStringLiteral("/find?site=1&q=NAKITA"))},
                         {2, QStringLiteral("Second"), {}, 1, {}, at(QStringLiteral("/find?site=2&q=NAKITA"))}});
        w->txtSearch->setText(QStringLiteral("editor"));
        // Cancel in the pause after the last site: nothing is left to stop.
        searchUnderDialog(*w, {1, 2}, [](search::frmWaitSearch &wait) {
            connect(wait.pbSites(), &QProgressBar::valueChanged, &wait, [&wait](int value) {
                if (value == 2)
                    QTimer::singleShot(0, &wait, [&wait] { wait.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click(); });
            });
        });
        // The window's first tab plus one for each site.
        QCOMPARE(w->tabs().TabStrip1()->count(), 3);

        searchUnderDialog(*w, {1, 2});
        QCOMPARE(w->tabs().TabStrip1()->count(), 5);
        QCOMPARE(m_lastProgress, 2);
    }

    // Another connection holds an exclusive lock, and the COMMIT that frees it is queued on the
    // event loop. readAside must therefore finish without blocking this thread, while read.wait
    // keeps the loop turning. Id 99 is not in the catalogue and gives an empty result with no
    // prompt.
    void siteRecordsAreReadWhileTheWindowRuns()
    {
        test::writeCatalogue({{1, QStringLiteral("First"), {}, 1, {}, at(QStringLiteral("/find?q=NAKITA"))},
                              {2, QStringLiteral("Second"), {}, 0, QStringLiteral("q=NAKITA"), at(QStringLiteral("/post"))}});
        // Readers wait while another connection holds the catalogue; only the
        // window's own events let it go.
        catalogue::Connection writer(catalogue::cataloguePath());
        writer.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        QTimer::singleShot(0, [&writer] { writer.execute(QStringLiteral("COMMIT")); });

        QFutureWatcher<search::SiteRecords> reading;
        QSignalSpy read(&reading, &QFutureWatcherBase::finished);
        reading.setFuture(search::SiteRecords::readAside({1, 2, 99}));
        QVERIFY(read.wait(20000));
        const search::SiteRecords records = reading.result();

        const std::optional<catalogue::SearchSite> first = records.site(1);
        const std::optional<catalogue::SearchSite> second = records.site(2);
        QVERIFY(m_prompt->shown().isEmpty());
        QVERIFY(first && second);
        QCOMPARE(first->searchName.toString(), QStringLiteral("First"));
        QCOMPARE(second->postData.toString(), QStringLiteral("q=NAKITA"));
        QVERIFY(!records.site(99));
    }

    // A site not in the first read is looked up on demand. While the catalogue exists a missing
    // site is silent, but once the file is removed each lookup that fails records one prompt.
    void siteRecordsThatCannotBeReadAreReportedSiteBySite()
    {
        test::writeCatalogue({{1, QStringLiteral("First"), {}, 1, {}, at(QStringLiteral("/find?q=NAKITA"))}});
        const search::SiteRecords records = search::SiteRecords::read({1});
        // A site not read with the others is read when it is asked for.
        QVERIFY(!records.site(2));
        QVERIFY(m_prompt->shown().isEmpty());
        QVERIFY(QFile::remove(catalogue::cataloguePath()));
        QVERIFY(!records.site(2));
        QCOMPARE(m_prompt->shown().size(), 1);
        m_prompt->clear();

        const search::SiteRecords unreadable = search::SiteRecords::read({1, 2});
        QVERIFY(!unreadable.site(1));
        QVERIFY(!unreadable.site(2));
        // Reading two sites from a missing catalogue reports once per site.
        QCOMPARE(m_prompt->shown().size(), 2);
        QCOMPARE(m_prompt->shown()[0].caption, QStringLiteral("Brambleworx: Error in Subroutine GetSearchSite "));
        // Records read before the catalogue went stay good.
        QCOMPARE(records.site(1).value_or(catalogue::SearchSite {}).searchName.toString(), QStringLiteral("First"));
    }

    // An empty id list returns no run, opens no tab and leaves bCtrlDown set. A single site needs
    // no wait dialog, and the non-ASCII term reaches the server intact after encoding and
    // decoding.
    void singleSiteWithoutDialog()
    {
        auto w = window({{1, QStringLiteral("Only"), {}, 1, {}, at(QStringLiteral("/find?q=NAKITA"))}});
        w->txtSearch->setText(QStringLiteral("café"));
        const search::SearchTerm term(w->txtSearch->text());
        QVERIFY(!w->panel().siteSearch().Actual_Search(term, {}));
        QCOMPARE(w->tabs().TabStrip1()->count(), 1);
        QVERIFY(w->bCtrlDown);

        w->panel().siteSearch().Actual_Search(term, {1});
        QTRY_COMPARE(w->tabCaptions().value(1), QStringLiteral("Only"));
        QTRY_COMPARE(m_server->requestsFor(QStringLiteral("/find")).size(), 1);
        QCOMPARE(m_server->requestsFor(QStringLiteral("/find"))[0].query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("café"));
    }
};

QTEST_MAIN(TestSiteSearch)
#include "tst_sitesearch.moc"
