/*
 * Drives the search panel's batch search end to end on a SearchWindow, using a local HTTP server
 * and a scripted prompt that records every message box. Each test function gets a fresh test
 * environment. Each test writes a catalogue of numbered sites whose action URLs point at the
 * server's /find page, builds the window, and sets checks, the batch choice and the term. It then
 * triggers the search by click or key and waits for the batch to be sent. Results are read from
 * the recorded prompts, the tab strip, the panel's flags and the requests the server received.
 */
#include "SearchFixture.h"

#include "browser/TabbedBrowser.h"
#include "search/BatchSearch.h"
#include "search/SearchParamList.h"
#include "search/frmWaitSearch.h"
#include "settings/RegistryStore.h"
#include "support/BatchWait.h"
#include "support/ModalWatch.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

using namespace bw;
using bw::test::ScriptedPrompt;
using bw::test::SearchWindow;
using bw::test::TestEnvironment;
using bw::test::TestHttpServer;
using bw::test::TestSite;

class TestBatchSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Collects the prompts shown during a test; shownTexts and the caption, button and icon checks
    // read its shown() list.
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<TestHttpServer> m_server;

    // Builds a catalogue of siteCount sites numbered from 1, each with no search URL, search type
    // 1 and an action URL that carries its number. A server request therefore tells which site it
    // came from. A count of 0 gives an empty list. The window is shown and activated because the
    // focus and key tests need an active window; failing to activate only warns.
    std::unique_ptr<SearchWindow> window(int siteCount)
    {
        QList<TestSite> sites;
        for (int id = 1; id <= siteCount; ++id) {
            sites.append({id, QStringLiteral("Site %1").arg(id), {}, 1, {},
                          m_server->url(QStringLiteral("/find?site=%1&q=NAKITA").arg(id)).toString()});
        }
        test::writeCatalogue(sites);
        auto window = std::make_unique<SearchWindow>();
        window->populate();
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("The window did not become active");
        return window;
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const ScriptedPrompt::Shown &shown : m_prompt->shown())
            texts.append(shown.text);
        return texts;
    }

