/*
 * Checks the start of the program as StartUp runs it. An unreadable catalogue leads to the frmMDAC
 * explanation alone, with no splash, no lock file and no GUID. A readable one takes the lock,
 * shows the splash, builds the main window behind it and shows that window when the splash ends,
 * either at a click under the command switch or after three ticks. Other tests cover frmMDAC's
 * help link, frmSplash's picture and GUID, the search box focus, and a SingleInstanceGuard whose
 * lock cannot be written. visibleWindows gives the windows the user sees at each step, and
 * StartFixture bundles the catalogue, the start page setting and the guard.
 */
#include "browser/TabbedBrowser.h"
#include "catalogue/ProgramState.h"
#include "common/AppPaths.h"
#include "common/Hyperlink.h"
#include "settings/RegistryStore.h"
#include "settings/SettingsTable.h"
#include "shell/CommandSwitch.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/StartUp.h"
#include "shell/frmMDAC.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"
#include "support/DesktopOpener.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineView>

using namespace bw;
using namespace bw::shell;

using bw::test::DesktopOpener;

namespace {

// Compared as whole lists, so an extra visible window fails a test just as a missing one does.
QList<QWidget *> visibleWindows()
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            windows.append(widget);
    }
    return windows;
}

// Both sides are converted to one pixel format, so the label's pixmap and the file's image are
// compared by their pixels, not by how they are stored.
QImage comparable(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A start on the default catalogue whose start page answers nothing.
struct StartFixture
{
    // A start page on a local port where nothing listens, so the first tab fetches nothing from
    // outside; tests expect the GUID joined directly to this text.
    inline static const QString startPage = QStringLiteral("http://127.0.0.1:1/start.html?GID=");

    // guard is built from runtime, which is declared before it and so already exists; moving guard
    // above runtime would use the folder before it is made.
    StartFixture()
        : guard(runtime.filePath(QStringLiteral("brambleworx.lock")))
    {
        env.installDefaultCatalogue();
        // Saved before any StartUp reads it.
        registry::SaveSetting(QStringLiteral("StartPage"), startPage);
    }

    test::TestEnvironment env;
    test::ScriptedPrompt prompt;
    QTemporaryDir runtime;
    SingleInstanceGuard guard;
};

} // namespace

