/*
 * Qt Test cases that drive the search window's site list through a SearchWindow fixture. Each test
 * writes a catalogue of sites, builds, populates and shows a window, then acts on it as a user
 * would, by clicking headers, checking rows, double-clicking and pressing buttons. The tests then
 * check what is visible: sort icons and row order, the checked-count label, the batch-size combo,
 * tabs opened, browser requests and prompts recorded by the ScriptedPrompt. A fresh
 * TestEnvironment and ScriptedPrompt are made before each test and dropped after it, so no test
 * sees another's catalogue or prompts.
 */
#include "SearchFixture.h"

#include "browser/BrowserTab.h"
#include "browser/TabbedBrowser.h"
#include "search/SearchParamList.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

using namespace bw;
using bw::test::ScriptedPrompt;
using bw::test::SearchWindow;
using bw::test::TestEnvironment;
using bw::test::TestHttpServer;
using bw::test::TestSite;

namespace {

// Returns every item text in index order, so a whole combo can be compared with one list.
QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int index = 0; index < combo->count(); ++index)
        texts.append(combo->itemText(index));
    return texts;
}

// Reads column 0 of the top-level items in their current display order, so the result shows the
// effect of any sort.
QStringList listedNames(const QTreeWidget *list)
{
    QStringList names;
    for (int index = 0; index < list->topLevelItemCount(); ++index)
        names.append(list->topLevelItem(index)->text(0));
    return names;
}

QList<TestSite> numberedSites(int count)
{
    QList<TestSite> sites;
    for (int id = 1; id <= count; ++id)
        sites.append({id, QStringLiteral("Site %1").arg(id, 2, 10, QLatin1Char('0')), QStringLiteral("http://s%1.test/").arg(id), 1, {}, {}});
    return sites;
}

} // namespace