private Q_SLOTS:
    // The /find page answers with a titled page, so each search tab has something to load.
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_prompt = std::make_unique<ScriptedPrompt>();
        m_server = std::make_unique<TestHttpServer>();
        m_server->setPage(QStringLiteral("/find"), "<html><head><title>Results</title></head></html>");
    }

    // Released in the reverse of the order init made them.
    void cleanup()
    {
        m_server.reset();
        m_prompt.reset();
        m_env.reset();
    }

    // Each row gives the number of sites, the term, how many of the first sites are checked, and
    // whether the batch choice is cleared. It also gives whether a search counts as already
    // running, which widget has focus, and the single expected message (empty for none). For
    // example, "nothing checked" presses Return in the search box with no site checked and expects
    // the select-a-site message.
    void checksBeforeSearching_data()
    {
        QTest::addColumn<int>("sites");
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("checked");
        QTest::addColumn<bool>("noChoice");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("message");
        const QString title = search::enterTitleMessage;
        const QString select = search::selectSiteMessage;
        QTest::newRow("focus in the site list") << 3 << "editor" << 1 << false << false << "lstvSearch" << "";
        QTest::newRow("blank term") << 3 << "   " << 1 << false << false << "cmdSearch" << title;
        QTest::newRow("empty list") << 0 << "editor" << 0 << false << false << "cmdSearch" << title;
        QTest::newRow("no batch choice") << 3 << "editor" << 1 << true << false << "cmdSearch" << select;
        QTest::newRow("nothing checked") << 3 << "editor" << 0 << false << false << "txtSearch" << select;
        QTest::newRow("search already running") << 3 << "editor" << 1 << false << true << "cmdSearch" << "";
    }

    void checksBeforeSearching()
    {
        QFETCH(int, sites);
        QFETCH(QString, term);
        QFETCH(int, checked);
        QFETCH(bool, noChoice);
        QFETCH(bool, running);
        QFETCH(QString, focus);
        QFETCH(QString, message);
        auto w = window(sites);
        w->txtSearch->setText(term);
        for (int position = 1; position <= checked; ++position)
            w->check(position);
        // Rebuilds the batch choices for the checked count before the row may clear the choice
        // below.
        w->panel().batchSearch().BuildSearchParamList(checked);
        if (noChoice)
            w->cmbSearchParam->setCurrentIndex(-1);
        // Setting the started flag directly makes a search count as running without starting one.
        w->panel().flags().bSearchStarted = running;
        w->findChild<QWidget *>(focus)->setFocus();

        // Only the search-box row presses Return; every other row clicks the button whatever has
        // focus. For the site-list row, focus alone must therefore explain why nothing happens.
        if (focus == QStringLiteral("txtSearch"))
            QTest::keyClick(w->txtSearch, Qt::Key_Return);
        else
            w->cmdSearch->click();
        QVERIFY(test::waitForBatchSent(*w));

        // An empty message column means no prompt at all was shown.
        QCOMPARE(shownTexts(), message.isEmpty() ? QStringList() : QStringList {message});
        if (!message.isEmpty())
            QCOMPARE(m_prompt->shown()[0].caption, QStringLiteral("Brambleworx"));
        // Every row is a refused search: the strip keeps only its starting tab and the started
        // flag is left as the row set it.
        QCOMPARE(w->tabs().TabStrip1()->count(), 1);
        QCOMPARE(w->panel().flags().bSearchStarted, running);
    }

    // Checks all 50 sites under the search-all choice with a memory probe fixed at 100'000'000, so
    // the outcome does not depend on the test machine. The single warning must be a critical
    // Yes/No prompt defaulting to No. After it no tab opens, no request reaches the server and no
    // frmWaitSearch child exists.
    void memoryWarningAnsweredNo()
    {
        auto w = window(50);
        w->options.AllowAllSearch = true;
        w->cmdSelectAll->click();
        w->cmbSearchParam->setCurrentIndex(w->cmbSearchParam->findData(search::searchAllEntry));
        w->panel().batchSearch().setMemoryProbe([] { return qint64(100'000'000); });
        w->txtSearch->setText(QStringLiteral("editor"));
        w->cmdSearch->setFocus();

        w->cmdSearch->click();
        QVERIFY(test::waitForBatchSent(*w));

        QCOMPARE(m_prompt->shown().size(), 1);
        const ScriptedPrompt::Shown &warning = m_prompt->shown()[0];
        QCOMPARE(warning.text, search::memoryWarningMessage);
        QCOMPARE(warning.caption, QStringLiteral("Memory warning..."));
        QCOMPARE(warning.buttons, Prompt::Buttons::YesNoDefaultNo);
        QCOMPARE(warning.icon, Prompt::Icon::Critical);
        QCOMPARE(w->tabs().TabStrip1()->count(), 1);
        // Not one request reached the server, so declining stopped the batch before any site was
        // loaded.
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY(w->findChildren<search::frmWaitSearch *>().isEmpty());
    }

    // A key of 0 means the button is clicked; any other value is sent as a key press to the
    // focused widget.
    void searchAllThenTheLastTabComesForward_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::newRow("button clicked") << "cmdSearch" << 0;
        QTest::newRow("Enter on the button") << "cmdSearch" << int(Qt::Key_Enter);
        QTest::newRow("Return on the button") << "cmdSearch" << int(Qt::Key_Return);
        QTest::newRow("Return in the search box") << "txtSearch" << int(Qt::Key_Return);
    }
    // With two sites, new tabs and go-to-last-page on, each trigger must open tabs captioned "Site
    // 1" and "Site 2" after the starting tab. The front tab must be 3, the last of the three
    // 1-based positions. One all-searched message must appear and the started flag must be
    // cleared.
    void searchAllThenTheLastTabComesForward()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        auto w = window(2);
        w->options.NewWindow = true;
        w->tabs().setNewWindow(true);
        w->options.GoToLastPage = true;
        w->cmdSelectAll->click();
        // Select All alone is expected to switch the batch choice to the all-selected entry.
        QCOMPARE(w->cmbSearchParam->currentText(), QStringLiteral("Search All Selected Sites"));
        w->txtSearch->setText(QStringLiteral("editor"));
        auto *focused = w->findChild<QWidget *>(focus);
        focused->setFocus();

        if (key == 0)
            w->cmdSearch->click();
        else
            QTest::keyClick(focused, Qt::Key(key));
        QVERIFY(test::waitForBatchSent(*w));

        // mid(1) skips the starting tab, which is not part of the batch.
        QCOMPARE(w->tabCaptions().mid(1), (QStringList {QStringLiteral("Site 1"), QStringLiteral("Site 2")}));
        QCOMPARE(w->frontTab(), 3);
        QCOMPARE(shownTexts(), QStringList {search::allSearchedMessage});
        QVERIFY(!w->panel().flags().bSearchStarted);
        // QTRY because the tabs' requests reach the server asynchronously, after the batch is
        // reported sent.
        QTRY_COMPARE(m_server->requestsFor(QStringLiteral("/find")).size(), 2);
    }

    // Sites 1 to 5 each run a dialog script, site 6 answers 401 with a Basic challenge, and site
    // 7's reply never completes. The batch must still open a tab for all seven and send one
    // request per site. None of those requests may carry credentials, and the batch must end no
    // longer running.
    void aBatchOverPagesThatAskThingsReachesEverySite()
    {
        // Each site's result page asks something of its own as it loads.
        const QList<QByteArray> scripts = {
            "alert('Results are in');",
            "confirm('Leave a review?');",
            "prompt('Your e-mail?', '');",
            "Notification.requestPermission();",
            "for (let i = 0; i < 200; ++i) alert('Again ' + i);",
        };
        // Then a site that asks for a sign-in, and one whose page never finishes loading.
        const int signInSite = int(scripts.size()) + 1;
        // With five scripts, signInSite is 6 and neverLoadingSite is 7.
        const int neverLoadingSite = signInSite + 1;
        m_server->setHandler(QStringLiteral("/find"), [scripts, signInSite, neverLoadingSite](const TestHttpServer::Request &request) {
            const int site = request.query.queryItemValue(QStringLiteral("site")).toInt();
            TestHttpServer::Reply reply;
            // scripts.value returns an empty array past the list, so sites 6 and 7 get a page with
            // an empty script.
            reply.body = "<html><head><title>Results</title></head><body><script>" + scripts.value(site - 1)
                + "</script></body></html>";
            reply.stall = site == neverLoadingSite;
            if (site == signInSite) {
                reply.status = 401;
                reply.headers = {{"WWW-Authenticate", "Basic realm=\"members\""}};
            }
            return reply;
        });
        auto w = window(neverLoadingSite);
        w->cmdSelectAll->click();
        w->cmbSearchParam->setCurrentIndex(w->cmbSearchParam->findData(search::searchAllEntry));
        w->txtSearch->setText(QStringLiteral("editor"));
        w->cmdSearch->setFocus();

        const bw::test::ModalWatch modals({QStringLiteral("frmWaitSearch")});
        w->cmdSearch->click();
        QVERIFY(test::waitForBatchSent(*w));

        QCOMPARE(modals.closed, QStringList());
        QCOMPARE(shownTexts(), QStringList {search::allSearchedMessage});
        // One tab per site plus the starting tab: 1 + 7 = 8.
        QCOMPARE(w->tabs().TabStrip1()->count(), 1 + neverLoadingSite);
        QTRY_COMPARE(m_server->requestsFor(QStringLiteral("/find")).size(), neverLoadingSite);
        QSet<QString> sites;
        for (const TestHttpServer::Request &request : m_server->requestsFor(QStringLiteral("/find"))) {
            sites.insert(request.query.queryItemValue(QStringLiteral("site")));
            // No request carries an Authorization header, so the 401 challenge was never answered
            // with a sign-in.
            QVERIFY(request.header("Authorization").isEmpty());
        }
        // Counting distinct site values proves all seven sites were asked, not one site seven
        // times.
        QCOMPARE(sites.size(), neverLoadingSite);
        QVERIFY(!w->tabs().batchRunning());
    }

    // With twelve sites checked the combo has three entries. A saved "2" selects index 2. "7" is
    // past the end and "x" is not a number; both fall back to 0. An empty value and "-1" leave
    // nothing selected.
    void savedBatchChoice_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("selected");
        QTest::newRow("nothing saved") << "" << -1;
        QTest::newRow("an entry of the list") << "2" << 2;
        QTest::newRow("beyond the list") << "7" << 0;
        QTest::newRow("none") << "-1" << -1;
        QTest::newRow("not a number") << "x" << 0;
    }

    void savedBatchChoice()
    {
        QFETCH(QString, saved);
        QFETCH(int, selected);
        // Saved before the window exists; restoreSearchParam reads it only after all twelve sites
        // are checked.
        registry::SaveSetting(QStringLiteral("SearchParam"), saved);
        auto w = window(12);
        // Checking all twelve ids is what gives the combo its three batch choices.
        w->panel().siteList().checkSearchIds(QString::fromLatin1("1,2,3,4,5,6,7,8,9,10,11,12").split(QLatin1Char(',')));
        w->panel().restoreSearchParam();
        QCOMPARE(w->cmbSearchParam->count(), 3);
        QCOMPARE(w->cmbSearchParam->currentIndex(), selected);
    }
};

QTEST_MAIN(TestBatchSearch)
#include "tst_batchsearch.moc"
