#include "SearchFixture.h"

#include "search/SearchParamList.h"
#include "search/SiteListControl.h"
#include "health/TrySiteDialog.h"
#include "search/frmWaitSearch.h"
#include "support/BatchWait.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHostAddress>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <memory>

using namespace bw;
using bw::test::ScriptedPrompt;
using bw::test::SearchWindow;
using bw::test::TestEnvironment;
using bw::test::TestHttpServer;

namespace {

const QString knownTitle = QStringLiteral("Cafe Notes");

QString searched(const TestHttpServer::Request &request)
{
    return request.query.queryItemValue(u"q"_qs, QUrl::FullyDecoded).replace(QLatin1Char('+'), QLatin1Char(' '));
}

QByteArray page(const QString &body)
{
    return (u"<!DOCTYPE html><html><head><title>Packages</title></head><body><h1>Packages</h1>"_qs + body
            + u"<p><a href=\"/\">Home</a> <a href=\"/about\">About</a></p></body></html>"_qs)
        .toUtf8();
}

QByteArray resultsPage(const QString &name)
{
    return page(u"<ul class=\"results\"><li><a href=\"/app/item-1\">%1</a> \u2014 version 2.1</li></ul>"_qs.arg(
        name.toHtmlEscaped()));
}

const QByteArray nothingFound = page(u"<p>No results: nothing matched your query.</p>"_qs);

// Runs the events, in an event loop as the application does, until the host has
// had that many requests for the path; false when it has not within a minute.
bool waitForRequests(const TestHttpServer &host, const QString &path, qsizetype count)
{
    QSignalSpy received(&host, &TestHttpServer::requestReceived);
    while (host.requestsFor(path).size() < count) {
        if (!received.wait(60000))
            return false;
    }
    return true;
}

// The searches of a page, not the questions about how long to wait.
QList<TestHttpServer::Request> pageRequests(const TestHttpServer &host, const QString &path)
{
    QList<TestHttpServer::Request> searches = host.requestsFor(path);
    searches.removeIf([](const TestHttpServer::Request &request) { return request.method != "GET"; });
    return searches;
}

} // namespace

// "Try this site..." from the site list's context menu, over sites served by the
// test; beside the window's batch, on hosts the batch is asking or that asked it
// to wait.
class TestTrySite : public QObject
{
    Q_OBJECT

    TestEnvironment m_env;
    ScriptedPrompt m_prompt;
    TestHttpServer m_server;
    // Hosts of their own, so that the wait one asks for holds no other site back.
    TestHttpServer m_wallHost {QHostAddress(u"127.0.0.2"_qs)};
    TestHttpServer m_waitingHost {QHostAddress(u"127.0.0.3"_qs)};
    TestHttpServer m_slowHost {QHostAddress(u"127.0.0.4"_qs)};
    std::unique_ptr<SearchWindow> m_window;

    QString at(const QString &pathAndQuery) const { return m_server.url(pathAndQuery).toString(); }

