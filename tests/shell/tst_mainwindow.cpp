/*
 * Qt Test cases for the main window frmMain, covering the control names and captions, menu and
 * toolbar order, the start page and its GUID, key and mouse handling, layout sizes in twips, the
 * first-run update prompt and Exit. A single Fixture built in initTestCase serves the tests that
 * only inspect the opened window or return it to how they found it. Tests that watch the first
 * page load, change settings, or need another command line or catalogue build their own Fixture.
 * Results are read from the fixture's fakes: the HTTP server's request log, the desktop's list of
 * opened URLs and the prompt's record of shown messages.
 */
#include "browser/BrowserRules.h"
#include "browser/TabbedBrowser.h"
#include "catalogue/Connection.h"
#include "catalogue/ProgramState.h"
#include "common/AppPaths.h"
#include "common/Hyperlink.h"
#include "common/MakerAddresses.h"
#include "results/RunSummary.h"
#include "search/SearchVerdicts.h"
#include "verdicts/VerdictIcon.h"
#include "settings/LayoutRules.h"
#include "settings/RegistryStore.h"
#include "shell/UpdatePrompt.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"
#include "support/ScopedTestClock.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QWebEngineView>

#include <memory>

using namespace bw;
using namespace bw::shell;

namespace {

// Selects whether the Fixture keeps the bundled site catalogue or deletes every row of tblSearch
// before the window opens.
enum class Catalogue { Bundled, Empty };

// The shared main window on the bundled catalogue, or on one without sites.
struct Fixture : test::MainWindowFixture
{
    // The order is required: the catalogue is installed, and emptied if asked, before open(), so
    // the window reads the sites as set here. An empty commandLine leaves the switch off, as the
    // "no switch" row of minimumSizeUnlessTheSwitch expects.
    explicit Fixture(const QString &commandLine = QString(), Catalogue catalogue = Catalogue::Bundled)
    {
        env.installDefaultCatalogue();
        if (catalogue == Catalogue::Empty)
            catalogue::Connection().execute(QStringLiteral("DELETE FROM tblSearch"));
        open(commandLine);
    }
};

double dpi()
{
    // Logical horizontal DPI of the primary screen, the basis for every twip-to-pixel conversion
    // below.
    return QGuiApplication::primaryScreen()->logicalDotsPerInchX();
}

int twipsPerPixel()
{
    // An int used as a divisor for twip constants. With a result of 15, the 343-twip lower limit
    // becomes qRound(343.0 / 15) = 23 pixels, while normalWidthTwips / 15 truncates.
    return layout::twipsPerPixel(dpi());
}

// Picks the caption property that fits the object's type, testing QLabel, QLineEdit,
// QAbstractButton, QMenu and then QAction. A menu reports its title. Any other type gives a
// placeholder, so a wrong kind of object fails the comparison instead of crashing.
QString captionOf(const QObject *object)
{
    if (const auto *label = qobject_cast<const QLabel *>(object))
        return label->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(object))
        return edit->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(object))
        return button->text();
    if (const auto *menu = qobject_cast<const QMenu *>(object))
        return menu->title();
    if (const auto *action = qobject_cast<const QAction *>(object))
        return action->text();
    return QStringLiteral("<no caption>");
}

