/*
 * Runs the update wait dialog end to end against a scripted local HTTP server. Each test builds a
 * Fixture, which fills a catalogue whose sites, database and image addresses point at that server.
 * The test then sets the server's pages and runs the dialog modally through Fixture::check, which
 * records every value the progress bar takes. Afterwards the tests compare the dialog's outcome,
 * the prompts shown, the paths the server was asked for and the pages opened. They also hash the
 * catalogue file before and after, proving a failed or skipped step leaves it unchanged.
 */
#include "catalogue/ProgramState.h"
#include "common/MakerAddresses.h"
#include "common/ProgramInfo.h"
#include "support/ScriptedPrompt.h"
#include "support/TestHttpServer.h"
#include "update/UpdateFixture.h"
#include "update/frmWaitDialog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace bw;
using update::UpdateOutcome;

namespace {

// Fixed user GUID, stored through catalogue::setUserGUID by every Fixture, so each run starts with
// the same value.
const QString guid = QStringLiteral("{6B29FC40-CA47-1067-B31D-00DD010662DA}");
// Prefix carried by every reply the tests treat as well formed; the 'sites answer garbage' row,
// whose reply lacks it, ends with failure message 2.
const QByteArray envelope = "NAKITA IS A DOG!##~~##!";

QString failure(int number)
{
    // Expected text of the error prompt, with the number appended in parentheses, so failure(1)
    // ends in '(1)'. The failure rows expect 2 when the sites step fails, 1 for the catalogue step
    // and 0 for the image step.
    return QStringLiteral("Sorry however we experienced some errors while trying to update your software. Please make "
                          "sure that you are connected to the internet. If this error continues please contact us "
                          "for help.(%1)")
        .arg(number);
}

// A catalogue whose update addresses point at a scripted server. The steps run on
// their own thread, so the server on this one answers while the dialog waits.
struct Fixture
{
    test::TestEnvironment env;
    test::TestHttpServer server;
    test::ScriptedPrompt prompt;
    // Records the pages the code opens: inTabs for in-program tabs and outside for addresses
    // handed to the desktop; desktopOpens sets whether that hand-off succeeds.
    test::OpenedPages pages;
    // Counts calls to the callback given to the dialog; the no-update run expects exactly one,
    // failing runs expect none.
    int lastTabSelected = 0;

    explicit Fixture(bool sitesServerUp = true)
    {
        // With sitesServerUp false the sites address is port 1 on the loopback address rather than
        // the scripted server, so the first step never reaches a scripted page and the server
        // records no request, as the 'server down' row checks.
        test::createFilledCatalogue(env, sitesServerUp ? server.url(QStringLiteral("/sites")).toString()
                                                       : QStringLiteral("http://127.0.0.1:1/sites"),
                                    server.url(QStringLiteral("/db")).toString(),
                                    server.url(QStringLiteral("/img")).toString());
        catalogue::setUserGUID(guid);
    }

    QByteArray catalogueHash() const
    {
        // SHA-256 of cSearch.vqd, or an empty array when the file cannot be opened; tests take it
        // before and after a check, and an equal hash shows no step rewrote the catalogue.
        QFile file(env.path(QStringLiteral("cSearch.vqd")));
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                              : QByteArray();
    }

    // Runs one check as the menu command does, modally, and returns the values the
    // progress bar passed through.
    QList<int> check(update::frmWaitDialog &dialog)
    {
        auto *bar = dialog.findChild<QProgressBar *>(QStringLiteral("pgbBar"));
        // The starting value is recorded first, so a run that never moves the bar still yields a
        // one-item list.
        QList<int> values {bar->value()};
        QObject::connect(bar, &QProgressBar::valueChanged, bar, [&values](int value) { values.append(value); });
        // Blocks in a nested event loop until the dialog closes; the server lives on this thread
        // and answers the steps from inside that loop.
        dialog.exec();
        return values;
    }
};

} // namespace

