/*
 * Tests colBrowser_Properties, a collection of per-tab browser records that can be reached by
 * 1-based position or by an optional, unique string key. Each test builds its own collection
 * through Add, then checks lookups with Item, removals with Remove, and walks with NewEnum. A
 * lookup that finds nothing returns a null BrowserRecord rather than raising. A failed Add or
 * Remove raises bw::AppError and leaves the collection as it was. NewEnum hands back a snapshot,
 * so removing entries while looping over it does not change the walk.
 */
#include "browser/BrowserProperties.h"
#include "common/AppError.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace bw::browser;

namespace {

// Only the browser index and the key vary; every other argument is empty, false or site 0, so the
// tests tell entries apart by Current_Index.
BrowserRecord addTab(colBrowser_Properties &col, qint32 browserIndex, const QString &key)
{
    return col.Add(QString(), QString(), QString(), QString(), QString(), browserIndex, false, false, false, false, 0,
                   key);
}

// Reads the collection's order through NewEnum, so the tests can compare it with an expected list
// such as {1, 2}.
QList<qint32> indexes(const colBrowser_Properties &col)
{
    QList<qint32> result;
    for (const BrowserRecord &record : col.NewEnum())
        result.append(record->Current_Index());
    return result;
}

} // namespace

class TestBrowserProperties : public QObject
{
    Q_OBJECT

    bw::test::TestEnvironment m_env;

private Q_SLOTS:
    void addStoresEveryArgument()
    {
        colBrowser_Properties col;
        const BrowserRecord record = col.Add(QStringLiteral("status"), QStringLiteral("40%"), QStringLiteral("tab"),
                                             QStringLiteral("http://a.test/"), QStringLiteral("page"), 7, true, false,
                                             true, false, 3, QStringLiteral("7_"));
        QCOMPARE(col.Count(), 1);
        // Positions count from 1: the first entry added is Item(1).
        QCOMPARE(col.Item(1), record);
        QCOMPARE(col.Item(QStringLiteral("7_")), record);
        QCOMPARE(record->Status_Text(), QStringLiteral("status"));
        QCOMPARE(record->Progress_Text(), QStringLiteral("40%"));
        QCOMPARE(record->Tab_Title(), QStringLiteral("tab"));
        QCOMPARE(record->URL(), QStringLiteral("http://a.test/"));
        QCOMPARE(record->Page_Title(), QStringLiteral("page"));
        QCOMPARE(record->Current_Index(), 7);
        QCOMPARE(record->Back_Button(), true);
        QCOMPARE(record->Forward_Button(), false);
        QCOMPARE(record->Refresh_Button(), true);
        QCOMPARE(record->Stop_Button(), false);
        QCOMPARE(record->SiteIndexID(), 3);

        // Defaults of the optional arguments: site 0, no key.
        const BrowserRecord plain =
            col.Add(QString(), QString(), QString(), QString(), QString(), 8, false, false, false, false);
        QCOMPARE(plain->SiteIndexID(), 0);
        QCOMPARE(col.Item(2), plain);
        // The second record was added without a key, yet an empty key still reaches nothing.
        QCOMPARE(col.Item(QString()), BrowserRecord());
    }

    void missingEntriesGiveNoObject()
    {
        colBrowser_Properties col;
        QCOMPARE(col.Item(1), BrowserRecord());
        addTab(col, 1, QStringLiteral("1_"));
        // Position 0 and negative positions are outside the 1-based range.
        QCOMPARE(col.Item(0), BrowserRecord());
        QCOMPARE(col.Item(2), BrowserRecord());
        QCOMPARE(col.Item(-1), BrowserRecord());
        QCOMPARE(col.Item("2_"), BrowserRecord());
        // A key that looks like a number is matched as a key and never read as a position, and it
        // must match exactly: "1" does not find "1_".
        QCOMPARE(col.Item("1"), BrowserRecord());
    }

