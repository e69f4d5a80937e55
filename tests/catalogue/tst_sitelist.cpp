/*
 * Tests filling the site list from the catalogue and the list's items: PopulateBrambleworx clears
 * a QTreeWidget and adds one item per tblSearch row with its key, name and hidden address, greys
 * retired sites, and on a database failure shows one prompt and logs one line while keeping the
 * list. Keys built by siteKey carry the SearchID and are read back leniently or exactly;
 * SiteListItem must sort as a plain QTreeWidgetItem does; widenNameColumn gives the name column's
 * width rule; GetSearchSite reads one row. Each test that touches the catalogue builds its own
 * environment and prompt recorder.
 */
#include "CatalogueFixture.h"

#include "catalogue/SearchSite.h"
#include "catalogue/SiteList.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"

#include <QTest>
#include <QTreeWidget>

using namespace bw;
using namespace bw::catalogue;

class TestSiteList : public QObject
{
    Q_OBJECT

private:
    // Two columns, name and address, as PopulateBrambleworx fills them.
    static void makeListColumns(QTreeWidget &list)
    {
        list.setColumnCount(2);
        list.setHeaderLabels({QStringLiteral("Site"), QStringLiteral("Address")});
    }

private Q_SLOTS:
    void fillsItemsInTableOrderWithKeysAndAddresses()
    {
        test::TestEnvironment env;
        test::ScriptedPrompt prompt;
        test::createTestCatalogue(env);
        // Rows are inserted as 7, 1, 3; the last argument is the search type, 2 here and 1 and 0
        // below.
        test::addSite(7, QStringLiteral("Retired Site"), QStringLiteral("retired.example"), 2);
        // The spaces around this address must be trimmed in the list.
        test::addSite(1, QStringLiteral("Alpha Downloads"), QStringLiteral("  http://alpha.example/files  "), 1);
        test::addSite(3, QStringLiteral("Posted Form"), QStringLiteral("posted.example"), 0);

        QTreeWidget list;
        makeListColumns(list);
        // An item from before the fill, which the fill must remove.
        new QTreeWidgetItem(&list, {QStringLiteral("left over")});
        PopulateBrambleworx(&list);

        // Items come out as SearchIDs 1, 3, 7 although the rows were inserted as 7, 1, 3.
        QCOMPARE(list.topLevelItemCount(), 3);
        const QStringList keys {QStringLiteral("_1"), QStringLiteral("_3"), QStringLiteral("_7")};
        const QStringList names {QStringLiteral("Alpha Downloads"), QStringLiteral("Posted Form"),
                                 QStringLiteral("Retired Site")};
        const QStringList addresses {QStringLiteral("http://alpha.example/files"), QStringLiteral("posted.example"),
                                     QStringLiteral("retired.example")};
        for (int i = 0; i < 3; ++i) {
            const QTreeWidgetItem *item = list.topLevelItem(i);
            QCOMPARE(item->data(0, siteKeyRole).toString(), keys[i]);
            QCOMPARE(item->text(0), names[i]);
            QCOMPARE(item->text(1), addresses[i]);
            QCOMPARE(item->checkState(0), Qt::Unchecked);
        }
        // The address column is filled but hidden.
        QVERIFY(list.isColumnHidden(1));
        QCOMPARE(findSiteItem(&list, QStringLiteral("_3")), list.topLevelItem(1));
        // A key with no item gives nullptr rather than the first or nearest item.
        QCOMPARE(findSiteItem(&list, QStringLiteral("_4")), nullptr);
        QVERIFY(prompt.shown().isEmpty());
        QVERIFY(env.errorLogLines().isEmpty());
    }

