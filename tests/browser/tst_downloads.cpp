#include "browser/BrowserTab.h"
#include "browser/DownloadManager.h"
#include "browser/DownloadRules.h"
#include "browser/TabbedBrowser.h"
#include "common/CDialog.h"
#include "support/DesktopOpener.h"
#include "support/RecordingWindow.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace bw::browser;
using bw::test::TestHttpServer;

namespace {

QByteArray fileContent(int size)
{
    QByteArray content;
    content.reserve(size);
    for (int i = 0; i < size; ++i)
        content.append(char('A' + i % 26));
    return content;
}

// Answers the Save As dialog of a download with a path, after noting what it proposed.
struct SaveAsDialog : bw::FileChooser
{
    QString answer; // {proposal} stands for the proposed path
    QStringList proposedNames;
    QStringList startFolders;

    SaveAsDialog() { install(this); }
    ~SaveAsDialog() override { install(nullptr); }

    QString chooseFile(const bw::CDialog &dialog) override
    {
        proposedNames.append(dialog.FileName());
        startFolders.append(dialog.StartDir());
        QString chosen = answer;
        return chosen.replace(QStringLiteral("{proposal}"), QDir(dialog.StartDir()).filePath(dialog.FileName()));
    }
    QString chooseFolder(const QString &, QWidget *, const QString &) override { return {}; }
};

// Tabs with the download manager and its status bar, the download folder and a
// folder of the user's choice in the test's program folder, and a server of files.
struct Fixture
{
    bw::test::TestEnvironment env;
    TestHttpServer server;
    QWebEngineProfile profile; // off the record
    bw::test::RecordingWindow window;
    QWidget mainWindow;
    TabbedBrowser *browser = new TabbedBrowser(window, &profile, &mainWindow);
    QStatusBar *statusBar = new QStatusBar(&mainWindow);
    DownloadManager downloads {&profile, statusBar};
    SaveAsDialog saveAs;
    const QString downloadFolder = env.path(QStringLiteral("Downloads"));
    const QString chosenFolder = env.path(QStringLiteral("chosen"));
    const QByteArray content = fileContent(300'000);

    Fixture()
    {
        downloads.setDownloadFolder(downloadFolder);
        QDir().mkpath(chosenFolder);
        auto *layout = new QVBoxLayout(&mainWindow);
        layout->addWidget(browser);
        layout->addWidget(statusBar);
        mainWindow.resize(900, 600);
        mainWindow.show();
    }

    void serveFile(const QString &path, const QByteArray &disposition, qint64 sendOnly = -1, bool stall = false)
    {
        TestHttpServer::Reply file;
        file.contentType = "application/octet-stream";
        file.body = content;
        file.headers = {{"Content-Disposition", disposition}};
        file.sendOnly = sendOnly;
        file.stall = stall;
        server.setHandler(path, [file](const TestHttpServer::Request &) { return file; });
    }
    void open(const QString &path) { browser->Browse_To_URL(server.url(path).toString(), TabTarget::New); }

    QStringList filesIn(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    QByteArray contentOf(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    DownloadItem *item() const { return statusBar->findChild<DownloadItem *>(QStringLiteral("download")); }
    QString itemText() const
    {
        const DownloadItem *shown = item();
        return shown ? shown->findChild<QLabel *>(QStringLiteral("lblDownload"))->text() : QString();
    }
    QToolButton *button(const char *name) const { return item()->findChild<QToolButton *>(QLatin1String(name)); }
};

} // namespace

class TestDownloads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesAndProgress_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("setup.exe") << QStringLiteral("setup.exe");
        QTest::newRow("folders taken out") << QStringLiteral("../../.bashrc") << QStringLiteral("download.._.._.bashrc");
        QTest::newRow("hidden") << QStringLiteral(".profile") << QStringLiteral("download.profile");
        QTest::newRow("nothing") << QString() << QStringLiteral("download");
        QTest::newRow("too long") << QString(300, QLatin1Char('a')) << QString(200, QLatin1Char('a'));
    }
    void namesAndProgress()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, name);
        QCOMPARE(downloadFileName(suggested), name);
        QCOMPARE(downloadProgressText(QStringLiteral("setup.exe"), 450, 1000), QStringLiteral("setup.exe: 45%"));
        QVERIFY(downloadProgressText(QStringLiteral("setup.exe"), 2048, -1).startsWith(QStringLiteral("setup.exe: 2")));
    }

    void aLinkToAFileIsSavedWhereTheUserSays()
    {
        Fixture f;
        bw::test::DesktopOpener desktop;
        f.serveFile(QStringLiteral("/files/setup.exe"), "attachment; filename=\"setup.exe\"");
        f.server.setPage(QStringLiteral("/product"),
                         "<html><head><title>Product</title></head><body>"
                         "<a id=get href='/files/setup.exe'>Download</a></body></html>");
        f.saveAs.answer = f.chosenFolder + QStringLiteral("/My Setup.exe");
        f.open(QStringLiteral("/product"));
        QTRY_COMPARE(f.browser->tab(2)->view()->title(), QStringLiteral("Product"));
        f.browser->tab(2)->view()->page()->runJavaScript(QStringLiteral("document.getElementById('get').click()"));

        QTRY_COMPARE_WITH_TIMEOUT(f.itemText(), QStringLiteral("Downloaded My Setup.exe"), 20000);
        QCOMPARE(f.saveAs.proposedNames, QStringList {QStringLiteral("setup.exe")});
        QCOMPARE(f.saveAs.startFolders, QStringList {f.downloadFolder});
        QCOMPARE(f.contentOf(f.saveAs.answer), f.content);
        QCOMPARE(f.filesIn(f.chosenFolder), QStringList {QStringLiteral("My Setup.exe")});
        QCOMPARE(f.filesIn(f.downloadFolder), QStringList());

        f.button("cmdOpenDownloadFolder")->click();
        QCOMPARE(desktop.opened, QList<QUrl> {QUrl::fromLocalFile(f.chosenFolder)});
        f.button("cmdCloseDownloadNotice")->click();
        QTRY_VERIFY(!f.item());
    }

    void aSearchAddressAnsweringWithAFileIsOffered()
    {
        Fixture f;
        f.serveFile(QStringLiteral("/files/tool.zip"), "attachment; filename=tool.zip");
        f.server.setHandler(QStringLiteral("/search"), [](const TestHttpServer::Request &) {
            TestHttpServer::Reply redirect;
            redirect.status = 302;
            redirect.headers = {{"Location", "/files/tool.zip"}};
            return redirect;
        });
        f.saveAs.answer = QStringLiteral("{proposal}");
        f.open(QStringLiteral("/search?q=tool"));

        QTRY_COMPARE_WITH_TIMEOUT(f.itemText(), QStringLiteral("Downloaded tool.zip"), 20000);
        QCOMPARE(f.contentOf(f.downloadFolder + QStringLiteral("/tool.zip")), f.content);
        QCOMPARE(f.filesIn(f.downloadFolder), QStringList {QStringLiteral("tool.zip")});
    }

    void aDownloadCutOffMidwayLeavesNothing()
    {
        Fixture f;
        f.serveFile(QStringLiteral("/files/broken.exe"), "attachment; filename=broken.exe", 1000);
        f.saveAs.answer = QStringLiteral("{proposal}");
        f.open(QStringLiteral("/files/broken.exe"));

        QTRY_COMPARE_WITH_TIMEOUT(f.itemText(), QStringLiteral("The download of broken.exe failed: the transfer broke off"),
                                  30000);
        QCOMPARE(f.statusBar->findChildren<DownloadItem *>().size(), 1);
        QVERIFY(f.button("cmdCloseDownloadNotice")->isVisible());
        QVERIFY(!f.button("cmdOpenDownloadFolder")->isVisible());
        QTRY_COMPARE(f.filesIn(f.downloadFolder), QStringList());
    }

    void cancelledDownloadsLeaveNothing_data()
    {
        QTest::addColumn<bool>("byTheDialog"); // otherwise by the status bar's Cancel
        QTest::newRow("Save As cancelled") << true;
        QTest::newRow("Cancel in the status bar") << false;
    }
    void cancelledDownloadsLeaveNothing()
    {
        QFETCH(bool, byTheDialog);
        Fixture f;
        // The server sends part of the file and then keeps the download waiting.
        f.serveFile(QStringLiteral("/files/slow.exe"), "attachment; filename=slow.exe", 1000, true);
        f.downloads.setQuestionsHeld(!byTheDialog);
        f.saveAs.answer = QString();
        f.open(QStringLiteral("/files/slow.exe"));

        if (byTheDialog) {
            QTRY_COMPARE(f.saveAs.proposedNames, QStringList {QStringLiteral("slow.exe")});
        } else {
            QTRY_VERIFY(!f.filesIn(f.downloadFolder).isEmpty());
            f.button("cmdCancelDownload")->click();
        }
        QTRY_VERIFY(!f.item());
        QTRY_COMPARE(f.filesIn(f.downloadFolder), QStringList());
        QCOMPARE(f.saveAs.proposedNames.size(), byTheDialog ? 1 : 0);
    }

    void questionsWaitWhileHeldAndCannotPileUp()
    {
        Fixture f;
        for (int i = 1; i <= 6; ++i)
            f.serveFile(QStringLiteral("/files/f%1.bin").arg(i), QStringLiteral("attachment; filename=f%1.bin").arg(i).toLatin1());
        f.saveAs.answer = QStringLiteral("{proposal}");
        f.downloads.setQuestionsHeld(true);
        for (int i = 1; i <= 6; ++i)
            f.open(QStringLiteral("/files/f%1.bin").arg(i));

        const auto refused = [&f] {
            const auto *notice = f.statusBar->findChild<QLabel *>(QStringLiteral("lblDownloadsRefused"));
            return notice ? notice->text() : QString();
        };
        QTRY_COMPARE(refused(), QStringLiteral("Downloads refused while others wait for an answer: 3"));
        QCOMPARE(f.statusBar->findChildren<DownloadItem *>().size(), waitingDownloadLimit);
        QVERIFY(f.saveAs.proposedNames.isEmpty());

        f.downloads.setQuestionsHeld(false);
        QTRY_COMPARE(f.saveAs.proposedNames.size(), waitingDownloadLimit);
        QTRY_COMPARE(f.filesIn(f.downloadFolder).size(), waitingDownloadLimit);
        for (const QString &name : f.filesIn(f.downloadFolder))
            QCOMPARE(f.contentOf(f.downloadFolder + QLatin1Char('/') + name), f.content);
    }
};

QTEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
