/*
 * Checks twipsToPixels against hand-worked cases, and checks that TwipsToPixels uses the primary
 * screen's logical DPI: horizontal when its flag is false and vertical when it is true.
 */
#include "common/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace bw;

class TestTwips : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pureConversion_data()
    {
        QTest::addColumn<double>("twips");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("pixels");
        // A twip is 1/1440 inch, so 1440 twips is one inch and comes out as exactly the DPI.
        QTest::newRow("one inch at 96") << 1440.0 << 96.0 << 96;
        QTest::newRow("one inch at 120") << 1440.0 << 120.0 << 120;
        // 2100.14 × 96 / 1440 ≈ 140.009, which rounds to 140.
        QTest::newRow("widened name column") << 2100.14 << 96.0 << 140;
        // 8 × 96 / 1440 ≈ 0.53 rounds up to 1, while 7 gives ≈ 0.47 and rounds down to 0.
        QTest::newRow("rounds up") << 8.0 << 96.0 << 1;
        QTest::newRow("rounds down") << 7.0 << 96.0 << 0;
        QTest::newRow("minimum window width") << 10800.0 << 96.0 << 720;
    }

    void pureConversion()
    {
        QFETCH(double, twips);
        QFETCH(double, dpi);
        QFETCH(int, pixels);
        QCOMPARE(twipsToPixels(twips, dpi), pixels);
    }

    void usesTheScreensLogicalDpi()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        QCOMPARE(TwipsToPixels(2880, false), twipsToPixels(2880, screen->logicalDotsPerInchX()));
        QCOMPARE(TwipsToPixels(2880, true), twipsToPixels(2880, screen->logicalDotsPerInchY()));
    }
};

QTEST_MAIN(TestTwips)
#include "tst_twips.moc"
