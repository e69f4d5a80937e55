/*
 * Data-driven tests for the pure layout rules, in twips and pixels. They cover the list width
 * after a resize, the clamp on a dragged divider, where the banner frame goes, when a small screen
 * forces a maximised window, the minimum window size in pixels and the centred normal geometry.
 * Each test slot has a matching _data slot, and QTest runs the test once for each of its rows,
 * with QFETCH taking the values by column name. QTEST_APPLESS_MAIN builds no application object,
 * so every function under test must work without one.
 */
#include "settings/LayoutRules.h"

#include <QTest>

using namespace bw::layout;

class TestLayoutRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listGoesBackToAFifth_data()
    {
        QTest::addColumn<int>("innerWidth");
        QTest::addColumn<int>("listWidth");
        // Each expected width is a fifth of the inner width: 10800 / 5 = 2160 and 28800 / 5 =
        // 5760.
        QTest::newRow("normal window") << 10800 << 2160;
        // 12002 / 5 is 2400.4, and the expected 2400 pins that the .4 is dropped.
        QTest::newRow("fraction rounds") << 12002 << 2400;
        QTest::newRow("wide window") << 28800 << 5760;
    }
    void listGoesBackToAFifth()
    {
        QFETCH(int, innerWidth);
        QFETCH(int, listWidth);
        QCOMPARE(listWidthAfterResize(innerWidth), listWidth);
    }

    void dividerDragStaysWithinLimits_data()
    {
        QTest::addColumn<int>("innerWidth");
        QTest::addColumn<int>("columnsWidth");
        QTest::addColumn<int>("draggedLeft");
        QTest::addColumn<int>("expectedLeft");
        // Inner width 10800 with 1500 twips of shown columns: the divider may span 343
        // to 1844, so that its right edge (left + 30) stops at 1500 + 374.
        QTest::newRow("free in between") << 10800 << 1500 << 1200 << 1200;
        QTest::newRow("held at 343 on the left") << 10800 << 1500 << -5000 << 343;
        // This row and the next make the left limit inclusive: 342 is lifted to 343 while 343
        // stays as it is.
        QTest::newRow("one twip left of 343") << 10800 << 1500 << 342 << 343;
        QTest::newRow("343 itself allowed") << 10800 << 1500 << 343 << 343;
        // The same holds on the right: 1843 and 1844 both pass unchanged, so 1844 itself is
        // allowed.
        QTest::newRow("one twip short of the right limit") << 10800 << 1500 << 1843 << 1843;
        QTest::newRow("right edge at column + 374") << 10800 << 1500 << 1844 << 1844;
        QTest::newRow("held at the right limit") << 10800 << 1500 << 4985 << 1844;
        // With 3000 twips of columns the limit moves to 3000 + 374 - 30 = 3344.
        QTest::newRow("limit follows the columns' width") << 10800 << 3000 << 4985 << 3344;
        // A 20000-twip window still gives 1844, so the right limit depends on the columns' width
        // alone.
        QTest::newRow("limit does not follow the window") << 20000 << 1500 << 4985 << 1844;
    }
    void dividerDragStaysWithinLimits()
    {
        QFETCH(int, innerWidth);
        QFETCH(int, columnsWidth);
        QFETCH(int, draggedLeft);
        QFETCH(int, expectedLeft);
        // dividerLimits is worked out first and then handed to clampDividerLeft, together with the
        // inner width and the dragged position.
        QCOMPARE(clampDividerLeft(draggedLeft, innerWidth, dividerLimits(innerWidth, columnsWidth)), expectedLeft);
    }

    void bannerFramePlacement_data()
    {
        QTest::addColumn<int>("searchButtonRight");
        QTest::addColumn<int>("innerWidth");
        QTest::addColumn<int>("frameWidth");
        QTest::addColumn<int>("expectedLeft");
        // Centre line C = inner / 2 - frame / 2; centred right of the button while the
        // button ends before C + 1000, otherwise 45 twips right of the button.
        QTest::newRow("centred right of the button") << 3000 << 10800 << 2000 << 5900;
        // C is 4000 here, so 4999 is one twip short of 5000 and the frame stays centred: (4999 +
        // 10000) / 2 - 1000 is 6499.5, expected as 6500.
        QTest::newRow("button just before C + 1000") << 4999 << 10000 << 2000 << 6500;
        // At exactly C + 1000 the rule switches, so the left is 5000 + 45.
        QTest::newRow("button at C + 1000") << 5000 << 10000 << 2000 << 5045;
        // A 7048-twip frame puts C at 5400 - 3524 = 1876, far left of the button at 4000, so the
        // frame sits at 4000 + 45.
        QTest::newRow("wide banner, narrow window") << 4000 << 10800 << 7048 << 4045;
    }
    void bannerFramePlacement()
    {
        QFETCH(int, searchButtonRight);
        QFETCH(int, innerWidth);
        QFETCH(int, frameWidth);
        QFETCH(int, expectedLeft);
        QCOMPARE(bannerFrameLeft(searchButtonRight, innerWidth, frameWidth), expectedLeft);
    }

    void smallScreensForceMaximised_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("640 x 480") << QSize(640, 480) << true;
        QTest::newRow("799 x 599") << QSize(799, 599) << true;
        // Only screens below both 800 wide and 600 high force maximising; one side at its limit is
        // enough to leave the window free.
        QTest::newRow("800 x 600") << QSize(800, 600) << false;
        QTest::newRow("799 wide but 600 high") << QSize(799, 600) << false;
        QTest::newRow("wide but low") << QSize(1024, 480) << false;
    }
    void smallScreensForceMaximised()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, maximised);
        QCOMPARE(forcesMaximised(screen), maximised);
    }

    void minimumSizeInPixels_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<QSize>("minimum");
        // At 96 dpi, 10800 / 15 = 720 and 8000 / 15 = 533.33, expected as 533.
        QTest::newRow("96 dpi") << 96.0 << QSize(720, 533);
        // 8000 twips at 120 dpi is 666.67 pixels, and the expected 666 shows the fraction is
        // dropped, not rounded.
        QTest::newRow("120 dpi") << 120.0 << QSize(900, 666);
        QTest::newRow("144 dpi") << 144.0 << QSize(1080, 800);
    }
    void minimumSizeInPixels()
    {
        QFETCH(double, dpi);
        QFETCH(QSize, minimum);
        // The same dpi is passed for both axes, so these rows cannot tell the horizontal and
        // vertical dpi apart.
        QCOMPARE(minimumWindowPixels(dpi, dpi), minimum);
    }

    void restoredWindowIsCentred_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("1024 x 768") << QSize(1024, 768) << 96.0 << QRect(152, 117, 720, 533);
        // 1025 leaves 152.5 pixels on either side of the 720-pixel window and 1027 leaves 153.5;
        // the expected 152 and 154 are the even neighbours.
        QTest::newRow("half pixel rounds to even, down") << QSize(1025, 768) << 96.0 << QRect(152, 117, 720, 533);
        QTest::newRow("half pixel rounds to even, up") << QSize(1027, 768) << 96.0 << QRect(154, 117, 720, 533);
        QTest::newRow("1920 x 1080 at 120 dpi") << QSize(1920, 1080) << 120.0 << QRect(510, 207, 900, 667);
    }
    void restoredWindowIsCentred()
    {
        QFETCH(QSize, screen);
        QFETCH(double, dpi);
        QFETCH(QRect, geometry);
        // normalWidthTwips and normalHeightTwips come from LayoutRules.h, and the expected
        // rectangles hold only while they give 720 by 533 pixels at 96 dpi.
        QCOMPARE(centredNormalGeometry(screen, dpi, dpi, normalWidthTwips, normalHeightTwips), geometry);
    }
};

QTEST_APPLESS_MAIN(TestLayoutRules)
#include "tst_layoutrules.moc"