class TestStartUp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The GUID is kept for the whole process; clearing it lets each test see whether its own run
    // made one.
    void init() { catalogue::setUserGUID(QString()); }

    void unreadableCatalogueShowsOnlyTheExplanation_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("present");
        // The rows are a missing file, text repeated over 200 lines, and a file of zero bytes.
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("not a database") << QByteArray("This is not a catalogue.\n").repeated(200) << true;
        QTest::newRow("empty file") << QByteArray() << true;
    }
    void unreadableCatalogueShowsOnlyTheExplanation()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, present);
        test::TestEnvironment env;
        test::ScriptedPrompt prompt;
        if (present) {
            // The catalogue's name in the test environment, so StartUp finds this content in place
            // of a catalogue.
            QFile file(env.path(QStringLiteral("cSearch.vqd")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QTemporaryDir runtime;
        SingleInstanceGuard guard(runtime.filePath(QStringLiteral("brambleworx.lock")));

        // With an empty command line, begin still reports Running when only the explanation is
        // shown.
        StartUp startUp(QString(), guard);
        QCOMPARE(startUp.begin(), StartUp::Outcome::Running);

        frmMDAC *mdac = startUp.mdacWindow();
        QVERIFY(mdac);
        QCOMPARE(visibleWindows(), QList<QWidget *> {mdac});
        QVERIFY(!startUp.splashWindow());
        // The explanation is in the window itself, not in a prompt.
        QVERIFY(prompt.shown().isEmpty());
        // The explanation names the file and what to do about it.
        const QString explanation = mdac->findChild<QLabel *>(QStringLiteral("Label1"))->text()
            + mdac->findChild<QLabel *>(QStringLiteral("Label4"))->text();
        QVERIFY(explanation.contains(QStringLiteral("cSearch.vqd")));
        QVERIFY(explanation.contains(QStringLiteral("Reinstall")));
        // lblURL2 shows the path of the help document that an installed program ships.
        QCOMPARE(mdac->findChild<QLabel *>(QStringLiteral("lblURL2"))->text(), paths::helpDocument());
        // The program never got as far as the instance check.
        QVERIFY(!QFile::exists(runtime.filePath(QStringLiteral("brambleworx.lock"))));
        // The GUID is made when the splash loads, and this path never reached that point.
        QVERIFY(catalogue::UserGUID().isEmpty());

        // After OK, no window is left visible.
        QTest::mouseClick(mdac->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QVERIFY(visibleWindows().isEmpty());
    }

    void helpLinkOpensOutside()
    {
        test::TestEnvironment env;
        test::ScriptedPrompt prompt;
        // DesktopOpener records each URL it is asked to open, and its opens flag decides whether
        // it reports success.
        DesktopOpener desktop;
        // The help shipped with the program, where an installed program keeps it.
        const QString help = paths::helpDocument();
        QVERIFY(QDir().mkpath(QFileInfo(help).path()));
        // Removed first, because QFile::copy does not replace an existing file.
        QFile::remove(help);
        QVERIFY(QFile::copy(test::TestEnvironment::sourcePath(QStringLiteral("help/brambleworx.html")), help));
        frmMDAC mdac;
        mdac.show();
        auto *link = mdac.findChild<QLabel *>(QStringLiteral("lblURL2"));

        QTest::mouseClick(link, Qt::LeftButton);
        QFile::remove(help);
        QCOMPARE(desktop.opened, QList<QUrl> {QUrl::fromLocalFile(help)});
        QVERIFY(prompt.shown().isEmpty());

        // From now on opening fails, so the window has to tell the user in a prompt.
        desktop.opens = false;
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(prompt.shown().size(), 1);
        QCOMPARE(prompt.shown().first().text, QStringLiteral("Unable to launch hyperlink."));
        QCOMPARE(prompt.shown().first().caption, QStringLiteral("Brambleworx - About..."));
        QVERIFY(!link->font().underline());
    }

    void splashShowsTheCataloguePictureAndMakesTheGuid()
    {
        test::TestEnvironment env;
        env.installDefaultCatalogue();
        // false means no command switch.
        frmSplash splash(false);
        // Called directly, without show, so the picture loads and the GUID is made with no tick
        // running.
        splash.Form_Load();

        const QImage expected(test::TestEnvironment::sourcePath(QStringLiteral("data/Splash.gif")));
        QVERIFY(!expected.isNull());
        const QLabel *picture = splash.findChild<QLabel *>(QStringLiteral("picSplash"));
        QCOMPARE(comparable(picture->pixmap().toImage()), comparable(expected));
        // 38 characters: 32 hex digits, four hyphens and two braces.
        QCOMPARE(catalogue::UserGUID().size(), 38);
        // No tick has come yet, because nothing has run the event loop.
        QCOMPARE(splash.intSplashTicks(), 0);
    }

    // Only the word true turns the switch on, in any case and with blanks around it; yes and an
    // empty line do not.
    void splashClickEndsItOnlyUnderTheSwitch_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("clickEnds");
        QTest::newRow("true") << u"true"_qs << true;
        QTest::newRow("TRUE with blanks") << u" TRUE "_qs << true;
        QTest::newRow("yes") << u"yes"_qs << false;
        QTest::newRow("nothing") << QString() << false;
    }
    void splashClickEndsItOnlyUnderTheSwitch()
    {
        QFETCH(QString, commandLine);
        QFETCH(bool, clickEnds);
        test::TestEnvironment env;
        env.installDefaultCatalogue();
        frmSplash splash(commandSwitchFrom(commandLine));
        // Counts every finished signal, so a second end of the splash would show up.
        QSignalSpy finished(&splash, &frmSplash::finished);
        splash.Form_Load();
        splash.show();

        QTest::mouseClick(splash.findChild<QLabel *>(QStringLiteral("picSplash")), Qt::LeftButton);
        // Under the switch the click ends the splash at once; without it the click does nothing.
        QCOMPARE(finished.size(), clickEnds ? 1 : 0);
        QCOMPARE(splash.isVisible(), !clickEnds);
        if (clickEnds)
            return;

        // Without the switch the splash stays for its three ticks.
        QVERIFY(finished.wait(5000));
        QCOMPARE(splash.intSplashTicks(), 3);
        QVERIFY(!splash.isVisible());
        // The ticks have stopped, so no later tick can end it a second time.
        QVERIFY(!splash.findChild<QTimer *>(QStringLiteral("tmrSplash"))->isActive());
        QCOMPARE(finished.size(), 1);
    }

    void splashHandsOverToTheMainWindow()
    {
        StartFixture start;
        // The switch is on, so a click on the picture ends the splash at once.
        StartUp startUp(u"true"_qs, start.guard);
        QSignalSpy shown(&startUp, &StartUp::mainWindowShown);
        QCOMPARE(startUp.begin(), StartUp::Outcome::Running);
        // begin has already taken the lock.
        QVERIFY(QFile::exists(start.runtime.filePath(QStringLiteral("brambleworx.lock"))));
        QVERIFY(!startUp.mdacWindow());
        // Only the splash is visible, and the main window is not shown yet.
        QCOMPARE(visibleWindows(), QList<QWidget *> {startUp.splashWindow()});

        QTest::mouseClick(startUp.splashWindow()->findChild<QLabel *>(QStringLiteral("picSplash")), Qt::LeftButton);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(visibleWindows(), QList<QWidget *> {startUp.mainWindow()});
        QVERIFY(startUp.mainWindow()->bCommandSwitch());
        // The start page ends in GID=, so the home address is that text followed by the GUID made
        // during the splash.
        QCOMPARE(startUp.mainWindow()->strHomeURL(), StartFixture::startPage + catalogue::UserGUID());
    }

    void mainWindowOpensOnTheSearchBoxWhenAsked_data()
    {
        QTest::addColumn<bool>("onSearchBox");
        QTest::newRow("asked") << true;
        QTest::newRow("not asked") << false;
    }
    void mainWindowOpensOnTheSearchBoxWhenAsked()
    {
        QFETCH(bool, onSearchBox);
        StartFixture start;
        // The box comes back with the last title searched.
        settings::save(settings::setting::LastSearch, u"Café Notes"_qs);
        // The third argument asks for the search box to have the focus.
        StartUp startUp(u"true"_qs, start.guard, onSearchBox);
        QSignalSpy shown(&startUp, &StartUp::mainWindowShown);
        QCOMPARE(startUp.begin(), StartUp::Outcome::Running);
        QTest::mouseClick(startUp.splashWindow()->findChild<QLabel *>(QStringLiteral("picSplash")), Qt::LeftButton);
        QCOMPARE(shown.size(), 1);
        frmMain *window = startUp.mainWindow();
        // The spy is connected before the wait, so the end of the failing start page load is not
        // missed.
        QSignalSpy startPageDone(window->tabbedBrowser()->frontBrowser(), &QWebEngineView::loadFinished);
        QVERIFY(QTest::qWaitForWindowActive(window));

        // Typing replaces the last title at once, and still does once the first
        // tab has given up on its start page.
        auto *txtSearch = window->findChild<QLineEdit *>(QStringLiteral("txtSearch"));
        QCOMPARE(txtSearch->text(), u"Café Notes"_qs);
        // Ready means the box has the focus with all its text selected, so the first key typed
        // replaces the old title.
        const auto readyToType = [&] {
            return QApplication::focusWidget() == txtSearch && txtSearch->selectedText() == txtSearch->text();
        };
        QCOMPARE(readyToType(), onSearchBox);
        // Waits up to 30 s for the start page to fail; that end must not take away the focus or
        // the selection.
        QTRY_VERIFY_WITH_TIMEOUT(!startPageDone.isEmpty(), 30000);
        QCOMPARE(readyToType(), onSearchBox);
    }

    void mainWindowIsMadeBehindTheSplashAndShownAfterIt()
    {
        StartFixture start;
        // An empty command line, so the splash runs its ticks.
        StartUp startUp(QString(), start.guard);
        QSignalSpy shown(&startUp, &StartUp::mainWindowShown);
        QCOMPARE(startUp.begin(), StartUp::Outcome::Running);
        frmSplash *splash = startUp.splashWindow();
        int ticksAtEnd = 0;
        // Keeps the tick count at the moment the splash finishes, to check it after the main
        // window shows.
        connect(splash, &frmSplash::finished, this, [&] { ticksAtEnd = splash->intSplashTicks(); });

        // Made and loaded while the splash is on screen, but not shown.
        QTRY_VERIFY(startUp.mainWindow());
        QVERIFY(startUp.splashWindow());
        QCOMPARE(visibleWindows(), QList<QWidget *> {splash});
        // The search list is already filled from the catalogue before the window is shown.
        QVERIFY(startUp.mainWindow()->lstvSearch()->topLevelItemCount() > 0);
        QCOMPARE(startUp.mainWindow()->strHomeURL(), StartFixture::startPage + catalogue::UserGUID());

        // Shown when the splash has had its three ticks and gone.
        QVERIFY(shown.wait(10000));
        QCOMPARE(ticksAtEnd, 3);
        QVERIFY(!startUp.splashWindow());
        QCOMPARE(visibleWindows(), QList<QWidget *> {startUp.mainWindow()});
        QCOMPARE(shown.size(), 1);
    }

    // The lock path goes through a plain file, so no lock file can be made there; tryAcquire still
    // has to return true so that the program starts.
    void unusableRuntimeFolderDoesNotKeepTheUserOut()
    {
        QTemporaryDir folder;
        QFile notAFolder(folder.filePath(QStringLiteral("file")));
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();
        SingleInstanceGuard guard(notAFolder.fileName() + QStringLiteral("/brambleworx.lock"));
        QVERIFY(guard.tryAcquire());
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
