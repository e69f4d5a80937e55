#include "browser/BrowserTab.h"
#include "browser/PageDialogRules.h"
#include "browser/TabbedBrowser.h"
#include "common/MessageBoxPrompt.h"
#include "common/frmSignIn.h"
#include "support/ModalWatch.h"
#include "support/RecordingWindow.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace bw::browser;
using bw::Prompt;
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
    bw::test::ScriptedPrompt prompt;

    static inline const Prompt::SignIn member {QStringLiteral("ann"), QStringLiteral("s3cret")};
    static QByteArray memberAuthorization() { return "Basic " + QByteArray("ann:s3cret").toBase64(); }

    // expectedModals: dialogs the test answers itself, left open by the watch.
    explicit Fixture(const QStringList &expectedModals = {})
        : modals(expectedModals)
    {
        browser.resize(800, 600);
        browser.show();
    }

    // A page that only the member may see: other requests get the sign-in question
    // of the realm "members".
    void serveMembers(const QString &path)
    {
        server.setHandler(path, [path](const TestHttpServer::Request &request) {
            TestHttpServer::Reply reply;
            if (request.header("Authorization") == memberAuthorization()) {
                reply.body = "<html><head><title>Members " + path.toUtf8() + "</title></head></html>";
                return reply;
            }
            reply.status = 401;
            reply.headers = {{"WWW-Authenticate", "Basic realm=\"members\""}};
            reply.body = "<html><head><title>Refused</title></head></html>";
            return reply;
        });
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

    void signInsInTheBackAndDuringABatchAreCancelled_data()
    {
        QTest::addColumn<bool>("inFront"); // and a batch runs
        QTest::newRow("in the back") << false;
        QTest::newRow("in front during a batch") << true;
    }
    void signInsInTheBackAndDuringABatchAreCancelled()
    {
        QFETCH(bool, inFront);
        Fixture f;
        f.serveMembers(QStringLiteral("/members/a"));
        f.browser.setBatchRunning(inFront);

        const int position = f.open(QStringLiteral("/members/a"), inFront);
        QTRY_VERIFY(f.toolTip(position).endsWith(
            QStringLiteral("Sign-in asked, cancelled: ") + f.server.url(QStringLiteral("/members/a")).toString()));
        QCOMPARE(f.prompt.signInsAsked().size(), 0);
        QCOMPARE(f.modals.closed, QStringList());
        // Cancelled, not answered with empty credentials that the server refuses again.
        QTRY_COMPARE(f.view(position)->title(), QStringLiteral("Refused"));
        QCOMPARE(f.server.requestsFor(QStringLiteral("/members/a")).size(), 1);
    }

    void theFrontTabAsksForASignInOncePerRealm()
    {
        Fixture f;
        f.serveMembers(QStringLiteral("/members/a"));
        f.serveMembers(QStringLiteral("/members/b"));
        f.prompt.queueSignIn(Fixture::member);

        const int position = f.open(QStringLiteral("/members/a"), true);
        QTRY_COMPARE(f.view(position)->title(), QStringLiteral("Members /members/a"));
        QCOMPARE(f.prompt.signInsAsked().size(), 1);
        QCOMPARE(f.prompt.signInsAsked().first().text,
                 f.server.url(QString()).toString() + QStringLiteral(" asks you to sign in.\nThe site says: "
                                                                     "\"members\"\n\nYour connection to this site "
                                                                     "is not private."));
        QCOMPARE(f.prompt.signInsAsked().first().caption, QStringLiteral("Brambleworx"));
        const QList<TestHttpServer::Request> asked = f.server.requestsFor(QStringLiteral("/members/a"));
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].header("Authorization"), Fixture::memberAuthorization());

        // Another page of the realm: the engine signs in with the answer it has.
        f.browser.Browse_To_URL(f.server.url(QStringLiteral("/members/b")).toString(), TabTarget::Front);
        QTRY_COMPARE(f.view(position)->title(), QStringLiteral("Members /members/b"));
        QCOMPARE(f.prompt.signInsAsked().size(), 1);
        QCOMPARE(f.toolTip(position), QStringLiteral("Members /members/b"));
    }

    void theSignInDialogOnScreenAnswersTheEngine()
    {
        Fixture f({QStringLiteral("frmSignIn")});
        f.serveMembers(QStringLiteral("/members/a"));
        bw::MessageBoxPrompt screen;
        Prompt::install(&screen);
        // The user types into the dialog the engine waits on.
        QTimer typing;
        QObject::connect(&typing, &QTimer::timeout, [&typing] {
            auto *dialog = qobject_cast<bw::frmSignIn *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            typing.stop();
            QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("txtUserName")), QStringLiteral("ann"));
            auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("txtPassword"));
            QTest::keyClicks(password, QStringLiteral("s3cret"));
            QTest::keyClick(password, Qt::Key_Return);
        });
        typing.start(20);

        const int position = f.open(QStringLiteral("/members/a"), true);
        QTRY_COMPARE(f.view(position)->title(), QStringLiteral("Members /members/a"));
        Prompt::install(&f.prompt);
        QVERIFY(!typing.isActive());
        QCOMPARE(f.modals.closed, QStringList());
    }

    void aRefusedSignInIsNotAskedAgainUntilThePageLoads()
    {
        Fixture f;
        f.serveMembers(QStringLiteral("/members/a"));
        // Should the refusal be asked again, the right answer would be taken.
        f.prompt.queueSignIn(Prompt::SignIn {QStringLiteral("ann"), QStringLiteral("guess")});
        f.prompt.queueSignIn(Fixture::member);

        const int position = f.open(QStringLiteral("/members/a"), true);
        // The refusal holds until the page has loaded, not merely until its title shows.
        QSignalSpy loaded(f.view(position)->page(), &QWebEnginePage::loadFinished);
        QTRY_VERIFY(!loaded.isEmpty());
        QCOMPARE(f.view(position)->title(), QStringLiteral("Refused"));
        QCOMPARE(f.prompt.signInsAsked().size(), 1);
        QCOMPARE(f.server.requestsFor(QStringLiteral("/members/a")).size(), 2);
        QVERIFY(f.toolTip(position).endsWith(QStringLiteral("Sign-in asked, cancelled: ")
                                             + f.server.url(QStringLiteral("/members/a")).toString()));

        // Loading the page again is a new question.
        f.browser.Browse_To_URL(f.server.url(QStringLiteral("/members/a")).toString(), TabTarget::Front);
        QTRY_COMPARE(f.view(position)->title(), QStringLiteral("Members /members/a"));
        QCOMPARE(f.prompt.signInsAsked().size(), 2);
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