    void retiredSitesAreGreyedRedInBothColumnsAndStayCheckable()
    {
        test::TestEnvironment env;
        test::ScriptedPrompt prompt;
        test::createTestCatalogue(env);
        test::addSite(1, QStringLiteral("Form"), QStringLiteral("form.example"), 0);
        test::addSite(2, QStringLiteral("Address"), QStringLiteral("address.example"), 1);
        // Type 2 marks a retired site; types 0 and 1 do not.
        test::addSite(3, QStringLiteral("Retired"), QStringLiteral("retired.example"), 2);

        QTreeWidget list;
        makeListColumns(list);
        PopulateBrambleworx(&list);

        // Pure red, compared per column, so both the name and the hidden address must be coloured.
        const QColor red(255, 0, 0);
        for (int i = 0; i < 2; ++i) {
            const QTreeWidgetItem *item = list.topLevelItem(i);
            QVERIFY(!item->data(0, ghostedRole).toBool());
            QVERIFY(item->foreground(0).color() != red);
            QVERIFY(item->foreground(1).color() != red);
        }
        QTreeWidgetItem *retired = list.topLevelItem(2);
        QVERIFY(retired->data(0, ghostedRole).toBool());
        QCOMPARE(retired->foreground(0).color(), red);
        QCOMPARE(retired->foreground(1).color(), red);
        // Greying shows only in colour and role: the item stays enabled and can still be checked.
        QVERIFY(retired->flags() & Qt::ItemIsEnabled);
        QVERIFY(retired->flags() & Qt::ItemIsUserCheckable);
    }

    void emptyTableEmptiesTheList()
    {
        test::TestEnvironment env;
        test::ScriptedPrompt prompt;
        test::createTestCatalogue(env);

        QTreeWidget list;
        makeListColumns(list);
        new QTreeWidgetItem(&list, {QStringLiteral("left over")});
        PopulateBrambleworx(&list);

        // An empty table leaves no items, not even the one left over.
        QCOMPARE(list.topLevelItemCount(), 0);
        QVERIFY(list.isColumnHidden(1));
        QVERIFY(prompt.shown().isEmpty());
    }

    void failureIsShownAndLoggedAndKeepsTheList()
    {
        test::TestEnvironment env;
        test::ScriptedPrompt prompt;
        test::createTestCatalogue(env);
        // Dropping the table makes the fill's query fail.
        test::runSql(QStringLiteral("DROP TABLE tblSearch"));

        QTreeWidget list;
        makeListColumns(list);
        new QTreeWidgetItem(&list, {QStringLiteral("kept")});
        PopulateBrambleworx(&list);

        // The failure leaves the existing item in place instead of clearing the list first.
        QCOMPARE(list.topLevelItemCount(), 1);
        QCOMPARE(prompt.shown().size(), 1);
        // The caption names the routine with a trailing space; the text starts with the database's
        // error number 1 and its message and ends with CR LF.
        QCOMPARE(prompt.shown()[0].caption, QStringLiteral("Brambleworx: Error in Subroutine PopulateBrambleworx "));
        QVERIFY(prompt.shown()[0].text.startsWith(QStringLiteral("Error # 1 - no such table: tblSearch")));
        QVERIFY(prompt.shown()[0].text.endsWith(QStringLiteral("\r\n")));
        const QStringList log = env.errorLogLines();
        QCOMPARE(log.size(), 1);
        QVERIFY(log[0].endsWith(QStringLiteral("!#!Function Name: PopulateBrambleworx")));
    }

