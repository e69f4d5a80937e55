#include "SearchFixture.h"

#include "search/SiteListControl.h"
#include "health/TrySiteDialog.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QContextMenuEvent>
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

} // namespace

// "Try this site..." from the site list's context menu, over sites served by the test.
class TestTrySite : public QObject
{
    Q_OBJECT

    TestEnvironment m_env;
    ScriptedPrompt m_prompt;
    TestHttpServer m_server;
    std::unique_ptr<SearchWindow> m_window;

    QString at(const QString &pathAndQuery) const { return m_server.url(pathAndQuery).toString(); }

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
        m_server.setHandler(u"/wall"_qs, [](const TestHttpServer::Request &) {
            TestHttpServer::Reply reply;
            reply.status = 403;
            reply.body = "<html><head><title>Forbidden</title></head><body><h1>Forbidden</h1></body></html>";
            return reply;
        });
        test::writeCatalogue({
            {1, u"A works"_qs, at(u"/"_qs), 1, {}, at(u"/works?q=NAKITA"_qs)},
            {2, u"B lists everything"_qs, at(u"/"_qs), 1, {}, at(u"/everything?q=NAKITA"_qs)},
            {3, u"C lists nothing"_qs, at(u"/"_qs), 1, {}, at(u"/nothing?q=NAKITA"_qs)},
            {4, u"D walled"_qs, at(u"/"_qs), 1, {}, at(u"/wall?q=NAKITA"_qs)},
            {5, u"E moved"_qs, at(u"/"_qs), 1, {}, at(u"/moved?q=NAKITA"_qs)},
        });
        m_window = std::make_unique<SearchWindow>();
        m_window->populate();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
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
        QTest::newRow("403") << 4 << u"D walled: blocked."_qs << u"/wall"_qs;
        QTest::newRow("404") << 5 << u"E moved: broken (404, error)."_qs << u"/moved"_qs;
    }
    void triedFromTheContextMenu()
    {
        QFETCH(int, position);
        QFETCH(QString, outcome);
        QFETCH(QString, path);
        m_server.clearRequests();

        // A right click on the site opens its menu, as the platform sends it.
        QTreeWidget *list = m_window->lstvSearch;
        const QPoint onSite = list->visualItemRect(m_window->item(position)).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, onSite, list->viewport()->mapToGlobal(onSite));
        QApplication::sendEvent(list->viewport(), &click);
        auto *menu = list->findChild<QMenu *>(u"mnuPopupSiteList"_qs);
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(list->currentItem(), m_window->item(position));
        auto *trySite = menu->findChild<QAction *>(u"mnuTrySite"_qs);
        QVERIFY(trySite);
        menu->hide();
        trySite->trigger();

        auto *dialog = m_window->findChild<health::TrySiteDialog *>(u"frmTrySite"_qs);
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
};

QTEST_MAIN(TestTrySite)
#include "tst_trysite.moc"