    void entriesWithoutKeyAreReachedByPosition()
    {
        colBrowser_Properties col;
        addTab(col, 1, QString());
        addTab(col, 2, QString()); // a second empty key is not a duplicate
        QCOMPARE(col.Count(), 2);
        QCOMPARE(col.Item(2)->Current_Index(), 2);
    }

    void duplicateKeyFailsAndChangesNothing()
    {
        colBrowser_Properties col;
        addTab(col, 1, QStringLiteral("1_"));
        addTab(col, 2, QStringLiteral("2_"));
        try {
            // The third Add reuses "2_" and must raise before it stores anything, which the order
            // check below confirms.
            addTab(col, 9, QStringLiteral("2_"));
            QFAIL("a duplicate key was accepted");
        } catch (const bw::AppError &error) {
            QCOMPARE(error.number(), colBrowser_Properties::errDuplicateKey);
        }
        QCOMPARE(indexes(col), (QList<qint32> {1, 2}));
        QCOMPARE(col.Item("2_")->Current_Index(), 2);
    }

    void removeByPositionAndKey()
    {
        colBrowser_Properties col;
        for (qint32 i = 1; i <= 4; ++i)
            addTab(col, i, browserKey(i));
        const BrowserRecord held = col.Item(2);

        // Removing shifts the later entries down: 1_,2_,3_,4_ become 1_,3_,4_, and then removing
        // "3_" by key leaves 1_ at position 1 and 4_ at position 2.
        col.Remove(2);
        col.Remove("3_");
        QCOMPARE(indexes(col), (QList<qint32> {1, 4}));
        QCOMPARE(col.Item(2)->Current_Index(), 4);
        QCOMPARE(col.Item("4_"), col.Item(2));
        QCOMPARE(col.Item("2_"), BrowserRecord());
        // A record still held by someone outlives its entry.
        QCOMPARE(held->Current_Index(), 2);
        // The key of a removed entry can be used again.
        addTab(col, 2, QStringLiteral("2_"));
        // A re-added entry goes to the end, after the entries that remained.
        QCOMPARE(indexes(col), (QList<qint32> {1, 4, 2}));
    }

    // Each row holds a position outside 1..2 or a key that is not present; the empty key row
    // checks that an empty string is treated as a missing key and not silently ignored.
    void removingMissingEntriesRaises_data()
    {
        QTest::addColumn<QVariant>("indexOrKey");
        QTest::newRow("position 0") << QVariant(0);
        QTest::newRow("position beyond count") << QVariant(3);
        QTest::newRow("unknown key") << QVariant(QStringLiteral("5_"));
        QTest::newRow("empty key") << QVariant(QString());
    }
    void removingMissingEntriesRaises()
    {
        QFETCH(QVariant, indexOrKey);
        colBrowser_Properties col;
        addTab(col, 1, QStringLiteral("1_"));
        addTab(col, 2, QStringLiteral("2_"));
        try {
            // The variant's type chooses the overload: an int calls Remove by position, and
            // anything else calls Remove by key.
            if (indexOrKey.typeId() == QMetaType::Int)
                col.Remove(indexOrKey.toInt());
            else
                col.Remove(indexOrKey.toString());
            QFAIL("removing a missing entry raised nothing");
        } catch (const bw::AppError &error) {
            QCOMPARE(error.number(), colBrowser_Properties::errInvalidArgument);
        }
        // A failed Remove must leave both entries in place and in order.
        QCOMPARE(indexes(col), (QList<qint32> {1, 2}));
    }

    void enumerationIsASnapshot()
    {
        colBrowser_Properties col;
        for (qint32 i = 1; i <= 3; ++i)
            addTab(col, i, browserKey(i));
        QList<qint32> seen;
        for (const BrowserRecord &record : col.NewEnum()) {
            seen.append(record->Current_Index());
            // Each pass removes the current front entry. The walk still sees all three entries
            // because it runs over a copy, and the live collection ends up empty.
            col.Remove(1); // removing while iterating must not disturb the walk
        }
        QCOMPARE(seen, (QList<qint32> {1, 2, 3}));
        QCOMPARE(col.Count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBrowserProperties)
#include "tst_browserproperties.moc"
