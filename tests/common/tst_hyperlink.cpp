/*
 * Checks how LaunchHyperlink routes an address and what it returns, by putting recording lambdas
 * in place of the new-tab handler and the desktop URL opener. Each data row gives an address,
 * whether it is to open outside, whether a tab handler exists and whether the desktop accepts. The
 * row also gives the expected return code and the single address each handler should receive. One
 * real help file is created before any row runs, so file addresses can point at something that
 * exists. Handlers are set inside each test and cleared after it. A last test launches from a
 * worker thread and checks that both handlers run on this thread.
 */
#include "common/Hyperlink.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTest>
#include <QThread>

#include <memory>

using namespace bw;

class TestHyperlink : public QObject
{
    Q_OBJECT

private:
    test::TestEnvironment m_env;
    QString m_helpFile;

private Q_SLOTS:
    void initTestCase()
    {
        // An empty file is enough: opening it write-only creates it, and the QFile closes it when
        // it goes out of scope.
        m_helpFile = m_env.path(QStringLiteral("Brambleworx.chm"));
        QFile help(m_helpFile);
        QVERIFY(help.open(QIODevice::WriteOnly));
    }

    void cleanup()
    {
        // The lambdas installed by the tests capture locals of the test function by reference, so
        // they must not stay installed once that function has returned.
        setNewTabHandler({});
        setUrlOpener({});
    }

    void routing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("outside");
        QTest::addColumn<bool>("tabsInstalled");
        QTest::addColumn<bool>("desktopAccepts");
        // In these rows 32 comes with the tab handler receiving the address and 33 with the
        // desktop opener receiving it; 2 comes with a missing file, an empty address or a refusing
        // desktop, and 31 with the script and ftp schemes.
        QTest::addColumn<long>("result");
        QTest::addColumn<QString>("toTab");
        QTest::addColumn<QString>("toDesktop");

        const QString helpUrl = QUrl::fromLocalFile(m_helpFile).toString();
        QTest::newRow("web address to a tab") << "https://www.example.com/a" << false << true << true << 32L
                                              << "https://www.example.com/a" << "";
        QTest::newRow("prefix in capitals") << "HTTP://WWW.Example.com/" << false << true << true << 32L
                                            << "HTTP://WWW.Example.com/" << "";
        QTest::newRow("web address outside") << "https://www.example.com/a" << true << true << true << 33L << ""
                                             << "https://www.example.com/a";
        // With no tab handler installed, an address asked for inside falls back to the desktop and
        // returns 33.
        QTest::newRow("no tabs yet") << "http://www.example.com/" << false << false << true << 33L << ""
                                     << "http://www.example.com/";
        QTest::newRow("mail, inside asked") << "mailto:support@thornvale.example" << false << true << true << 33L << ""
                                            << "mailto:support@thornvale.example";
        // A local path goes to the desktop even though inside was asked, converted to its file
        // URL.
        QTest::newRow("file path, inside asked") << m_helpFile << false << true << true << 33L << "" << helpUrl;
        QTest::newRow("file address") << helpUrl << true << true << true << 33L << "" << helpUrl;
        // The shipped start page is such a file, its installation GUID in the query.
        QTest::newRow("file address keeps its query and fragment")
            << helpUrl + "?GID=%7B0F8E3A52-7C1D%7D&a=b#top" << true << true << true << 33L << ""
            << helpUrl + "?GID=%7B0F8E3A52-7C1D%7D&a=b#top";
        // Query text after a missing file's URL does not make it pass: the file behind the URL
        // still has to exist, and nothing reaches either handler.
        QTest::newRow("file address, query of a missing file")
            << QUrl::fromLocalFile(m_env.path(QStringLiteral("missing.html"))).toString() + "?GID=x" << true << true
            << true << 2L << "" << "";
        QTest::newRow("missing file") << m_env.path(QStringLiteral("missing.chm")) << true << true << true << 2L << ""
                                      << "";
        QTest::newRow("empty address") << "" << true << true << true << 2L << "" << "";
        QTest::newRow("script address") << "javascript:alert(1)" << false << true << true << 31L << "" << "";
        QTest::newRow("other scheme") << "ftp://ftp.example.com/file" << true << true << true << 31L << "" << "";
        // The opener is still called and recorded here; only its false answer turns the result
        // into 2.
        QTest::newRow("desktop refuses") << "https://www.example.com/" << true << true << false << 2L << ""
                                         << "https://www.example.com/";
    }

    void routing()
    {
        QFETCH(QString, address);
        QFETCH(bool, outside);
        QFETCH(bool, tabsInstalled);
        QFETCH(bool, desktopAccepts);
        QFETCH(long, result);
        QFETCH(QString, toTab);
        QFETCH(QString, toDesktop);

        QStringList tabs;
        QStringList desktop;
        // When this is skipped no tab handler is set, because cleanup cleared the one from the
        // previous row.
        if (tabsInstalled)
            setNewTabHandler([&](const QString &url) { tabs.append(url); });
        setUrlOpener([&](const QUrl &url) {
            desktop.append(url.toString());
            return desktopAccepts;
        });

        QCOMPARE(LaunchHyperlink(address, outside, 1), result);
        // An empty column means the handler must not have been called at all, not that it received
        // an empty string.
        QCOMPARE(tabs, toTab.isEmpty() ? QStringList() : QStringList {toTab});
        QCOMPARE(desktop, toDesktop.isEmpty() ? QStringList() : QStringList {toDesktop});
    }

    void launchFromAnotherThreadRunsOnTheInterfaceThread()
    {
        QThread *tabThread = nullptr;
        QThread *desktopThread = nullptr;
        setNewTabHandler([&](const QString &) { tabThread = QThread::currentThread(); });
        setUrlOpener([&](const QUrl &) {
            desktopThread = QThread::currentThread();
            return false;
        });
        long inTab = 0;
        long outside = 0;
        // Both launches run on the new thread, so any handler call has to be passed back to this
        // thread.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            inTab = LaunchHyperlink(QStringLiteral("https://www.example.com/"), false, 1);
            outside = LaunchHyperlink(QStringLiteral("https://www.example.com/"), true, 1);
        }));
        worker->start();
        // QTRY_VERIFY processes this thread's events between checks, which lets work that the
        // worker hands to this thread run while the test waits.
        QTRY_VERIFY(worker->isFinished());
        QCOMPARE(inTab, 32L);
        // The opener set above answers false, so the outside launch gives 2, as in the "desktop
        // refuses" row.
        QCOMPARE(outside, 2L);
        QCOMPARE(tabThread, QThread::currentThread());
        QCOMPARE(desktopThread, QThread::currentThread());
    }
};

QTEST_MAIN(TestHyperlink)
#include "tst_hyperlink.moc"