// Keeps the actions' order, including separator entries such as mnuDash0, so the expected lists
// check position as well as presence.
QStringList objectNames(const QList<QAction *> &actions)
{
    QStringList names;
    for (const QAction *action : actions)
        names.append(action->objectName());
    return names;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Builds the shared window once, before the first test function runs. cleanupTestCase releases
    // it after the last one.
    void initTestCase() { m_shared = std::make_unique<Fixture>(); }
    void cleanupTestCase() { m_shared.reset(); }

    // Each row pairs an object name with its exact expected caption. Ampersands are mnemonic
    // markers kept in the text, and the trailing space after "Alerts" is part of the compared
    // caption.
    void controlsCarryTheirCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        const QList<std::pair<QString, QString>> rows = {
            {u"lblSearch"_qs, u"Search Expression:"_qs},
            {u"cmdSearch"_qs, u"&Search"_qs},
            {u"cmdSelectAll"_qs, u"Select All"_qs},
            {u"cmdUnselectAll"_qs, u"UnSelect All"_qs},
            {u"New"_qs, u"New"_qs},
            {u"NewCurrent"_qs, u"New Current"_qs},
            {u"NewHome"_qs, u"New Home"_qs},
            {u"NewBlank"_qs, u"New Blank"_qs},
            {u"Back"_qs, u"Back"_qs},
            {u"Forward"_qs, u"Forward"_qs},
            {u"Stop"_qs, u"Stop"_qs},
            {u"Refresh"_qs, u"Refresh"_qs},
            {u"Google"_qs, u"Google"_qs},
            {u"mnuFile"_qs, u"&File"_qs},
            {u"mnuCheckForUpdate"_qs, u"Check for an &update"_qs},
            {u"mnuAlways_on_Top"_qs, u"Always on &top"_qs},
            {u"mnuPopUpStopper"_qs, u"Popup Stopper"_qs},
            {u"mnuOptions"_qs, u"Options"_qs},
            {u"mnuSaveAs"_qs, u"Save current window as"_qs},
            {u"mnuResultsReport"_qs, u"Results report"_qs},
            {u"mnuExportResults"_qs, u"Export results..."_qs},
            {u"mnuExit"_qs, u"E&xit"_qs},
            {u"mnuMySites"_qs, u"&My sites"_qs},
            {u"mnuAddMySite"_qs, u"&Add site..."_qs},
            {u"mnuAddThisSitesSearch"_qs, u"Add &this site's search"_qs},
            {u"mnuImportOpenSearch"_qs, u"Import &OpenSearch description..."_qs},
            {u"mnuEditMySite"_qs, u"&Edit my site..."_qs},
            {u"mnuRemoveMySite"_qs, u"&Remove my site"_qs},
            {u"mnuExportMySites"_qs, u"E&xport my sites..."_qs},
            {u"mnuImportMySites"_qs, u"&Import my sites..."_qs},
            {u"mnuUseful_links"_qs, u"Useful links"_qs},
            {u"mnuHelp"_qs, u"&Help"_qs},
            {u"mnuHelpDoc"_qs, u"Contents"_qs},
            {u"mnuShowScriptErrors"_qs, u"Show Critical Errors and Security Alerts "_qs},
            {u"mnuReinitialize_Settings"_qs, u"Restore Default Settings"_qs},
            {u"mnuAbout"_qs, u"&About"_qs},
            {u"mnuPopupMainTab"_qs, u"PopupMainTab"_qs},
            {u"mnuClose"_qs, u"Close"_qs},
            {u"mnuCloseAll"_qs, u"Close all"_qs},
            {u"mnuGoto_First_Tab"_qs, u"Go to first tab"_qs},
            {u"mnuGoto_Last_Tab"_qs, u"Go to last tab"_qs},
        };
        for (const auto &[name, caption] : rows)
            QTest::newRow(qPrintable(name)) << name << caption;
    }
    void controlsCarryTheirCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        // findChildren searches the whole object tree, actions included. Requiring exactly one
        // match catches both an absent name and a duplicate.
        const QList<QObject *> found = m_shared->window->findChildren<QObject *>(name);
        QCOMPARE(found.size(), 1);
        QCOMPARE(captionOf(found.first()), caption);
    }

    // Checks that the named children exist, then the list headers, tooltips, the order of toolbar
    // and menu entries, the menu bar and the status bar panels.
    void windowInventory()
    {
        const Fixture &f = *m_shared;
        const frmMain &window = *f.window;

        for (const QString &name : {u"lstvSearch"_qs, u"cmbSearchParam"_qs, u"TabStrip1"_qs, u"WebBrowser_1"_qs,
                                    u"tbMain"_qs, u"tbGoogle"_qs, u"tbPopUp"_qs, u"picBanner"_qs, u"imgLogo"_qs,
                                    u"StatusBar1"_qs, u"SlidingDivider"_qs, u"picBack"_qs,
                                    u"popup_button"_qs, u"tmrPopUpBlocker"_qs, u"tmrDouble_Click_Tabs"_qs}) {
            // The name is the failure message, so an absent object is identified by name.
            QVERIFY2(f.child(name), qPrintable(name));
        }

        const auto *list = f.child<QTreeWidget>(u"lstvSearch"_qs);
        QCOMPARE(list->headerItem()->text(0), u"Site Name"_qs);
        QCOMPARE(list->headerItem()->text(1), u"Search URL"_qs);
        // Each header column carries its key name under columnKeyRole as well as its visible
        // title.
        QCOMPARE(list->headerItem()->data(0, columnKeyRole).toString(), u"SearchName"_qs);
        QCOMPARE(list->headerItem()->data(1, columnKeyRole).toString(), u"SearchURL"_qs);
        // The URL column stays hidden; only the site name is shown from these two columns.
        QVERIFY(list->isColumnHidden(1));

        QCOMPARE(f.child<QAction>(u"Google"_qs)->toolTip(), u"Search Google"_qs);
        QCOMPARE(f.child<QAction>(u"popup_button"_qs)->toolTip(), u"PopUp Blocker Active"_qs);
        QCOMPARE(f.child<QAction>(u"Back"_qs)->toolTip(), u"Back (Alt+Left)"_qs);
        QCOMPARE(objectNames(f.child<QToolBar>(u"tbMain"_qs)->actions()),
                 (QStringList {u"New"_qs, u"Back"_qs, u"Forward"_qs, u"Stop"_qs, u"Refresh"_qs}));
        QCOMPARE(objectNames(f.child<QAction>(u"New"_qs)->menu()->actions()),
                 (QStringList {u"NewCurrent"_qs, u"NewHome"_qs, u"NewBlank"_qs}));

        QCOMPARE(objectNames(f.child<QMenu>(u"mnuFile"_qs)->actions()),
                 (QStringList {u"mnuCheckForUpdate"_qs, u"mnuAlways_on_Top"_qs, u"mnuPopUpStopper"_qs,
                               u"mnuOptions"_qs, u"mnuDash0"_qs, u"mnuSaveAs"_qs, u"mnuResultsReport"_qs,
                               u"mnuExportResults"_qs, u"mnuDash1"_qs, u"mnuExit"_qs}));
        QCOMPARE(objectNames(f.child<QMenu>(u"mnuHelp"_qs)->actions()),
                 (QStringList {u"mnuHelpDoc"_qs, u"mnuShowScriptErrors"_qs, u"mnuReinitialize_Settings"_qs,
                               u"mnuAbout"_qs}));
        QStringList menuBar;
        // The menu bar holds only the menus' own actions, so each entry is identified by its
        // menu's objectName.
        for (const QAction *entry : window.menuBar()->actions())
            menuBar.append(entry->menu()->objectName());
        QCOMPARE(menuBar, (QStringList {u"mnuFile"_qs, u"mnuMySites"_qs, u"mnuView"_qs, u"mnuUseful_links"_qs,
                                          u"mnuHelp"_qs}));
        // The tab context menu exists as a child but is never placed on the menu bar.
        QVERIFY(!window.menuBar()->actions().contains(f.child<QMenu>(u"mnuPopupMainTab"_qs)->menuAction()));
        QVERIFY(f.child<QAction>(u"mnuPopUpStopper"_qs)->isChecked());
        QVERIFY(!f.child<QAction>(u"mnuShowScriptErrors"_qs)->isChecked());
        QVERIFY(f.child<QAction>(u"mnuShowScriptErrors"_qs)->isCheckable());
        QCOMPARE(f.child<QAction>(u"mnuHelpDoc"_qs)->shortcut(), QKeySequence(Qt::Key_F1));

        QVERIFY(f.child<QMenu>(u"mnuUseful_links"_qs)->menuAction()->isVisible());
        QStringList links;
        // Every useful-link entry shares one object name, so the entries are told apart by their
        // text, in menu order.
        for (const QAction *entry : f.child<QMenu>(u"mnuUseful_links"_qs)->actions()) {
            QCOMPARE(entry->objectName(), u"mnuUseful_links_SubMenu"_qs);
            links.append(entry->text());
        }
        QCOMPARE(links, (QStringList {u"PAD File Validation Tool"_qs,
                                      maker::articlesSiteName + u" - articles for authors"_qs,
                                      u"PAD General Information"_qs, u"Thornvale FAQ"_qs, u"About Thornvale"_qs}));

        QStringList panels;
        // FindDirectChildrenOnly counts only labels placed directly on the status bar, in child
        // order, which is the order of the panels.
        for (const QLabel *panel : window.statusBar()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            panels.append(panel->objectName());
        QCOMPARE(panels, (QStringList {u"StatusText"_qs, u"SitesChecked"_qs, u"PopUpBlocker"_qs, u"Progress"_qs,
                                u"Verdicts"_qs}));
    }

    // Uses its own Fixture because it watches the first page load from the moment the window
    // opens.
    void firstTabOpensTheStartPageWithTheGuid()
    {
        Fixture f;
        QCOMPARE(f.window->windowTitle(), u"Brambleworx..."_qs);
        QCOMPARE(f.window->strHomeURL(), f.startAddress());
        QCOMPARE(f.window->tabbedBrowser()->TabStrip1()->count(), 1);
        QCOMPARE(f.window->tabbedBrowser()->TabStrip1()->tabText(0), browser::makerSiteName());

        // Waits up to 30 seconds for the test server to log the first request for the start page.
        QTRY_VERIFY_WITH_TIMEOUT(!f.server.requestsFor(u"/start.html"_qs).isEmpty(), 30000);
        const test::TestHttpServer::Request request = f.server.requestsFor(u"/start.html"_qs).first();
        QCOMPARE(request.method, QByteArray("GET"));
        // The GUID reaches the server as the fully decoded GID query value.
        QCOMPARE(request.query.queryItemValue(u"GID"_qs, QUrl::FullyDecoded), f.guid);

        // The page's events reach the window through its browser interface.
        QTRY_COMPARE_WITH_TIMEOUT(f.window->windowTitle(), u"Brambleworx - [Start page]"_qs, 30000);
        // Once the page has loaded, Refresh is enabled, Back stays disabled because the tab has no
        // history yet, and the Progress panel reaches 100%.
        QVERIFY(f.child<QAction>(u"Refresh"_qs)->isEnabled());
        QVERIFY(!f.child<QAction>(u"Back"_qs)->isEnabled());
        QTRY_COMPARE(f.panel(u"Progress"_qs)->text(), u"100%"_qs);
    }

    void withoutAStartPageSetTheShippedPageShows()
    {
        // A bare MainWindowFixture is used so the StartPage setting can be blanked before the
        // window opens.
        test::MainWindowFixture f;
        f.env.installDefaultCatalogue();
        // An empty StartPage makes the window fall back to the shipped page at paths::startPage().
        registry::SaveSetting(u"StartPage"_qs, QString());
        // Where an installed program keeps its shipped pages.
        const QString shipped = paths::startPage();
        QVERIFY(QDir().mkpath(QFileInfo(shipped).path()));
        // The old file is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(shipped);
        QVERIFY(QFile::copy(test::TestEnvironment::sourcePath(u"help/start.html"_qs), shipped));
        f.open();
        // Expected home address: the shipped file's URL with ?GID= and the fixture's GUID
        // appended.
        const QString home = QUrl::fromLocalFile(shipped).toString() + u"?GID="_qs + f.guid;
        QCOMPARE(f.window->strHomeURL(), home);
        QTRY_COMPARE_WITH_TIMEOUT(f.window->windowTitle(), u"Brambleworx - [Welcome to Brambleworx]"_qs, 30000);
        // The page's title does not caption the first tab: it shows the maker's page.
        QCOMPARE(f.tabs().TabStrip1()->tabText(0), browser::makerSiteName());
        QCOMPARE(f.tabs().TabStrip1()->tabToolTip(0), u"Welcome to Brambleworx"_qs);

        // F2 hands the page to the desktop's browser with its GUID.
        QTest::keyRelease(f.child<QWidget>(u"txtSearch"_qs), Qt::Key_F2);
        // On release, F2 passes exactly the home address to the desktop, GUID included.
        QCOMPARE(f.desktop.opened, QList<QUrl> {QUrl(home)});
        QCOMPARE(QUrlQuery(f.desktop.opened.value(0)).queryItemValue(u"GID"_qs, QUrl::FullyDecoded), f.guid);

        // The New Home entry opens the same page.
        f.child<QAction>(u"NewHome"_qs)->trigger();
        QCOMPARE(f.tabs().TabStrip1()->count(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(f.tabs().frontBrowser()->url(), QUrl(home), 30000);
        // Deletes the copied page again so it does not outlive this test.
        QFile::remove(shipped);
    }

    void f2OpensTheFrontPageOutsideOnce()
    {
        Fixture f;
        // The window is shown so key events can reach the web view.
        f.window->show();
        QTRY_COMPARE_WITH_TIMEOUT(f.firstView()->url(), QUrl(f.startAddress()), 30000);

        // From inside the page and from a control of the window: the window sees the
        // key first, and each release opens the page once.
        QWidget *page = f.firstView()->focusProxy() ? f.firstView()->focusProxy() : f.firstView();
        QTest::keyRelease(page, Qt::Key_F2);
        QCOMPARE(f.desktop.opened, QList<QUrl> {QUrl(f.startAddress())});
        QTest::keyRelease(f.child<QWidget>(u"txtSearch"_qs), Qt::Key_F2);
        QCOMPARE(f.desktop.opened.size(), 2);
        // A press alone opens nothing; only the key release does, once per release.
        QTest::keyPress(f.child<QWidget>(u"txtSearch"_qs), Qt::Key_F2);
        QCOMPARE(f.desktop.opened.size(), 2);
    }

    void ctrlFlagFollowsTheLastKey()
    {
        const Fixture &f = *m_shared;
        auto *control = f.child<QWidget>(u"txtSearch"_qs);
        QVERIFY(!f.window->ctrlDown());

        QTest::keyPress(control, Qt::Key_Control, Qt::ControlModifier);
        QVERIFY(f.window->ctrlDown());
        // A further key pressed with Ctrl held keeps the flag set.
        QTest::keyPress(control, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(f.window->ctrlDown());
        // Releasing Ctrl clears the flag, whatever modifier state the release reports.
        QTest::keyRelease(control, Qt::Key_Control, Qt::ControlModifier);
        QVERIFY(!f.window->ctrlDown());
        QTest::keyPress(control, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(f.window->ctrlDown());
        // Releasing B with no modifiers clears the flag, so the flag reflects the modifier state
        // of the last key event.
        QTest::keyRelease(control, Qt::Key_B, Qt::NoModifier);
        QVERIFY(!f.window->ctrlDown());
    }

    void pointerOverTheBackgroundClearsTheStatusText()
    {
        const Fixture &f = *m_shared;
        // A hovered-link-style text is placed in the panel so the clearing can be seen.
        f.window->setPanelText(u"StatusText"_qs, u"http://127.0.0.1/hovered-link"_qs);
        // The local point (1, 1) and its global mapping agree, so the central widget sees an
        // ordinary move with no button held.
        QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(f.window->centralWidget()->mapToGlobal(QPoint(1, 1))),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(f.window->centralWidget(), &move);
        // The shared window is left with an empty status text.
        QCOMPARE(f.panel(u"StatusText"_qs)->text(), QString());
    }

    void webAddressesOpenInNewTabs()
    {
        Fixture f;
        f.server.setPage(u"/other.html"_qs, "<html><head><title>Other</title></head></html>");
        // Opening a web address returns hyperlinkOpenedInTab and adds a second tab to the one
        // start tab.
        QCOMPARE(LaunchHyperlink(f.server.url(u"/other.html"_qs).toString(), false, 1), hyperlinkOpenedInTab);
        QCOMPARE(f.window->tabbedBrowser()->TabStrip1()->count(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!f.server.requestsFor(u"/other.html"_qs).isEmpty(), 30000);
        // Nothing is handed to the desktop's browser when the link opens in a tab.
        QVERIFY(f.desktop.opened.isEmpty());
    }

    void logoAndBannerOpenTheBannerLink()
    {
        Fixture f;
        f.window->show();
        const QImage banner(test::TestEnvironment::sourcePath(u"data/Banner.gif"_qs));
        // Both images are converted to ARGB32 so only pixels are compared, not the storage format.
        QCOMPARE(f.child<QLabel>(u"picBanner"_qs)->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                 banner.convertToFormat(QImage::Format_ARGB32));
        const QString link = catalogue::BannerLink();
        QVERIFY(link.contains(f.guid));

        QTest::mouseClick(f.child<QWidget>(u"imgLogo"_qs), Qt::LeftButton);
        QTest::mouseClick(f.child<QWidget>(u"picBanner"_qs), Qt::LeftButton);
        // Each of the two clicks opens the banner link once.
        QCOMPARE(f.desktop.opened, (QList<QUrl> {QUrl(link), QUrl(link)}));

        // A failed launch is reported for the banner; the logo passes quietly.
        f.prompt.clear();
        // From here the fake desktop reports every launch as failed.
        f.desktop.opens = false;
        QTest::mouseClick(f.child<QWidget>(u"imgLogo"_qs), Qt::LeftButton);
        QVERIFY(f.prompt.shown().isEmpty());
        QTest::mouseClick(f.child<QWidget>(u"picBanner"_qs), Qt::LeftButton);
        QCOMPARE(f.prompt.shown().size(), 1);
        QCOMPARE(f.prompt.shown().first().text, u"Unable to launch hyperlink."_qs);
        QCOMPARE(f.prompt.shown().first().caption, u"Brambleworx"_qs);
    }

    void siteListAndCheckedPanel_data()
    {
        QTest::addColumn<Catalogue>("catalogue");
        QTest::addColumn<int>("sites");
        // The bundled catalogue gives 50 list rows; the emptied one gives none.
        QTest::newRow("bundled catalogue") << Catalogue::Bundled << 50;
        QTest::newRow("empty catalogue") << Catalogue::Empty << 0;
    }
    void siteListAndCheckedPanel()
    {
        QFETCH(Catalogue, catalogue);
        QFETCH(int, sites);
        Fixture f(QString(), catalogue);
        const QTreeWidget *list = f.window->lstvSearch();
        QCOMPARE(list->topLevelItemCount(), sites);
        // The first row becomes current, or none when the list is empty.
        QCOMPARE(list->currentItem(), sites > 0 ? list->topLevelItem(0) : nullptr);
        // The counter starts at 0 and its text ends in two spaces.
        QCOMPARE(f.panel(u"SitesChecked"_qs)->text(), u"Sites Checked: 0  "_qs);
    }

    void minimumSizeUnlessTheSwitch_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("switchOn");
        // The switch is read case-insensitively with surrounding blanks ignored; only "true" turns
        // it on, so "yes" leaves it off.
        QTest::newRow("no switch") << QString() << false;
        QTest::newRow("true") << u"true"_qs << true;
        QTest::newRow("TRUE with blanks") << u" TRUE "_qs << true;
        QTest::newRow("yes") << u"yes"_qs << false;
    }
    void minimumSizeUnlessTheSwitch()
    {
        QFETCH(QString, commandLine);
        QFETCH(bool, switchOn);
        Fixture f(commandLine);
        QCOMPARE(f.window->bCommandSwitch(), switchOn);
        // Normal size in pixels, using integer division of the twip constants.
        const QSize normal(layout::normalWidthTwips / twipsPerPixel(), layout::normalHeightTwips / twipsPerPixel());
        // With the switch on the minimum size is dropped to 0 x 0; without it the window keeps its
        // normal size as a minimum.
        QCOMPARE(f.window->minimumSize(), switchOn ? QSize(0, 0) : normal);
        f.window->show();
        f.window->resize(300, 200);
        // A resize to 300 pixels wide takes effect only when there is no minimum to hold the
        // window back.
        QCOMPARE(f.window->width() == 300, switchOn);
    }

    void listIsAFifthAndTheDividerKeepsItsLimits()
    {
        Fixture f;
        f.window->show();
        // The window's normal size.
        const QSize normal(layout::normalWidthTwips / twipsPerPixel(), layout::normalHeightTwips / twipsPerPixel());
        f.window->resize(normal);
        QTRY_COMPARE(f.window->size(), normal);
        auto *list = f.window->lstvSearch();
        // The list starts at a fifth of the window width, rounded.
        QTRY_COMPARE(list->width(), qRound(normal.width() / 5.0));

        auto *divider = f.child<QWidget>(u"SlidingDivider"_qs);
        // Sends a press, a move with the left button held and a release, in that order, directly
        // with sendEvent so each is handled before the next. The press is at local (0, 10) on the
        // divider and the drag ends at the given global x.
        const auto dragTo = [divider](int globalX) {
            const QPoint start = divider->mapToGlobal(QPoint(0, 10));
            const QPoint end(globalX, start.y());
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 10), QPointF(start), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(divider, &press);
            QMouseEvent move(QEvent::MouseMove, QPointF(divider->mapFromGlobal(end)), QPointF(end), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(divider, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(divider->mapFromGlobal(end)), QPointF(end),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(divider, &release);
        };
        // Global x of the window's left edge, so drag targets are given relative to the window.
        const int origin = f.window->mapToGlobal(QPoint(0, 0)).x();

        dragTo(origin + 100);
        // A drag to 100 pixels from the window's left edge makes the list exactly 100 pixels wide.
        QCOMPARE(list->width(), 100);

        // Not left of 343 twips.
        dragTo(origin + 3);
        QCOMPARE(list->width(), qRound(343.0 / twipsPerPixel()));

        // Not so far right that the divider's right edge passes the shown columns + 374 twips.
        dragTo(origin + 700);
        const QHeaderView *header = list->header();
        const int columns = header->sectionSize(0) + header->sectionSize(search::verdictColumn);
        // Upper limit: the widths of the name and Verdict columns plus 374 twips. The test
        // requires the list width plus 30 twips to land within one pixel of it.
        const double rightLimit = columns + 374.0 / twipsPerPixel();
        QVERIFY2(qAbs(list->width() + 30.0 / twipsPerPixel() - rightLimit) <= 1.0,
                 qPrintable(QStringLiteral("list %1, limit %2").arg(list->width()).arg(rightLimit)));
        // That far, the Verdict column is in view whole, right beside the names.
        QCOMPARE(header->sectionViewportPosition(search::verdictColumn), header->sectionSize(0));
        QVERIFY2(columns <= list->viewport()->width(),
                 qPrintable(QStringLiteral("columns %1, in view %2").arg(columns).arg(list->viewport()->width())));
        // It is as wide as the widest verdict with its icon: fitting it to verdicts
        // in every row leaves it as it is.
        const int verdictWidth = header->sectionSize(search::verdictColumn);
        const QList<verdicts::Verdict> verdicts {verdicts::Verdict::Pending,  verdicts::Verdict::Listed,
                                              verdicts::Verdict::NotListed, verdicts::Verdict::Blocked,
                                              verdicts::Verdict::Error,    verdicts::Verdict::Unknown};
        // Cycles the six verdicts over the rows; with 50 rows each appears eight or nine times, so
        // the widest word and icon are present.
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const verdicts::Verdict verdict = verdicts[row % verdicts.size()];
            list->topLevelItem(row)->setText(search::verdictColumn, results::verdictWord(verdict));
            list->topLevelItem(row)->setIcon(search::verdictColumn, verdicts::verdictIcon(verdict));
        }
        // Fitting the column to these contents leaves its width unchanged, so its set width
        // already fits every verdict.
        list->resizeColumnToContents(search::verdictColumn);
        QCOMPARE(header->sectionSize(search::verdictColumn), verdictWidth);

        // Any resize puts the list back to a fifth of the width.
        f.window->resize(780, 560);
        // The divider position is dropped on resize: 780 / 5 gives 156.
        QTRY_COMPARE(list->width(), 156);
    }

    void maximisedWindowRestoresCentred()
    {
        Fixture f;
        f.window->show();
        f.window->showMaximized();
        QTRY_VERIFY(f.window->isMaximized());
        // Waiting for a width over 720 makes sure the maximised geometry has been applied before
        // restoring.
        QTRY_VERIFY(f.window->width() > 720);
        f.window->showNormal();

        const QSize screen = f.window->screen()->size();
        // The height here is rounded with qRound while the width truncates, and the window must
        // match both.
        const QSize normal(layout::normalWidthTwips / twipsPerPixel(),
                           qRound(double(layout::normalHeightTwips) / twipsPerPixel()));
        QTRY_COMPARE(f.window->geometry().size(), normal);
        // The restored window is centred on its screen to within one pixel on each axis.
        QVERIFY(qAbs(f.window->geometry().left() - (screen.width() - normal.width()) / 2) <= 1);
        QVERIFY(qAbs(f.window->geometry().top() - (screen.height() - normal.height()) / 2) <= 1);
    }

    void bannerSitsRightOfTheSearchButton()
    {
        // Without the switch the window cannot outgrow the screen; the wide case needs it.
        Fixture f(u"true"_qs);
        f.window->show();
        const auto *frame = f.child<QFrame>(u"picBack"_qs);
        const auto *button = f.child<QWidget>(u"cmdSearch"_qs);
        const auto *banner = f.child<QWidget>(u"picBanner"_qs);
        const auto buttonRight = [&] { return button->mapTo(f.window.get(), QPoint(button->width(), 0)).x(); };

        f.window->resize(720, 560);
        QTRY_COMPARE(f.window->width(), 720);
        // At 720 wide the banner frame's left edge sits 45 twips right of the search button's
        // right edge, to within one pixel.
        QTRY_VERIFY(qAbs(frame->x() - (buttonRight() + 45 / twipsPerPixel())) <= 1);
        QCOMPARE(banner->geometry().center(), frame->geometry().center());
        // The frame's top lines up with the search box's top in picTopStrip coordinates.
        QCOMPARE(frame->y(), f.child<QWidget>(u"txtSearch"_qs)->mapTo(f.child<QWidget>(u"picTopStrip"_qs), QPoint()).y());

        f.window->resize(1600, 560);
        QTRY_COMPARE(f.window->width(), 1600);
        // At 1600 wide the frame is instead centred in the space between the button's right edge
        // and the window's right edge.
        const double centreOfSpace = buttonRight() + (1600 - buttonRight()) / 2.0;
        // Half a pixel is added because QRect's right edge is left + width - 1, which puts its
        // integer centre below the true middle.
        QTRY_VERIFY(qAbs(frame->geometry().center().x() + 0.5 - centreOfSpace) <= 1.0);
    }

    void activationAsksOnceAndYesRunsTheUpdateCommand()
    {
        Fixture f;
        // The update check that Yes runs finds no server.
        catalogue::Connection().execute(QStringLiteral("UPDATE tblSiteData SET SiteUpdateURLs = 'http://127.0.0.1:1/'"));
        // A fixed clock makes the date stored in MyLastUpdate predictable.
        const test::ScopedTestClock clock(QDateTime(QDate(2024, 3, 5), QTime(21, 0)));
        // The queued Yes answers the first question the window asks.
        f.prompt.queueAnswer(Prompt::Answer::Yes);
        f.window->show();
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));

        // Three messages result: the first-use question, the connection reminder and the failure
        // report ending in "(2)".
        QTRY_COMPARE(f.prompt.shown().size(), 3);
        QVERIFY(f.prompt.shown()[0].text.startsWith(u"It appears that you have not used this software before."_qs));
        QCOMPARE(f.prompt.shown()[1].text, u"Please make sure that you are connected to the internet."_qs);
        QVERIFY(f.prompt.shown()[2].text.endsWith(u"please contact us for help.(2)"_qs));
        // The last-update setting holds the clock's date as text, even though the check failed.
        QCOMPARE(registry::GetSetting(QStringLiteral("MyLastUpdate"), QString()), lastUpdateText(QDate(2024, 3, 5)));

        // Another window takes activation and gives it back, so the main window is activated a
        // second time.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        // The activation asks from a queued call: run it now rather than wait for it.
        QCoreApplication::sendPostedEvents(f.window.get(), QEvent::MetaCall);
        // Still three messages: the question is asked only on the first activation.
        QCOMPARE(f.prompt.shown().size(), 3);
    }

    void exitUnloadsTheWindow()
    {
        Fixture f;
        f.window->show();
        QSignalSpy unloaded(f.window.get(), &frmMain::unloaded);
        f.child<QAction>(u"mnuExit"_qs)->trigger();
        // Exit emits unloaded exactly once and hides the window.
        QCOMPARE(unloaded.size(), 1);
        QVERIFY(!f.window->isVisible());
    }

private:
    // Window shared by the tests that use m_shared; it lives from initTestCase to cleanupTestCase.
    std::unique_ptr<Fixture> m_shared;
};

// QTEST_MAIN creates the application and runs the private slots in declaration order. The moc
// include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