    // Right-clicks the site at that position and chooses "Try this site..." in its
    // menu; the dialog that comes up, nullptr when none does.
    health::TrySiteDialog *tryDialogFor(int position)
    {
        QTreeWidget *list = m_window->lstvSearch;
        const QPoint onSite = list->visualItemRect(m_window->item(position)).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, onSite, list->viewport()->mapToGlobal(onSite));
        QApplication::sendEvent(list->viewport(), &click);
        auto *menu = list->findChild<QMenu *>(u"mnuPopupSiteList"_qs);
        if (!menu || !QTest::qWaitFor([menu] { return menu->isVisible(); })
            || list->currentItem() != m_window->item(position))
            return nullptr;
        auto *trySite = menu->findChild<QAction *>(u"mnuTrySite"_qs);
        menu->hide();
        if (!trySite)
            return nullptr;
        trySite->trigger();
        return m_window->findChild<health::TrySiteDialog *>(u"frmTrySite"_qs);
    }

    // Tries the site for the known title; what the dialog shows once both searches
    // are judged, empty when they were not in time.
    static QString outcomeOfTry(health::TrySiteDialog &dialog)
    {
        QTest::keyClicks(dialog.findChild<QLineEdit *>(u"txtKnownTitle"_qs), knownTitle);
        QSignalSpy done(&dialog, &health::TrySiteDialog::tried);
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"cmdTry"_qs), Qt::LeftButton);
        return done.wait(90000) ? dialog.findChild<QTextBrowser *>(u"txtTryOutcome"_qs)->toPlainText() : QString();
    }

    // The last run of the window's results history is over.
    bool lastRunFinished() const
    {
        const std::optional<results::RunRecord> run = m_window->panel().store().lastRun();
        return run && run->finished.isValid();
    }

    // The window's batch over the one site at that position, for the known title,
    // until every site of it is sent.
    void searchInTheWindow(int position)
    {
        for (int row = 1; row <= m_window->lstvSearch->topLevelItemCount(); ++row)
            m_window->check(row, row == position);
        m_window->cmbSearchParam->setCurrentIndex(m_window->cmbSearchParam->findData(search::searchAllEntry));
        m_window->txtSearch->setText(knownTitle);
        // Search acts only with the focus on it, in the active window.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_window->cmdSearch->setFocus();
        m_window->cmdSearch->click();
        QVERIFY(m_window->findChild<search::frmWaitSearch *>(u"frmWaitSearch"_qs));
        QVERIFY(test::waitForBatchSent(*m_window));
        m_window->check(position, false);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.setHandler(u"/works"_qs, [](const TestHttpServer::Request &request) {
            TestHttpServer::Reply reply;
            reply.body = searched(request) == knownTitle ? resultsPage(knownTitle) : nothingFound;
            return reply;
        });
        m_server.setHandler(u"/everything"_qs, [](const TestHttpServer::Request &request) {
            TestHttpServer::Reply reply;
            reply.body = resultsPage(searched(request));
            return reply;
        });
        m_server.setPage(u"/nothing"_qs, nothingFound);
        m_wallHost.setHandler(u"/wall"_qs, [](const TestHttpServer::Request &) {
            TestHttpServer::Reply reply;
            reply.status = 403;
            reply.body = "<html><head><title>Forbidden</title></head><body><h1>Forbidden</h1></body></html>";
            return reply;
        });
        // Asks to be left alone for ten minutes, with a page and with HEAD alike.
        m_waitingHost.setHandler(u"/busy"_qs, [](const TestHttpServer::Request &) {
            TestHttpServer::Reply reply;
            reply.status = 429;
            reply.headers = {{"Retry-After", "600"}};
            reply.body = "<html><head><title>Too many requests</title></head><body><h1>Slow down</h1></body></html>";
            return reply;
        });
        m_slowHost.setHandler(u"/slow"_qs, [](const TestHttpServer::Request &) {
            TestHttpServer::Reply reply;
            reply.body = nothingFound;
            reply.delayMs = 6000;
            return reply;
        });
        test::writeCatalogue({
            {1, u"A works"_qs, at(u"/"_qs), 1, {}, at(u"/works?q=NAKITA"_qs)},
            {2, u"B lists everything"_qs, at(u"/"_qs), 1, {}, at(u"/everything?q=NAKITA"_qs)},
            {3, u"C lists nothing"_qs, at(u"/"_qs), 1, {}, at(u"/nothing?q=NAKITA"_qs)},
            {4, u"D walled"_qs, at(u"/"_qs), 1, {}, m_wallHost.url(u"/wall?q=NAKITA"_qs).toString()},
            {5, u"E moved"_qs, at(u"/"_qs), 1, {}, at(u"/moved?q=NAKITA"_qs)},
            {6, u"F asks to wait"_qs, at(u"/"_qs), 1, {}, m_waitingHost.url(u"/busy?q=NAKITA"_qs).toString()},
            {7, u"G answers slowly"_qs, at(u"/"_qs), 1, {}, m_slowHost.url(u"/slow?q=NAKITA"_qs).toString()},
        });
        m_window = std::make_unique<SearchWindow>();
        m_window->populate();
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanupTestCase()
    {
        m_window.reset();
    }

    void cleanup()
    {
        // A failed row leaves its dialog open; the next row needs its own.
        delete m_window->findChild<health::TrySiteDialog *>(u"frmTrySite"_qs);
    }

    void triedFromTheContextMenu_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("path");
        QTest::newRow("works") << 1 << u"A works: works."_qs << u"/works"_qs;
        QTest::newRow("lists everything")
            << 2 << u"B lists everything: the made-up term is listed too: the rule cannot tell."_qs << u"/everything"_qs;
        QTest::newRow("lists nothing") << 3 << u"C lists nothing: the known title is not found."_qs << u"/nothing"_qs;
        QTest::newRow("404") << 5 << u"E moved: broken (404, error)."_qs << u"/moved"_qs;
    }
    void triedFromTheContextMenu()
    {
        QFETCH(int, position);
        QFETCH(QString, outcome);
        QFETCH(QString, path);
        m_server.clearRequests();

        // A right click on the site opens its menu, as the platform sends it.
        health::TrySiteDialog *dialog = tryDialogFor(position);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        auto *title = dialog->findChild<QLineEdit *>(u"txtKnownTitle"_qs);
        auto *tryButton = dialog->findChild<QPushButton *>(u"cmdTry"_qs);
        QVERIFY(!tryButton->isEnabled()); // nothing to search for yet
        QTest::keyClicks(title, knownTitle);
        QVERIFY(tryButton->isEnabled());
        QSignalSpy tried(dialog, &health::TrySiteDialog::tried);
        QTest::mouseClick(tryButton, Qt::LeftButton);
        QVERIFY(!tryButton->isEnabled());
        QVERIFY(tried.wait(60000));

        const QString shown = dialog->findChild<QTextBrowser *>(u"txtTryOutcome"_qs)->toPlainText();
        QVERIFY2(shown.startsWith(outcome), qPrintable(shown));
        // Both searches went to the site, and each verdict is shown with its evidence.
        const QList<TestHttpServer::Request> requests = m_server.requestsFor(path);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(searched(requests.at(1)), knownTitle);
        const QString madeUp = searched(requests.at(0));
        QVERIFY(shown.contains(u"known title \u201cCafe Notes\u201d"_qs));
        QVERIFY(shown.contains(u"made-up term \u201c%1\u201d"_qs.arg(madeUp)));
        if (position == 1)
            QVERIFY2(shown.contains(u"Cafe Notes \u2014 "_qs + at(u"/app/item-1"_qs)), qPrintable(shown));
        QVERIFY(tryButton->isEnabled());

        if (position == 1 && qEnvironmentVariableIsSet("BW_SCREENSHOT"))
            dialog->grab().save(qEnvironmentVariable("BW_SCREENSHOT"));
        dialog->close();
        QTRY_VERIFY(!m_window->findChild<health::TrySiteDialog *>(u"frmTrySite"_qs));
    }

    // The made-up term's search is refused (403): the host is left alone for the
    // known title's, which is reported held rather than asked.
    void aHostThatAskedTheFirstSearchToWaitIsNotAskedTheSecond()
    {
        health::TrySiteDialog *dialog = tryDialogFor(4);
        QVERIFY(dialog);
        const QString shown = outcomeOfTry(*dialog);
        QVERIFY2(shown.startsWith(u"D walled: blocked."_qs), qPrintable(shown));
        QVERIFY2(shown.contains(u"known title \u201cCafe Notes\u201d: blocked, host asked to wait until"_qs),
                 qPrintable(shown));
        const QList<TestHttpServer::Request> asked = m_wallHost.requestsFor(u"/wall"_qs);
        QCOMPARE(asked.size(), 1);
        QVERIFY(searched(asked.constFirst()) != knownTitle);
    }

    // A host that asked the window's batch to wait is not asked by a try while it
    // waits: it hears nothing after the batch's search and its question about the wait.
    void aHostHeldByTheWindowsBatchIsNotAskedByATry()
    {
        searchInTheWindow(6);
        // The run ends once its verdict is stored and the host is asked how long to wait.
        QTRY_VERIFY_WITH_TIMEOUT(lastRunFinished(), 60000);
        const verdicts::PageVerdict batchVerdict =
            m_window->panel().store().lastRun().value_or(results::RunRecord {}).results.value(0).page;
        QCOMPARE(batchVerdict.verdict, verdicts::Verdict::Blocked);
        QCOMPARE(batchVerdict.httpStatus, 429);
        const QList<TestHttpServer::Request> batchAsked = m_waitingHost.requestsFor(u"/busy"_qs);
        QCOMPARE(pageRequests(m_waitingHost, u"/busy"_qs).size(), 1);

        health::TrySiteDialog *dialog = tryDialogFor(6);
        QVERIFY(dialog);
        const QString shown = outcomeOfTry(*dialog);
        QVERIFY2(shown.startsWith(u"F asks to wait: blocked."_qs), qPrintable(shown));
        QVERIFY2(shown.count(u"blocked, host asked to wait until"_qs) == 2, qPrintable(shown));
        QCOMPARE(m_waitingHost.requestsFor(u"/busy"_qs).size(), batchAsked.size());
    }

    // A host the window's batch is still asking is asked by a try only once it has
    // answered the batch.
    void aHostBusyWithTheWindowsBatchIsAskedByATryAfterItsAnswer()
    {
        searchInTheWindow(7);
        QVERIFY(waitForRequests(m_slowHost, u"/slow"_qs, 1));
        QVERIFY2(pageRequests(m_slowHost, u"/slow"_qs).constFirst().answeredMs == 0,
                 "the batch's search was answered before the try began");

        health::TrySiteDialog *dialog = tryDialogFor(7);
        QVERIFY(dialog);
        const QString shown = outcomeOfTry(*dialog);
        QVERIFY2(shown.startsWith(u"G answers slowly: "_qs), qPrintable(shown));
        const QList<TestHttpServer::Request> asked = pageRequests(m_slowHost, u"/slow"_qs);
        QCOMPARE(asked.size(), 3);
        QVERIFY(asked.at(0).answeredMs > 0);
        QVERIFY2(asked.at(1).receivedMs >= asked.at(0).answeredMs,
                 qPrintable(u"the try asked %1 ms before the batch's search was answered"_qs
                                .arg(asked.at(0).answeredMs - asked.at(1).receivedMs)));
    }
};

QTEST_MAIN(TestTrySite)
#include "tst_trysite.moc"
