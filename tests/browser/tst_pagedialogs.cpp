#include "browser/BrowserTab.h"
#include "browser/PageDialogRules.h"
#include "browser/TabbedBrowser.h"
#include "support/ModalWatch.h"
#include "support/RecordingWindow.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QTabBar>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace bw::browser;
using bw::test::TestHttpServer;

namespace {

QByteArray scriptPage(const QByteArray &script, const QByteArray &body = QByteArray())
{
    return "<html><head><title>loading</title></head><body>" + body + "<script>" + script
        + "</script></body></html>";
}

// Tabs on pages of a local server, with every modal dialog that comes up closed
// and noted.
struct Fixture
{
    bw::test::TestEnvironment env;
    TestHttpServer server;
    QWebEngineProfile profile; // off the record
    bw::test::RecordingWindow window;
    TabbedBrowser browser {window, &profile};
    bw::test::ModalWatch modals;

    Fixture()
    {
        browser.resize(800, 600);
        browser.show();
    }

    // Opens path in a new tab, in front or behind the first tab; returns its position.
    int open(const QString &path, bool inFront)
    {
        browser.setNewWindow(!inFront);
        browser.Browse_To_URL(server.url(path).toString(), TabTarget::New);
        return browser.TabStrip1()->count();
    }
    QWebEngineView *view(int position) const { return browser.tab(position)->view(); }
    QString toolTip(int position) const { return browser.TabStrip1()->tabToolTip(position - 1); }

    // Clicks the page until it reports a press by the title "touched": the first
    // presses after a load can come before the page is ready to take them.
    bool touch(int position) const
    {
        for (int attempt = 0; attempt < 40; ++attempt) {
            QTest::mouseClick(view(position)->focusProxy(), Qt::LeftButton, {}, QPoint(40, 40));
            if (QTest::qWaitFor([&] { return view(position)->title() == QLatin1String("touched"); }, 250))
                return true;
        }
        return false;
    }
};

} // namespace

class TestPageDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesAnswerTheirOwnDialogsInTheBackAndDuringABatch_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("title");  // the page's title once it has its answer
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("inFront"); // and a batch runs

        const auto both = [](const char *name, const QByteArray &script, const QString &title, const QString &notice) {
            QTest::newRow(qPrintable(QStringLiteral("%1, in the back").arg(QLatin1String(name))))
                << script << title << notice << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, in front during a batch").arg(QLatin1String(name))))
                << script << title << notice << true;
        };
        both("alert", "alert('Hello there'); document.title = 'after the alert';", QStringLiteral("after the alert"),
             QStringLiteral("Message from the page, acknowledged: Hello there"));
        both("confirm", "document.title = confirm('Delete it all?') ? 'confirmed' : 'not confirmed';",
             QStringLiteral("not confirmed"), QStringLiteral("Question from the page, cancelled: Delete it all?"));
        both("prompt", "const r = prompt('Your name?', 'guest'); document.title = r === null ? 'no answer' : r;",
             QStringLiteral("no answer"), QStringLiteral("Input asked by the page, cancelled: Your name?"));
        both("permission", "Notification.requestPermission().then(p => document.title = 'permission ' + p);",
             QStringLiteral("permission denied"), QStringLiteral("Permission asked, refused: Notifications"));
    }
    void pagesAnswerTheirOwnDialogsInTheBackAndDuringABatch()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, title);
        QFETCH(QString, notice);
        QFETCH(bool, inFront);

        Fixture f;
        f.server.setPage(QStringLiteral("/asks"), scriptPage(script));
        f.browser.setBatchRunning(inFront);
        const int position = f.open(QStringLiteral("/asks"), inFront);
        QCOMPARE(f.browser.lngCurrentBrowser(), inFront ? position : 1);

        QTRY_COMPARE(f.view(position)->title(), title);
        QCOMPARE(f.modals.closed, QStringList());
        QTRY_COMPARE(f.toolTip(position), title + QLatin1Char('\n') + notice);
    }

    void signInsAreCancelledWithANotice()
    {
        Fixture f;
        TestHttpServer::Reply refusal;
        refusal.status = 401;
        refusal.headers = {{"WWW-Authenticate", "Basic realm=\"members\""}};
        f.server.setHandler(QStringLiteral("/members"), [refusal](const TestHttpServer::Request &) { return refusal; });

        const int position = f.open(QStringLiteral("/members"), true);
        QTRY_VERIFY(f.toolTip(position).endsWith(
            QStringLiteral("Sign-in asked, cancelled: ") + f.server.url(QStringLiteral("/members")).toString()));
        QCOMPARE(f.modals.closed, QStringList());
        // Cancelled, not answered with empty credentials that the server refuses again.
        QTRY_VERIFY(!f.view(position)->page()->isLoading());
        QCOMPARE(f.server.requestsFor(QStringLiteral("/members")).size(), 1);
    }

    void aFrontTabShowsDialogsButNotALoopOfThem()
    {
        Fixture f;
        f.server.setPage(QStringLiteral("/once"), scriptPage("alert('Just once'); document.title = 'done';"));
        f.server.setPage(QStringLiteral("/loop"),
                         scriptPage("for (let i = 1; i <= 30; ++i) alert('Alert ' + i); document.title = 'done';"));

        const int once = f.open(QStringLiteral("/once"), true);
        QTRY_COMPARE(f.view(once)->title(), QStringLiteral("done"));
        QCOMPARE(f.modals.closed, QStringList {QStringLiteral("Just once")});
        QCOMPARE(f.toolTip(once), QStringLiteral("done"));

        f.modals.closed.clear();
        const int loop = f.open(QStringLiteral("/loop"), true);
        QTRY_COMPARE_WITH_TIMEOUT(f.view(loop)->title(), QStringLiteral("done"), 15000);
        QCOMPARE(f.modals.closed, (QStringList {QStringLiteral("Alert 1"), QStringLiteral("Alert 2"),
                                                QStringLiteral("Alert 3")}));
        QCOMPARE(f.toolTip(loop), QStringLiteral("done\nMessage from the page, acknowledged: Alert 30"));
    }

    void theLeavePageQuestionLetsTheTabGoDuringABatch()
    {
        Fixture f;
        f.server.setPage(QStringLiteral("/stay"),
                         scriptPage("addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = ''; });"
                                    "addEventListener('mousedown', () => document.title = 'touched');"
                                    "document.title = 'holding on';"));
        f.server.setPage(QStringLiteral("/next"), "<html><head><title>next page</title></head></html>");
        const int position = f.open(QStringLiteral("/stay"), true);
        QTRY_COMPARE(f.view(position)->title(), QStringLiteral("holding on"));
        // The engine asks before unloading only a page the user has touched.
        QVERIFY(f.touch(position));

        f.browser.setBatchRunning(true);
        f.browser.Browse_To_URL(f.server.url(QStringLiteral("/next")).toString(), TabTarget::Front);
        QTRY_COMPARE(f.view(position)->title(), QStringLiteral("next page"));
        QCOMPARE(f.modals.closed, QStringList());
        QTRY_VERIFY(f.toolTip(position).endsWith(QStringLiteral("Leave-page question, left the page")));
    }

    void aFileChooserDuringABatchIsCancelled()
    {
        Fixture f;
        f.server.setPage(QStringLiteral("/upload"),
                         scriptPage("addEventListener('mousedown', () => document.title = 'touched');"
                                    "document.title = 'ready';",
                                    "<input type=file style='position:fixed;left:0;top:0;width:100%;height:100%'>"));
        const int position = f.open(QStringLiteral("/upload"), true);
        QTRY_COMPARE(f.view(position)->title(), QStringLiteral("ready"));

        f.browser.setBatchRunning(true);
        QVERIFY(f.touch(position));
        QTRY_VERIFY(f.toolTip(position).endsWith(QStringLiteral("File choice asked, cancelled")));
        QCOMPARE(f.modals.closed, QStringList());
    }
};

QTEST_MAIN(TestPageDialogs)
#include "tst_pagedialogs.moc"