    // The list's items sort in the order plain items with the same texts take, for
    // either column and direction: case, accents, digits, blanks, empty texts and
    // equal texts (which keep their order).
    void sitesSortLikePlainItems()
    {
        // The names cover case pairs, accented forms, digits, a leading blank, an empty name, a
        // duplicate "same" pair and non-Latin text.
        const QStringList names {"beta", "Beta", "alpha", "\u00c1lpha", "\u00e1lpha", "10 Downloads", "9 Downloads",
                                 "",     " lead", "\u00e9t\u00e9", "ete",  "Zeta", "zeta", "same", "same", "\u4e2d\u6587"};
        QTreeWidget sites;
        QTreeWidget plain;
        for (QTreeWidget *list : {&sites, &plain})
            makeListColumns(*list);
        for (int i = 0; i < names.size(); ++i) {
            // Keys run "_1", "_2" and so on, so each site can be told apart when the two orders
            // are compared.
            const QString key = siteKey(i + 1);
            // The addresses run the other way, so that the two columns give different orders.
            const QString address = names[names.size() - 1 - i];
            // The last field is true for items 0, 3, 6 and so on, so items with and without it are
            // mixed through every sort.
            sites.addTopLevelItem(new SiteListItem({key, names[i], address, i % 3 == 0}));
            auto *item = new QTreeWidgetItem(&plain, {names[i], address});
            // The plain item carries the same key in siteKeyRole, so keysInOrder reads both lists
            // the same way.
            item->setData(0, siteKeyRole, key);
        }
        // Reads the keys top to bottom; the two lists agree only when every position holds the
        // same site.
        const auto keysInOrder = [](const QTreeWidget &list) {
            QStringList keys;
            for (int i = 0; i < list.topLevelItemCount(); ++i)
                keys.append(siteKeyOf(list.topLevelItem(i)));
            return keys;
        };
        for (QTreeWidget *list : {&sites, &plain})
            list->setSortingEnabled(true);
        // Four sorts in all, each column in each direction, with both lists sorted the same way
        // before each comparison.
        for (const int column : {0, 1}) {
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                for (QTreeWidget *list : {&sites, &plain})
                    list->sortByColumn(column, order);
                QCOMPARE(keysInOrder(sites), keysInOrder(plain));
            }
        }
        // A text set later counts as well.
        for (QTreeWidget *list : {&sites, &plain})
            list->findItems(QStringLiteral("alpha"), Qt::MatchExactly).value(0)->setText(0, QStringLiteral("~last"));
        sites.sortByColumn(0, Qt::AscendingOrder);
        plain.sortByColumn(0, Qt::AscendingOrder);
        QCOMPARE(keysInOrder(sites), keysInOrder(plain));
        // Code unit by code unit: empty first, capitals before small letters.
        QCOMPARE(sites.topLevelItem(0)->text(0), QString());
        // "Zeta" sorts before "beta" because capital letters have lower code units, so neither
        // case folding nor locale rules apply.
        QVERIFY(sites.indexOfTopLevelItem(sites.findItems(QStringLiteral("Zeta"), Qt::MatchExactly).value(0))
                < sites.indexOfTopLevelItem(sites.findItems(QStringLiteral("beta"), Qt::MatchExactly).value(0)));
        // The last name in the array ends the list, its code units being higher than those of
        // every other name, "~last" included.
        QCOMPARE(sites.topLevelItem(names.size() - 1)->text(0), names.last());
    }

    void nameColumnWidthRule_data()
    {
        QTest::addColumn<int>("running");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("widens");
        QTest::addColumn<float>("column");
        QTest::addColumn<int>("newRunning");
        // From a running width of 1440, a 20-character name widens the column to 2100.14 and the
        // running width becomes 2100, the fraction dropped.
        QTest::newRow("20 chars over the floor") << 1440 << 20 << true << 2100.14f << 2100;
        // With the running width already at 2100, 13 characters give nothing.
        QTest::newRow("then 13 chars") << 2100 << 13 << false << 0.0f << 0;
        QTest::newRow("13 chars under the floor") << 1440 << 13 << false << 0.0f << 0;
        // From 1440, 13 characters give nothing and 14 widen the column to 1470.098, so the limit
        // lies between them.
        QTest::newRow("14 chars just over the floor") << 1440 << 14 << true << 1470.098f << 1470;
        // An empty name never widens the column.
        QTest::newRow("empty name") << 1440 << 0 << false << 0.0f << 0;
    }

    void nameColumnWidthRule()
    {
        QFETCH(int, running);
        QFETCH(int, length);
        QFETCH(bool, widens);
        const auto widened = widenNameColumn(running, length);
        QCOMPARE(widened.has_value(), widens);
        // column and newRunning are read only for rows that widen; the other rows carry zeros.
        if (widens) {
            QFETCH(float, column);
            QFETCH(int, newRunning);
            QCOMPARE(widened->columnTwips, column);
            QCOMPARE(widened->runningTwips, newRunning);
        }
    }

    void keysCarryTheSiteId_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("exact"); // written so by siteKey
        QTest::newRow("site 17") << "_17" << qint64(17) << true;
        // A leading zero and a plus sign still give 17 to siteIdFromKey, but exactSiteIdFromKey
        // refuses them, since siteKey(17) writes "_17".
        QTest::newRow("leading zero") << "_017" << qint64(17) << false;
        QTest::newRow("plus sign") << "_+17" << qint64(17) << false;
        // Without the "_" prefix, or with nothing after it, neither reader finds an identifier.
        QTest::newRow("bare number") << "17" << qint64(-1) << false;
        QTest::newRow("prefix only") << "_" << qint64(-1) << false;
        // Text after the digits makes the whole key invalid rather than giving 1.
        QTest::newRow("not a number") << "_1;DROP TABLE tblSearch" << qint64(-1) << false;
    }

    void keysCarryTheSiteId()
    {
        QFETCH(QString, key);
        QFETCH(qint64, id);
        QFETCH(bool, exact);
        QCOMPARE(siteIdFromKey(key).value_or(-1), id);
        QCOMPARE(exactSiteIdFromKey(key).value_or(-1), exact ? id : -1);
        // Only exact keys come back unchanged through siteKey.
        if (exact)
            QCOMPARE(siteKey(id), key);
        // An item keeps the identifier of the key it is given later as well.
        SiteListItem item({QStringLiteral("_1"), QStringLiteral("Site"), QString(), false});
        item.setData(0, siteKeyRole, key);
        QCOMPARE(exactSiteIdOf(&item), exactSiteIdFromKey(key));
        QCOMPARE(siteKeyOf(&item), key);
    }

    void searchSiteReturnsStoredValuesWithNullsKept()
    {
        test::TestEnvironment env;
        test::ScriptedPrompt prompt;
        test::createTestCatalogue(env);
        // A POST row with posted fields and an action address.
        test::addSite(5, QStringLiteral("Poster"), QStringLiteral("poster.example"), 0,
                      QStringLiteral("q=NAKITA&type=software"), QStringLiteral("https://poster.example/find"));
        // A GET row whose posted fields are stored as NULL.
        test::addSite(6, QStringLiteral("Getter"), QStringLiteral("getter.example"), 1, QVariant(),
                      QStringLiteral("https://getter.example/?q=NAKITA"));

        const auto poster = GetSearchSite(5);
        QVERIFY(poster.has_value());
        QCOMPARE(poster->searchName.toString(), QStringLiteral("Poster"));
        // Values come back as stored: the site address gets no trimming and no scheme added.
        QCOMPARE(poster->searchUrl.toString(), QStringLiteral("poster.example"));
        QCOMPARE(poster->searchType.toInt(), 0);
        QCOMPARE(poster->postData.toString(), QStringLiteral("q=NAKITA&type=software"));
        QCOMPARE(poster->actionUrl.toString(), QStringLiteral("https://poster.example/find"));

        const auto getter = GetSearchSite(6);
        QVERIFY(getter.has_value());
        // The NULL field stays a null QVariant instead of becoming an empty string.
        QVERIFY(getter->postData.isNull());
        QCOMPARE(getter->searchType.toInt(), 1);

        // An unknown SearchID gives no value and, as checked below, neither a prompt nor a log
        // line.
        QVERIFY(!GetSearchSite(99).has_value());
        QVERIFY(prompt.shown().isEmpty());
        QVERIFY(env.errorLogLines().isEmpty());
    }

    void searchSiteFailureIsShownAndLogged()
    {
        test::TestEnvironment env;
        test::ScriptedPrompt prompt;

        // No catalogue was created, so the read fails.
        QVERIFY(!GetSearchSite(1).has_value());
        QCOMPARE(prompt.shown().size(), 1);
        QCOMPARE(prompt.shown()[0].caption, QStringLiteral("Brambleworx: Error in Subroutine GetSearchSite "));
        // The error prompt has only an OK button.
        QCOMPARE(prompt.shown()[0].buttons, Prompt::Buttons::Ok);
        const QStringList log = env.errorLogLines();
        QCOMPARE(log.size(), 1);
        QVERIFY(log[0].endsWith(QStringLiteral("!#!Function Name: GetSearchSite")));
    }
};

QTEST_MAIN(TestSiteList)
#include "tst_sitelist.moc"
