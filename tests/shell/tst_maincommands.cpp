/*
 * Drives the main window's menu commands on a shown window with the bundled catalogue. The
 * commands covered are always-on-top across the About box, the useful-links and help entries, the
 * pop-up blocker, the tab menu, and the update check in its outcomes. Each slot builds its own
 * Fixture, which installs the catalogue, marks today's update question as answered and waits until
 * the window is exposed. The update slots write a server folder with serverFolder, serve it with a
 * ReferenceServer and point the catalogue's three update addresses at it with updateFrom before
 * triggering the check. Prompts and desktop openings are then read back from the fixture's prompt
 * and desktop members.
 */
#include "browser/PopupBlocker.h"
#include "browser/TabbedBrowser.h"
#include "catalogue/Connection.h"
#include "catalogue/MySites.h"
#include "catalogue/SiteListItem.h"
#include "common/AppPaths.h"
#include "common/Hyperlink.h"
#include "common/MakerAddresses.h"
#include "common/Clock.h"
#include "settings/RegistryStore.h"
#include "shell/UpdatePrompt.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"
#include "support/ReferenceServer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebEngineView>

using namespace bw;
using namespace bw::shell;

namespace {

// Builds a minimal page with a title and an inline script; page("Opener",
// "window.open('/popup');") gives a page that opens /popup as it loads.
QByteArray page(const QByteArray &title, const QByteArray &script = QByteArray())
{
    return "<html><head><title>" + title + "</title></head><body><script>" + script + "</script></body></html>";
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // QVERIFY in a void helper only returns from the helper when it fails, so the calling test
    // carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// SHA-256 of the whole file, or an empty array when it cannot be opened.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// The main window on the bundled catalogue, shown, with the update question
// already answered today.
struct Fixture : test::MainWindowFixture
{
    Fixture()
    {
        env.installDefaultCatalogue();
        // MyLastUpdate is saved as today before open(), so the start does not ask about an update.
        registry::SaveSetting(QStringLiteral("MyLastUpdate"), lastUpdateText(Clock::today()));
        open();
        window->show();
        // The window must be exposed before the tests click on its widgets or read them.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    QStringList siteNames() const
    {
        QStringList names;
        // Names in the list's current row order, from column 0.
        for (int row = 0; row < window->lstvSearch()->topLevelItemCount(); ++row)
            names.append(window->lstvSearch()->topLevelItem(row)->text(0));
        return names;
    }
    // Ticks seven sites (none that an update below deletes) and chooses the batch
    // list's second entry, "Search All Selected Sites".
    void tickSevenSitesAndSearchAll()
    {
        QTreeWidget *list = window->lstvSearch();
        int ticked = 0;
        for (int row = 0; row < list->topLevelItemCount() && ticked < 7; ++row) {
            // Softonic is the site that the update tests' deleted lists remove, so skipping it
            // keeps all seven ticks on sites that survive an update.
            if (list->topLevelItem(row)->text(0) != QStringLiteral("Softonic")) {
                list->topLevelItem(row)->setCheckState(0, Qt::Checked);
                ++ticked;
            }
        }
        child<QComboBox>(QStringLiteral("cmbSearchParam"))->setCurrentIndex(1);
    }
    // Called after an update reloads the list, to show that the ticks and the batch choice
    // survive. The batch list must then have just its two entries.
    void verifySevenSitesAndSearchAll() const
    {
        const auto *batches = child<QComboBox>(QStringLiteral("cmbSearchParam"));
        QCOMPARE(panel(QStringLiteral("SitesChecked"))->text(), QStringLiteral("Sites Checked: 7  "));
        QCOMPARE(batches->count(), 2);
        QCOMPARE(batches->itemText(0), QStringLiteral("Search 5 sites at a time"));
        QCOMPARE(batches->currentText(), QStringLiteral("Search All Selected Sites"));
    }
    // Points the catalogue's three update addresses at the reference server.
    void updateFrom(const test::ReferenceServer &server)
    {
        // Each of the maker's three update paths becomes an address on the reference server.
        updateFrom(server.url(maker::updateSitesPath), server.url(maker::updateDatabasePath),
                   server.url(maker::updateImagesPath));
    }
    // Points the catalogue's three update addresses at a server.
    void updateFrom(const QString &sites, const QString &database, const QString &images)
    {
        catalogue::Connection connection;
        // The statement has no WHERE clause, so every row of tblSiteData gets the three addresses.
        connection.prepare(QStringLiteral("UPDATE tblSiteData SET SiteUpdateURLs = ?, SiteUpdateDB = ?, SiteUpdateIMG = ?"))
            .bindAll({sites, database, images})
            .run();
    }
};

// A server catalogue folder that knows this program's version and nothing newer
// than the bundled catalogue, unless the test adds it.
QString serverFolder(const test::TestEnvironment &env, const QByteArray &version = "1.0.0")
{
    const QString folder = env.path(QStringLiteral("server"));
    QDir().mkpath(folder + QStringLiteral("/pictures"));
    // server.ini gives the program version the server offers and its download page. The three
    // tables below hold only header lines, so by default the server offers nothing new.
    writeFile(folder + QStringLiteral("/server.ini"),
              "[program]\nversion=" + version
                  + "\ndownload=https://www.thornvale.example/brambleworx/download.html\n"
                    "[addresses]\nchanged=2020-01-01 00:00:00\n");
    writeFile(folder + QStringLiteral("/sites.tsv"), "SearchID\tSearchName\tSearchURL\tSearchType\tPostData\tActionURL\tLastUpdate\n");
    writeFile(folder + QStringLiteral("/deleted.tsv"), "SearchID\tDeletedAt\n");
    writeFile(folder + QStringLiteral("/images.tsv"), "IMGID\tImageName\tFile\tImageLink\tLastUpdate\n");
    // Tests overwrite sites.tsv or deleted.tsv in the returned folder before serving it to offer
    // changes.
    return folder;
}

} // namespace

class TestMainCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aboutKeepsAlwaysOnTop()
    {
        Fixture f;
        QAction *onTop = f.child<QAction>(QStringLiteral("mnuAlways_on_Top"));
        onTop->trigger();
        QVERIFY(f.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Changing window flags hides a widget, so the test waits until the window is visible
        // again.
        QTRY_VERIFY(f.window->isVisible());

        bool onTopDuringAbout = true;
        QString aboutCaption;
        // The single shot runs once the About dialog's modal loop is running, so it can inspect
        // the dialog and close it with cmdOK; the About trigger below returns only after that.
        QTimer::singleShot(0, this, [&] {
            QWidget *about = QApplication::activeModalWidget();
            QVERIFY(about);
            aboutCaption = about->windowTitle();
            // Records whether on-top was still in force while About was open; the test requires it
            // to be dropped during About and restored afterwards.
            onTopDuringAbout = onTop->isChecked() || f.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            QTest::mouseClick(about->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        f.child<QAction>(QStringLiteral("mnuAbout"))->trigger();
        QCOMPARE(aboutCaption, QStringLiteral("About Brambleworx"));
        QVERIFY(!onTopDuringAbout);
        QVERIFY(onTop->isChecked());
        QVERIFY(f.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QTRY_VERIFY(f.window->isVisible());

        onTop->trigger();
        QVERIFY(!f.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void usefulLinksAndHelpOpenOutside()
    {
        Fixture f;
        // Every entry opens its page in the desktop's browser, never in a tab, whether
        // the page answers or not.
        QMenu *links = f.child<QMenu>(QStringLiteral("mnuUseful_links"));
        QVERIFY(links->menuAction()->isVisible());
        const int tabs = f.tabs().TabStrip1()->count();
        QList<int> elements;
        // Each entry's data is an index, here 0 to 4. Triggering all five in order must hand the
        // five maker pages to the desktop in that order, and must add no tab.
        for (QAction *entry : links->actions()) {
            elements.append(entry->data().toInt());
            entry->trigger();
        }
        QCOMPARE(elements, (QList<int> {0, 1, 2, 3, 4}));
        QCOMPARE(f.desktop.opened, (QList<QUrl> {QUrl(maker::padValidationPage), QUrl(maker::articlesSite),
                                                 QUrl(maker::padInformationPage), QUrl(maker::faqPage),
                                                 QUrl(maker::aboutPage)}));
        QCOMPARE(f.tabs().TabStrip1()->count(), tabs);

        // The help beside the program; a missing one is passed over in silence.
        f.desktop.opened.clear();
        const QString help = paths::helpDocument();
        // With the help file removed, the command opens nothing.
        QFile::remove(help);
        f.child<QAction>(QStringLiteral("mnuHelpDoc"))->trigger();
        QVERIFY(f.desktop.opened.isEmpty());
        QVERIFY(QDir().mkpath(QFileInfo(help).path()));
        // With the source help copied beside the program, the command opens that local file. The
        // file is removed again before the comparison, so a failure leaves no help behind.
        QVERIFY(QFile::copy(test::TestEnvironment::sourcePath(QStringLiteral("help/brambleworx.html")), help));
        f.child<QAction>(QStringLiteral("mnuHelpDoc"))->trigger();
        QFile::remove(help);
        QCOMPARE(f.desktop.opened, QList<QUrl> {QUrl::fromLocalFile(help)});
        // Neither case may show a prompt.
        QVERIFY(f.prompt.shown().isEmpty());
    }

    void popupNoticeAndCtrlInTheWindow()
    {
        Fixture f;
        f.server.setPage(QStringLiteral("/popup"), page("Popup"));
        f.server.setPage(QStringLiteral("/opener"), page("Opener", "window.open('/popup');"));
        auto *button = f.child<QToolBar>(QStringLiteral("tbPopUp"))->findChild<QAction *>(QStringLiteral("popup_button"));
        QCOMPARE(button->toolTip(), QStringLiteral("PopUp Blocker Active"));

        // Loading /opener makes the page call window.open. With the blocker on, the status panel
        // shows the notice in bold red, then clears itself, and no tab is added.
        f.tabs().Browse_To_URL(f.server.url(QStringLiteral("/opener")).toString(), browser::TabTarget::First);
        QTRY_COMPARE_WITH_TIMEOUT(f.panel(QStringLiteral("StatusText"))->text(), browser::popupNoticeText, 20000);
        QVERIFY(f.panel(QStringLiteral("StatusText"))->font().bold());
        QCOMPARE(f.panel(QStringLiteral("StatusText"))->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QTRY_COMPARE(f.panel(QStringLiteral("StatusText"))->text(), QString());
        QCOMPARE(f.tabs().TabStrip1()->count(), 1);

        // Ctrl held: the pop-up opens as a tab.
        QTest::keyPress(f.window.get(), Qt::Key_Control);
        f.tabs().WebBrowser(1)->reload();
        QTRY_COMPARE_WITH_TIMEOUT(f.tabs().TabStrip1()->count(), 2, 20000);
        QTest::keyRelease(f.window.get(), Qt::Key_Control);

        // The toolbar button switches the blocker off and the menu entry follows.
        QTest::mouseClick(f.child<QToolBar>(QStringLiteral("tbPopUp"))->widgetForAction(button), Qt::LeftButton);
        QVERIFY(!f.child<QAction>(QStringLiteral("mnuPopUpStopper"))->isChecked());
        QCOMPARE(button->toolTip(), QStringLiteral("PopUp Blocker NOT Active"));
        f.tabs().WebBrowser(1)->reload();
        QTRY_COMPARE_WITH_TIMEOUT(f.tabs().TabStrip1()->count(), 3, 20000);
    }

    void tabMenuOpensOnARightClick()
    {
        Fixture f;
        // Two blank tabs join the first. Right-clicking the middle one, index 1 on the strip,
        // opens the tab menu and makes it current, reported as browser 2.
        f.tabs().Add_Remove_Tab(browser::TabAction::Add, browser::NewTabKind::BlankPage);
        f.tabs().Add_Remove_Tab(browser::TabAction::Add, browser::NewTabKind::BlankPage);
        QTabBar *strip = f.tabs().TabStrip1();
        QTest::mouseClick(strip, Qt::RightButton, {}, strip->tabRect(1).center());
        auto *menu = f.child<QMenu>(QStringLiteral("mnuPopupMainTab"));
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(f.tabs().lngCurrentBrowser(), 2);
        menu->hide();
        // Close All leaves a single tab.
        f.child<QAction>(QStringLiteral("mnuCloseAll"))->trigger();
        QCOMPARE(strip->count(), 1);
    }

    void updateWithNothingNewOpensTheThankYouPage()
    {
        Fixture f;
        test::ReferenceServer server(serverFolder(f.env));
        f.updateFrom(server);
        const QStringList sitesBefore = f.siteNames();
        f.tickSevenSitesAndSearchAll();

        QList<int> progress;
        // The single shot runs once the modal progress dialog is up. It records pgbBar's starting
        // value and then every change, so progress ends up with the whole sequence the update
        // passed through.
        QTimer::singleShot(0, this, [&] {
            auto *bar = QApplication::activeModalWidget()->findChild<QProgressBar *>(QStringLiteral("pgbBar"));
            progress.append(bar->value());
            connect(bar, &QProgressBar::valueChanged, bar, [&progress](int value) { progress.append(value); });
        });
        f.child<QAction>(QStringLiteral("mnuCheckForUpdate"))->trigger();

        // Its catalogue reply carries both sets, so the bar passes 60 as well.
        QCOMPARE(progress, (QList<int> {0, 1, 5, 10, 15, 20, 21, 24, 35, 38, 60, 65, 80, 100}));
        // The single prompt is the connection reminder. The thank-you page opens in a new, second
        // tab, which becomes current.
        QCOMPARE(f.prompt.shown().size(), 1);
        QCOMPARE(f.prompt.shown().first().text, QStringLiteral("Please make sure that you are connected to the internet."));
        QCOMPARE(f.tabs().TabStrip1()->count(), 2);
        QCOMPARE(f.tabs().lngCurrentBrowser(), 2);
        // VER carries the version written in server.ini.
        QTRY_COMPARE_WITH_TIMEOUT(f.tabs().frontBrowser()->url().toString(),
                                  server.url(maker::thankYouPath + QStringLiteral("?VER=1.0.0")), 20000);
        QCOMPARE(f.siteNames(), sitesBefore);
        f.verifySevenSitesAndSearchAll();
        QVERIFY(f.window->isVisible());
    }

    void updateServerDownReloadsTheListUnchanged()
    {
        Fixture f;
        // Nothing is expected to listen on port 1 of the loopback, so all three update requests
        // fail.
        f.updateFrom(QStringLiteral("http://127.0.0.1:1/sites"), QStringLiteral("http://127.0.0.1:1/db"),
                     QStringLiteral("http://127.0.0.1:1/img"));
        QTreeWidget *list = f.window->lstvSearch();
        f.tickSevenSitesAndSearchAll();
        const QStringList sitesBefore = f.siteNames();
        const QImage bannerBefore = f.child<QLabel>(QStringLiteral("picBanner"))->pixmap().toImage();
        const QByteArray catalogueBefore = fileHash(f.env.path(QStringLiteral("cSearch.vqd")));

        f.child<QAction>(QStringLiteral("mnuCheckForUpdate"))->trigger();
        // Two prompts, the reminder and an error ending in (2). The list, its ticks, the batch
        // choice, the banner and the catalogue file must all be as before, with no tab opened.
        QCOMPARE(f.prompt.shown().size(), 2);
        QVERIFY(f.prompt.shown().at(1).text.endsWith(QStringLiteral("please contact us for help.(2)")));
        QCOMPARE(f.siteNames(), sitesBefore);
        QCOMPARE(list->topLevelItem(2)->checkState(0), Qt::Checked);
        f.verifySevenSitesAndSearchAll();
        QCOMPARE(f.child<QLabel>(QStringLiteral("picBanner"))->pixmap().toImage(), bannerBefore);
        QCOMPARE(fileHash(f.env.path(QStringLiteral("cSearch.vqd"))), catalogueBefore);
        QCOMPARE(f.tabs().TabStrip1()->count(), 1);
        QVERIFY(f.window->isVisible());
    }

    void newVersionEndsTheProgramOnceItsPageIsOpen_data()
    {
        QTest::addColumn<bool>("desktopOpens");
        QTest::newRow("page handed to the desktop") << true;
        QTest::newRow("page the desktop refuses") << false;
    }

    void newVersionEndsTheProgramOnceItsPageIsOpen()
    {
        QFETCH(bool, desktopOpens);
        Fixture f;
        // desktop.opens decides whether handing the download page to the desktop succeeds.
        f.desktop.opens = desktopOpens;
        test::ReferenceServer server(serverFolder(f.env, "9.0.0"));
        f.updateFrom(server);
        const QByteArray catalogueBefore = fileHash(f.env.path(QStringLiteral("cSearch.vqd")));
        // Counts emissions of unloaded, which mark the window ending.
        QSignalSpy unloaded(f.window.get(), &frmMain::unloaded);

        f.child<QAction>(QStringLiteral("mnuCheckForUpdate"))->trigger();
        const QString page = QStringLiteral("https://www.thornvale.example/brambleworx/download.html");
        // Either way the download page is handed to the desktop and the catalogue file is left
        // unchanged. Only when the desktop accepts it does the window end and hide.
        QCOMPARE(f.desktop.opened, QList<QUrl> {QUrl(page)});
        QCOMPARE(fileHash(f.env.path(QStringLiteral("cSearch.vqd"))), catalogueBefore);
        QCOMPARE(unloaded.size(), desktopOpens ? 1 : 0);
        QCOMPARE(f.window->isVisible(), !desktopOpens);
        // Otherwise the address is shown, for the user to open.
        QCOMPARE(f.prompt.shown().size(), desktopOpens ? 1 : 2);
        if (!desktopOpens)
            QVERIFY(f.prompt.shown().last().text.endsWith(QStringLiteral("\r\n") + page));
    }

    void catalogueUpdateShowsInTheList()
    {
        Fixture f;
        const QString folder = serverFolder(f.env);
        // Site 2 is renamed, site 5 is gone, site 77 is new.
        writeFile(folder + QStringLiteral("/sites.tsv"),
                  "SearchID\tSearchName\tSearchURL\tSearchType\tPostData\tActionURL\tLastUpdate\n"
                  "2\tGitHub Renamed\tgithub.com\t1\t\thttps://github.com/search?q=NAKITA\t2026-01-01 10:00:00\n"
                  "77\tZeta Downloads\tzeta.example\t1\t\thttps://zeta.example/?q=NAKITA\t2026-01-02 10:00:00\n");
        writeFile(folder + QStringLiteral("/deleted.tsv"), "SearchID\tDeletedAt\n5\t2026-01-03 08:00:00\n");
        test::ReferenceServer server(folder);
        f.updateFrom(server);
        // The expected list starts from the names shown now. Softonic (deleted id 5) is dropped,
        // GitHub (id 2) is renamed and Zeta Downloads (id 77) is added. Both lists are then sorted
        // case-insensitively, so the list's own order does not matter.
        QStringList expected = f.siteNames();
        QVERIFY(expected.contains(QStringLiteral("GitHub")));
        QVERIFY(expected.removeOne(QStringLiteral("Softonic")));
        expected.replace(expected.indexOf(QStringLiteral("GitHub")), QStringLiteral("GitHub Renamed"));
        expected.append(QStringLiteral("Zeta Downloads"));
        expected.sort(Qt::CaseInsensitive);
        f.tickSevenSitesAndSearchAll();

        f.child<QAction>(QStringLiteral("mnuCheckForUpdate"))->trigger();
        QCOMPARE(f.prompt.shown().size(), 1);
        QStringList shown = f.siteNames();
        shown.sort(Qt::CaseInsensitive);
        QCOMPARE(shown, expected);
        f.verifySevenSitesAndSearchAll();
    }

    // An update that adds, changes and deletes sites, and even names a SearchID of
    // the user's range, leaves the user's own sites as they were.
    void updateLeavesTheUsersSitesAsTheyWere()
    {
        Fixture f;
        catalogue::MySite mine;
        mine.name = QStringLiteral("Niche Portal");
        mine.searchUrl = QStringLiteral("https://niche.example/");
        mine.actionUrl = QStringLiteral("https://niche.example/?q=NAKITA");
        mine.knownTitles = QStringList {QStringLiteral("Tidy Notes")};
        // MySitesStore::add returns the SearchID given to the user's site; the list is reloaded so
        // that the site shows.
        mine.searchId = catalogue::MySitesStore::add(mine);
        f.window->reloadSiteList();
        const QString folder = serverFolder(f.env);
        // Id 1000000000 is both added and deleted by this update, and the log line below places it
        // in the user's range, so neither change may reach the list.
        writeFile(folder + QStringLiteral("/sites.tsv"),
                  "SearchID\tSearchName\tSearchURL\tSearchType\tPostData\tActionURL\tLastUpdate\n"
                  "2\tGitHub Renamed\tgithub.com\t1\t\thttps://github.com/search?q=NAKITA\t2026-01-01 10:00:00\n"
                  "77\tZeta Downloads\tzeta.example\t1\t\thttps://zeta.example/?q=NAKITA\t2026-01-02 10:00:00\n"
                  "1000000000\tShadow\tshadow.example\t1\t\thttps://shadow.example/?q=NAKITA\t2026-01-02 10:00:00\n");
        writeFile(folder + QStringLiteral("/deleted.tsv"),
                  "SearchID\tDeletedAt\n5\t2026-01-03 08:00:00\n1000000000\t2026-01-03 08:00:00\n");
        test::ReferenceServer server(folder);
        f.updateFrom(server);

        f.child<QAction>(QStringLiteral("mnuCheckForUpdate"))->trigger();
        QCOMPARE(f.prompt.shown().size(), 1);
        const QStringList names = f.siteNames();
        QVERIFY(names.contains(QStringLiteral("Zeta Downloads")));
        QVERIFY(!names.contains(QStringLiteral("Shadow")));
        // The user's site must be stored unchanged, and listed under its own site key and marked
        // with mineRole.
        QCOMPARE(catalogue::MySitesStore::all(), QList<catalogue::MySite> {mine});
        const QTreeWidgetItem *item = f.window->lstvSearch()->topLevelItem(names.indexOf(mine.name));
        QCOMPARE(catalogue::siteKeyOf(item), catalogue::siteKey(mine.searchId));
        QVERIFY(item->data(0, catalogue::mineRole).toBool());
        // The refused id must be reported in the error log.
        QVERIFY(f.env.errorLogLines().join(QLatin1Char('\n'))
                    .contains(QStringLiteral("the SearchID 1000000000 is in the range of the user's own sites")));
    }
};

// QTEST_MAIN supplies main, with the application object that the window and web views need.
QTEST_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