// Each slot builds its own Fixture, so server pages, prompts and opened pages never carry over
// from one test to the next.
class TestWaitDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dialogShowsItsControls()
    {
        // Fixture(false), and the dialog is constructed but never executed, so only its starting
        // state is checked: label text, a 0 to 100 bar at 0 and a single-shot 100 ms timer already
        // running.
        Fixture f(false);
        update::frmWaitDialog dialog(false, {});
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("Please wait while we update your software..."));
        auto *bar = dialog.findChild<QProgressBar *>(QStringLiteral("pgbBar"));
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 0);
        auto *timer = dialog.findChild<QTimer *>(QStringLiteral("Timer1"));
        QCOMPARE(timer->interval(), 100);
        QVERIFY(timer->isActive());
        QVERIFY(timer->isSingleShot());
    }

    void noUpdateRunsAllThreeSteps()
    {
        Fixture f;
        // All three addresses answer 'no update'. The image reply carries a trailing marker that
        // the 'images without two sets' row leaves out, and without it that step fails with
        // message 0.
        f.server.setPage(QStringLiteral("/sites"), envelope + "NO UPDATE");
        f.server.setPage(QStringLiteral("/db"), envelope + "NO UPDATE");
        f.server.setPage(QStringLiteral("/img"), envelope + "NO UPDATE!!########!!");
        const QByteArray before = f.catalogueHash();

        update::frmWaitDialog dialog(false, [&f] { ++f.lastTabSelected; });
        // The full progress path of a successful run. The failure rows stop at 20 when the sites
        // step fails, 65 for the catalogue step and 100 for the image step, which shows how far
        // the bar gets before each step finishes.
        QCOMPARE(f.check(dialog), (QList<int> {0, 1, 5, 10, 15, 20, 21, 24, 35, 38, 65, 80, 100}));
        QCOMPARE(dialog.outcome(), UpdateOutcome::Completed);
        QVERIFY(!dialog.NewVersionAvailable());
        QVERIFY(f.prompt.shown().isEmpty());
        // A completed check opens one in-program tab, whose address is the thank-you page followed
        // by the version text, and calls the tab callback once.
        QCOMPARE(f.pages.inTabs, QStringList {maker::thankYouPage + program::versionText()});
        QCOMPARE(f.lastTabSelected, 1);
        QCOMPARE(f.catalogueHash(), before);
    }

    void failuresStopTheSequenceWithTheirMessage_data()
    {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QByteArray>("sites");
        QTest::addColumn<QByteArray>("database");
        QTest::addColumn<QByteArray>("images");
        QTest::addColumn<int>("message");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("lastValue");
        QTest::addColumn<QByteArray>("contentType");
        // Columns: whether the sites address reaches the server, the three reply bodies, the
        // expected failure number, the paths the server must have been asked for, the bar's last
        // value, and the content type of every reply.
        const QByteArray html = "text/html; charset=utf-8";

        // The sites address is not the server's, so the requested list is empty and the bar stops
        // at 20.
        QTest::newRow("server down") << false << QByteArray() << QByteArray() << QByteArray() << 2 << QStringList {}
                                     << 20 << html;
        QTest::newRow("sites answer garbage")
            << true << QByteArray("<html>Down for maintenance</html>") << QByteArray() << QByteArray() << 2
            << QStringList {QStringLiteral("/sites")} << 20 << html;
        // The sites step passes, but the database reply lacks the envelope prefix, so the run
        // stops after two requests with message 1 and the bar at 65.
        QTest::newRow("catalogue answer garbage")
            << true << envelope + "NO UPDATE" << QByteArray("\x01\x02 garbage") << QByteArray() << 1
            << QStringList {QStringLiteral("/sites"), QStringLiteral("/db")} << 65 << html;
        // Read as text on the steps' thread: no file dialog is ever made there.
        QTest::newRow("catalogue answer as octet-stream")
            << true << envelope + "NO UPDATE" << QByteArray("\x01\x02 garbage") << QByteArray() << 1
            << QStringList {QStringLiteral("/sites"), QStringLiteral("/db")} << 65
            << QByteArray("application/octet-stream");
        // All three steps run and the bar reaches 100 before the image step fails with message 0.
        QTest::newRow("images without two sets")
            << true << envelope + "NO UPDATE" << envelope + "NO UPDATE" << envelope + "NO UPDATE" << 0
            << QStringList {QStringLiteral("/sites"), QStringLiteral("/db"), QStringLiteral("/img")} << 100 << html;
    }
    void failuresStopTheSequenceWithTheirMessage()
    {
        QFETCH(bool, serverUp);
        QFETCH(QByteArray, sites);
        QFETCH(QByteArray, database);
        QFETCH(QByteArray, images);
        QFETCH(int, message);
        QFETCH(QStringList, asked);
        QFETCH(int, lastValue);
        QFETCH(QByteArray, contentType);

        // Every failing row must show exactly one Ok prompt captioned Brambleworx, open no tab,
        // leave the callback uncalled and keep the catalogue hash. The requested list proves that
        // no step after the failing one contacted the server.
        Fixture f(serverUp);
        f.server.setPage(QStringLiteral("/sites"), sites, contentType);
        f.server.setPage(QStringLiteral("/db"), database, contentType);
        f.server.setPage(QStringLiteral("/img"), images, contentType);
        const QByteArray before = f.catalogueHash();

        update::frmWaitDialog dialog(false, [&f] { ++f.lastTabSelected; });
        const QList<int> values = f.check(dialog);
        QCOMPARE(values.last(), lastValue);
        QCOMPARE(f.prompt.shown().size(), 1);
        QCOMPARE(f.prompt.shown().first().text, failure(message));
        QCOMPARE(f.prompt.shown().first().caption, QStringLiteral("Brambleworx"));
        QCOMPARE(f.prompt.shown().first().buttons, Prompt::Buttons::Ok);
        QStringList requested;
        for (const auto &request : f.server.requests())
            requested.append(request.path);
        QCOMPARE(requested, asked);
        QVERIFY(f.pages.inTabs.isEmpty());
        QCOMPARE(f.lastTabSelected, 0);
        QCOMPARE(f.catalogueHash(), before);
        QVERIFY(!dialog.NewVersionAvailable());
    }

    void newVersionEndsTheCheckWithoutTouchingTheCatalogue_data()
    {
        QTest::addColumn<bool>("desktopOpens");
        QTest::addColumn<UpdateOutcome>("outcome");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("logged");
        // Handing the page to the desktop succeeds, so no prompt is shown and nothing is logged.
        QTest::newRow("page handed to the desktop") << true << UpdateOutcome::NewVersion << QStringList {} << "";
        // The program then keeps running, with the address where the user can take it.
        QTest::newRow("page the desktop refuses")
            << false << UpdateOutcome::NewVersionNotOpened
            << QStringList {"A new version of Brambleworx is available, but its download page could not be opened. "
                            "Please open this address in your web browser:\r\nhttps://www.thornvale.example/new.html"}
            << "!#!Error Description: The new version's page could not be handed to the desktop : "
               "https://www.thornvale.example/new.html!#!Function Name: UpdateSites";
    }

    void newVersionEndsTheCheckWithoutTouchingTheCatalogue()
    {
        QFETCH(bool, desktopOpens);
        QFETCH(UpdateOutcome, outcome);
        QFETCH(QStringList, shown);
        QFETCH(QString, logged);
        Fixture f;
        // desktopOpens decides whether the hand-off to the desktop succeeds, and
        // NewVersionAvailable must follow it.
        f.pages.desktopOpens = desktopOpens;
        // Only the sites page is set, and exactly one request is expected, so a new-version reply
        // ends the run before the database or image step.
        f.server.setPage(QStringLiteral("/sites"), envelope + "UPDATE_AVAILABLE=https://www.thornvale.example/new.html");
        const QByteArray before = f.catalogueHash();

        update::frmWaitDialog dialog(false, {});
        f.check(dialog);
        QCOMPARE(dialog.outcome(), outcome);
        QCOMPARE(dialog.NewVersionAvailable(), desktopOpens);
        QStringList texts;
        for (const auto &message : f.prompt.shown())
            texts.append(message.text);
        QCOMPARE(texts, shown);
        // The address from the reply is handed to the desktop in both rows, whether or not that
        // succeeds.
        QCOMPARE(f.pages.outside, QStringList {QStringLiteral("https://www.thornvale.example/new.html")});
        QCOMPARE(f.server.requests().size(), 1);
        QCOMPARE(f.catalogueHash(), before);
        const QStringList log = f.env.errorLogLines();
        // Exactly one error-log line when the desktop refuses, none otherwise; only the end of the
        // line is matched, since its start is not fixed here.
        QCOMPARE(log.size(), logged.isEmpty() ? 0 : 1);
        if (!logged.isEmpty())
            QVERIFY(log[0].endsWith(logged));
    }

    void cannotBeClosedWhileTheStepsRun()
    {
        Fixture f;
        bool closeRefused = false;
        // The first reply comes only after an attempt to close the dialog.
        update::frmWaitDialog *shown = nullptr;
        // The handler runs while the server answers the first step, which happens inside the
        // dialog's modal loop; calling reject() there must leave the dialog visible.
        f.server.setHandler(QStringLiteral("/sites"), [&](const test::TestHttpServer::Request &) {
            shown->reject();
            closeRefused = shown->isVisible();
            return test::TestHttpServer::Reply {200, "text/plain", envelope + "UPDATE_AVAILABLE=https://a.example/", {}};
        });
        update::frmWaitDialog dialog(false, {});
        // Set after construction but before check; the handler dereferences it and is only invoked
        // once exec has started.
        shown = &dialog;
        f.check(dialog);
        QVERIFY(closeRefused);
        // Despite the reject() call, the dialog finishes Accepted once the new-version reply ends
        // the steps.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

// QTEST_MAIN creates the application object that the dialog's widgets need.
QTEST_MAIN(TestWaitDialog)
#include "tst_waitdialog.moc"
