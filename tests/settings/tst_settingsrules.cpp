/*
 * Tests the conversions between setting values and their stored text, the typed settings table and
 * the default window placement. numberText, readSingle, readLong, readBoolean and booleanText are
 * checked row by row. The locale is set for each row and reset to C by cleanup after each test
 * function, so a German row cannot leak into the next test. The table test reads, saves and clears
 * rows in a fresh test::TestEnvironment, and restoredPlacement checks defaultPlacement for a few
 * screens.
 */
#include "common/AppError.h"
#include "settings/SettingsTable.h"
#include "settings/WindowPlacement.h"
#include "support/TestEnvironment.h"

#include <QLocale>
#include <QTest>

using namespace bw::settings;

class TestSettingsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void numberTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Numbers are written with the locale's decimal sign and no group separators, and
        // readSingle parses them back in the same locale.
        QTest::newRow("whole, no grouping") << "en_US" << 10800.0 << "10800";
        QTest::newRow("negative") << "en_US" << -450.0 << "-450";
        QTest::newRow("fraction") << "en_US" << 1234.5 << "1234.5";
        QTest::newRow("decimal comma") << "de_DE" << 1234.5 << "1234,5";
        QTest::newRow("no grouping in German") << "de_DE" << 123456.0 << "123456";
    }

    void numberTexts()
    {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(numberText(value), text);
        // readSingle returns a float; every value here is exact in float, so the widened value
        // compares equal.
        QCOMPARE(double(readSingle(text)), value);
    }

    void booleans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("value");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("False") << "False" << false;
        QTest::newRow("any case") << "tRUE" << true;
        // Numeric text reads as true for any value but zero, negatives and fractions included.
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("other number") << "-1" << true;
        QTest::newRow("fraction") << "0.5" << true;
    }

    void booleans()
    {
        QFETCH(QString, text);
        QFETCH(bool, value);
        QCOMPARE(readBoolean(text), value);
    }

    void booleanTextsReadBack()
    {
        QCOMPARE(booleanText(true), QStringLiteral("True"));
        QCOMPARE(booleanText(false), QStringLiteral("False"));
        QVERIFY(readBoolean(booleanText(true)));
        QVERIFY(!readBoolean(booleanText(false)));
    }

    void textsThatDoNotConvert_data()
    {
        QTest::addColumn<int>("reader");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("error");
        // reader picks the function: 0 is readSingle, 1 is readLong and 2 is readBoolean.
        QTest::newRow("single: word") << 0 << "wide" << errTypeMismatch;
        // Empty text is a type mismatch, not zero.
        QTest::newRow("single: empty") << 0 << "" << errTypeMismatch;
        QTest::newRow("long: word") << 1 << "first" << errTypeMismatch;
        // A well-formed number beyond readLong's range raises an overflow rather than a type
        // mismatch.
        QTest::newRow("long: too big") << 1 << "3000000000" << errOverflow;
        QTest::newRow("boolean: yes") << 2 << "yes" << errTypeMismatch;
    }

    void textsThatDoNotConvert()
    {
        QFETCH(int, reader);
        QFETCH(QString, text);
        QFETCH(int, error);
        try {
            if (reader == 0)
                readSingle(text);
            else if (reader == 1)
                readLong(text);
            else
                readBoolean(text);
            QFAIL("no error");
        } catch (const bw::AppError &raised) {
            QCOMPARE(raised.number(), error);
        }
    }

    void longRoundsHalvesToEven()
    {
        // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; surrounding spaces are
        // ignored.
        QCOMPARE(readLong(QStringLiteral("2.5")), 2);
        QCOMPARE(readLong(QStringLiteral("3.5")), 4);
        QCOMPARE(readLong(QStringLiteral(" 3 ")), 3);
    }

    void storedValuesTakeTheirRowsDefaultsAndForms()
    {
        const bw::test::TestEnvironment env;
        // Each row fixes the type that read returns and its default: a float for Width, an integer
        // for SearchParam, booleans for NewWindow and AllowAllSearch and a string list for
        // lstvSelected.
        QCOMPARE(read(setting::Width), 10800.0f);
        QCOMPARE(read(setting::SearchParam), -1);
        QVERIFY(read(setting::NewWindow));
        QVERIFY(!read(setting::AllowAllSearch));
        QCOMPARE(read(setting::lstvSelected), QStringList());
        // With nothing stored, storedText gives back the fallback passed to it.
        QCOMPARE(storedText(setting::Left, QStringLiteral("42")), QStringLiteral("42"));

        save(setting::Width, 11250);
        save(setting::GoToLastPage, true);
        save(setting::lstvSelected, {QStringLiteral("13"), QStringLiteral("11")});
        QCOMPARE(storedText(setting::Width), QStringLiteral("11250"));
        QCOMPARE(storedText(setting::GoToLastPage), QStringLiteral("True"));
        // Lists are stored comma-joined in the order given, not sorted.
        QCOMPARE(storedText(setting::lstvSelected), QStringLiteral("13,11"));
        QCOMPARE(read(setting::lstvSelected), (QStringList {QStringLiteral("13"), QStringLiteral("11")}));

        // A cleared value reads as its default again.
        clear(setting::Width);
        QCOMPARE(read(setting::Width), 10800.0f);
    }

    void restoredPlacement_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QRect>("twips");
        QTest::newRow("640 x 480") << QSize(640, 480) << true << QRect();
        // At 15 twips a pixel, the 800 by 600 screen is 12000 by 9000 twips, leaving (12000 -
        // 10800) / 2 = 600 and (9000 - 8000) / 2 = 500.
        QTest::newRow("800 x 600") << QSize(800, 600) << false << QRect(600, 500, 10800, 8000);
        // 799 pixels are 11985 twips, so the left is 1185 / 2 = 592.5, expected as 593.
        QTest::newRow("799 wide, 600 high") << QSize(799, 600) << false << QRect(593, 500, 10800, 8000);
        QTest::newRow("1024 x 768") << QSize(1024, 768) << false << QRect(2280, 1760, 10800, 8000);
    }

    void restoredPlacement()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, maximised);
        QFETCH(QRect, twips);
        const DefaultPlacement placement = defaultPlacement(screen, 15, 15);
        QCOMPARE(placement.maximised, maximised);
        if (!maximised)
            QCOMPARE(placement.twips, twips);
    }
};

QTEST_MAIN(TestSettingsRules)
#include "tst_settingsrules.moc"