class TestSiteListControl : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<ScriptedPrompt> m_prompt;

    // The catalogue is written before the window is made and populated, so the list holds exactly
    // these sites.
    std::unique_ptr<SearchWindow> window(const QList<TestSite> &sites)
    {
        test::writeCatalogue(sites);
        auto window = std::make_unique<SearchWindow>();
        window->populate();
        window->show();
        return window;
    }

    // Clicks 5 px inside the left edge of the section, at half the header's height, so the
    // header's own click handling runs as it would for a real mouse click.
    void clickHeader(SearchWindow &window, int section)
    {
        QHeaderView *header = window.lstvSearch->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_prompt = std::make_unique<ScriptedPrompt>();
    }

    // Tears down in the reverse of the order init builds in.
    void cleanup()
    {
        m_prompt.reset();
        m_env.reset();
    }

    // Names and addresses are in different orders (Beta/a, Alpha/c, Gamma/b), so sorting by
    // address gives a different row order than sorting by name. headerIcon counts columns from 1,
    // so visible section 0 is column 1 here.
    void headerClicksSortWithIcons()
    {
        auto w = window({{1, QStringLiteral("Beta"), QStringLiteral("http://a.test/"), 1, {}, {}},
                         {2, QStringLiteral("Alpha"), QStringLiteral("http://c.test/"), 1, {}, {}},
                         {3, QStringLiteral("Gamma"), QStringLiteral("http://b.test/"), 1, {}, {}}});
        search::SiteListControl &list = w->panel().siteList();
        const QStringList upwards {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")};
        const QStringList downwards {QStringLiteral("Gamma"), QStringLiteral("Beta"), QStringLiteral("Alpha")};

        clickHeader(*w, 0);
        QCOMPARE(list.headerIcon(1), QStringLiteral("UP"));
        QCOMPARE(listedNames(w->lstvSearch), upwards);
        clickHeader(*w, 0);
        QCOMPARE(list.headerIcon(1), QStringLiteral("DOWN"));
        QCOMPARE(listedNames(w->lstvSearch), downwards);
        clickHeader(*w, 0);
        QCOMPARE(list.headerIcon(1), QStringLiteral("UP"));
        QCOMPARE(listedNames(w->lstvSearch), upwards);
        QVERIFY(list.isSorted());

        // The address column is hidden; its click arrives all the same.
        list.ColumnClick(2);
        // Sorting moves the icon: the old column loses it, and addresses a, b, c order the rows as
        // Beta, Gamma, Alpha.
        QCOMPARE(list.headerIcon(1), QString());
        QCOMPARE(list.headerIcon(2), QStringLiteral("UP"));
        QCOMPARE(list.sortColumn(), 2);
        QCOMPARE(listedNames(w->lstvSearch), (QStringList {QStringLiteral("Beta"), QStringLiteral("Gamma"), QStringLiteral("Alpha")}));
    }

    // With 16 sites the combo switches between the "All" option and batches of up to 15 as the
    // checked count crosses 15. The label text keeps its two trailing spaces.
    void checkingCountsAndFollowsTheBatchList()
    {
        auto w = window(numberedSites(16));
        for (int position = 1; position <= 15; ++position)
            w->check(position);
        QCOMPARE(w->panel().siteList().lngSitesChecked(), 15);
        QCOMPARE(w->sitesChecked->text(), QStringLiteral("Sites Checked: 15  "));
        // The last row checked becomes the current item.
        QCOMPARE(w->lstvSearch->currentItem(), w->item(15));
        w->cmbSearchParam->setCurrentIndex(2);
        QCOMPARE(w->cmbSearchParam->currentText(), QStringLiteral("Search All Selected Sites"));

        // Checking a 16th site replaces "All" with a batch of 15. Index 2 stays selected, so the
        // selection now means 15 at a time.
        w->check(16);
        QCOMPARE(comboTexts(w->cmbSearchParam),
                 (QStringList {QStringLiteral("Search 5 sites at a time"), QStringLiteral("Search 10 sites at a time"),
                               QStringLiteral("Search 15 sites at a time")}));
        QCOMPARE(w->cmbSearchParam->currentIndex(), 2);

        // Going back to 15 checked brings "All" back as the last entry.
        w->check(16, false);
        QCOMPARE(w->panel().siteList().lngSitesChecked(), 15);
        QCOMPARE(comboTexts(w->cmbSearchParam).last(), QStringLiteral("Search All Selected Sites"));

        for (int position = 1; position <= 15; ++position)
            w->check(position, false);
        // With nothing checked the combo falls back to one prompt entry at index 0.
        QCOMPARE(comboTexts(w->cmbSearchParam), QStringList {QStringLiteral("Please select a site")});
        QCOMPARE(w->cmbSearchParam->currentIndex(), 0);
        QCOMPARE(w->sitesChecked->text(), QStringLiteral("Sites Checked: 0  "));
    }

    void selectAllAndUnselectAll()
    {
        // Thirty sites give batch entries of 5, 10, 15, 20 and 25.
        auto w = window(numberedSites(30));
        w->cmdSelectAll->click();
        QCOMPARE(w->panel().siteList().lngSitesChecked(), 30);
        QCOMPARE(w->sitesChecked->text(), QStringLiteral("Sites Checked: 30  "));
        QCOMPARE(comboTexts(w->cmbSearchParam).size(), 5); // 5 to 25, no "All" above 15 sites
        QCOMPARE(comboTexts(w->cmbSearchParam).last(), QStringLiteral("Search 25 sites at a time"));

        // Select All leaves a running cycle alone; UnSelect All ends it.
        w->cmbSearchParam->setCurrentIndex(0);
        w->panel().batchSearch().Next_Set_Search();
        w->cmdSelectAll->click();
        QVERIFY(w->panel().batchSearch().IsSiteSearched(QStringLiteral("_1")));
        w->cmdUnselectAll->click();
        QVERIFY(!w->panel().batchSearch().IsSiteSearched(QStringLiteral("_1")));
        QCOMPARE(w->panel().siteList().lngSitesChecked(), 0);
        QCOMPARE(w->sitesChecked->text(), QStringLiteral("Sites Checked: 0  "));
        QCOMPARE(comboTexts(w->cmbSearchParam), QStringList {QStringLiteral("Please select a site")});
        QCOMPARE(w->item(1)->checkState(0), Qt::Unchecked);
    }

    // A search box holding only spaces counts as no term, so a double-click opens the site's
    // address instead of its action URL. The upper-case "HTTP" scheme and the path are both
    // dropped in the request.
    void doubleClickVisitsTheSiteWithoutATerm()
    {
        auto w = window({{1, QStringLiteral("Files"), QStringLiteral("HTTP://www.files.test/catalogue/index.html"), 1,
                          {}, QStringLiteral("http://www.files.test/find?q=NAKITA")}});
        w->txtSearch->setText(QStringLiteral("   "));
        w->lstvSearch->setCurrentItem(w->item(1));
        w->panel().siteList().DblClick();
        QCOMPARE(w->tabs().TabStrip1()->count(), 2);
        // The browser asks for the bare host as its root page.
        QTRY_COMPARE(w->requests.requested.value(0), QUrl(QStringLiteral("http://www.files.test/")));
    }

    // Site 3's action URL points at the local server and carries the placeholder, so the typed
    // term has to replace it. The single click makes the row current before the double-click acts
    // on it.
    void doubleClickSearchesOneSiteAtOnce()
    {
        TestHttpServer server;
        server.setPage(QStringLiteral("/find"), "<html><head><title>Found</title></head></html>");
        QList<TestSite> sites = numberedSites(8);
        sites[2].actionUrl = server.url(QStringLiteral("/find?q=NAKITA")).toString();
        auto w = window(sites);
        w->options.NewWindow = true; // new tabs stay behind ...
        w->options.GoToLastPage = true; // ... until the search brings the last forward
        w->tabs().setNewWindow(true);
        w->cmdSelectAll->click();
        w->cmbSearchParam->setCurrentIndex(0); // batches of 5 play no part
        w->txtSearch->setText(QStringLiteral("free editor"));
        QTest::mouseClick(w->lstvSearch->viewport(), Qt::LeftButton, {},
                          w->lstvSearch->visualItemRect(w->item(3)).center());
        QTest::mouseDClick(w->lstvSearch->viewport(), Qt::LeftButton, {},
                           w->lstvSearch->visualItemRect(w->item(3)).center());

        QTRY_COMPARE(w->tabs().TabStrip1()->count(), 2);
        // Captions are 0-based while tab() is 1-based, so both refer to the second tab.
        QCOMPARE(w->tabCaptions().value(1), QStringLiteral("Site 03"));
        QCOMPARE(w->tabs().tab(2)->searchSiteId(), 3);
        // GoToLastPage brings the new tab to the front even though NewWindow keeps new tabs
        // behind.
        QTRY_COMPARE(w->frontTab(), 2);
        QTRY_COMPARE(server.requestsFor(QStringLiteral("/find")).size(), 1);
        QCOMPARE(server.requestsFor(QStringLiteral("/find"))[0].query.toString(), QStringLiteral("q=free+editor"));
        // A double-click search leaves bCtrlDown clear, does not mark the site in the batch cycle
        // and shows no prompt.
        QVERIFY(!w->bCtrlDown);
        QVERIFY(!w->panel().batchSearch().IsSiteSearched(QStringLiteral("_3")));
        QVERIFY(m_prompt->shown().isEmpty());
    }

    // With no rows, DblClick has nothing current and shows exactly one prompt.
    void doubleClickOnAnEmptyList()
    {
        auto w = window({});
        w->panel().siteList().DblClick();
        QCOMPARE(m_prompt->shown().size(), 1);
        QCOMPARE(m_prompt->shown()[0].text,
                 QStringLiteral("In order to visit a site you must select a site and then double click on it."));
        QCOMPARE(m_prompt->shown()[0].caption, QStringLiteral("Brambleworx"));
    }

    // The term is trimmed and quoted, so " free editor " becomes %22free+editor%22. The domain
    // comes from the site's address, giving site%3Awww.files.test.
    void googleSiteSearch()
    {
        auto w = window({{1, QStringLiteral("Files"), QStringLiteral("http://www.files.test/catalogue/"), 1, {}, {}},
                         {2, QStringLiteral("No address"), QStringLiteral("  "), 1, {}, {}}});
        w->lstvSearch->setCurrentItem(w->item(1));
        w->txtSearch->setText(QStringLiteral(" free editor "));
        QVERIFY(w->google->isEnabled());
        w->google->trigger();
        QCOMPARE(w->tabs().TabStrip1()->count(), 2);
        QTRY_COMPARE(w->requests.requested.size(), 1);
        QCOMPARE(w->requests.requested[0].query(QUrl::FullyEncoded),
                 QStringLiteral("hl=en&ie=UTF-8&oe=UTF8&q=%22free+editor%22+site%3Awww.files.test"));
        QCOMPARE(w->requests.requested[0].path(), QStringLiteral("/search"));

        // A site without a domain asks nothing.
        w->lstvSearch->setCurrentItem(w->item(2));
        w->google->trigger();
        QCOMPARE(w->tabs().TabStrip1()->count(), 2);
    }

    // The Google action is enabled only while the term is non-blank and a row is current. A click
    // below the single row clears the current item.
    void googleButtonFollowsTheTermAndTheSite()
    {
        auto w = window({{1, QStringLiteral("Files"), QStringLiteral("http://www.files.test/"), 1, {}, {}}});
        QWidget *viewport = w->lstvSearch->viewport();
        const QPoint onItem = w->lstvSearch->visualItemRect(w->item(1)).center();
        const QPoint belowItems(onItem.x(), viewport->height() - 5);

        w->txtSearch->setText(QStringLiteral("   "));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, onItem);
        QVERIFY(!w->google->isEnabled());
        w->txtSearch->setText(QStringLiteral("editor"));
        QVERIFY(w->google->isEnabled());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, belowItems);
        QVERIFY(!w->google->isEnabled());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, onItem);
        QVERIFY(w->google->isEnabled());
        w->txtSearch->setText(QStringLiteral("  "));
        QVERIFY(!w->google->isEnabled());
    }

    // A double-click selects the whole text, spaces included, not just the word under the cursor
    // at x = 5.
    void searchBoxDoubleClickSelectsEverything()
    {
        auto w = window({});
        w->txtSearch->setText(QStringLiteral("free text editor"));
        QTest::mouseDClick(w->txtSearch, Qt::LeftButton, {}, QPoint(5, w->txtSearch->height() / 2));
        QCOMPARE(w->txtSearch->selectedText(), QStringLiteral("free text editor"));
    }
};

QTEST_MAIN(TestSiteListControl)
#include "tst_sitelistcontrol.moc"
