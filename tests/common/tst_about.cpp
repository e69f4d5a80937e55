/*
 * Tests the About dialog. The first test checks the pure rule that centres the product title and
 * version as one pair. The others open a real `frmAbout` and check its texts, how the pair sits,
 * how the OK button closes it, and what the link labels do. Link tests route each click through a
 * fresh `test::DesktopOpener`, which records the addresses it is given. A `test::ScriptedPrompt`
 * captures any message box so none appears on screen.
 */
#include "common/Hyperlink.h"
#include "common/LinkLabel.h"
#include "common/MakerAddresses.h"
#include "common/ProgramInfo.h"
#include "common/frmAbout.h"
#include "support/DesktopOpener.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace bw;

class TestAbout : public QObject
{
    Q_OBJECT

private:
    test::TestEnvironment m_env;
    // Replaced before each test function and each data row, and dropped after it, so that `opened`
    // and `opens` never carry over from an earlier case.
    std::unique_ptr<test::DesktopOpener> m_desktop;

    static int gapPixels(const QWidget &dialog)
    {
        // The gap constant is in twips, 1440 to the inch, and this turns it into pixels at the
        // dialog's screen density. For example, 720 twips at 96 dots per inch gives 48 pixels.
        return qRound(titleVersionGapTwips * dialog.screen()->logicalDotsPerInchX() / 1440.0);
    }

private Q_SLOTS:
    void init()
    {
        m_desktop = std::make_unique<test::DesktopOpener>();
    }

    void cleanup() { m_desktop.reset(); }

    void titleAndVersionRule_data()
    {
        QTest::addColumn<double>("inner");
        QTest::addColumn<double>("title");
        QTest::addColumn<double>("version");
        QTest::addColumn<double>("titleLeft");
        QTest::addColumn<double>("versionLeft");
        // The rows imply a gap of 40 between the two texts. Here 1500 + 40 + 1000 = 2540, so (6000
        // − 2540) / 2 = 1730, and the version starts at 1730 + 1500 + 40 = 3270.
        QTest::newRow("short pair") << 6000.0 << 1500.0 << 1000.0 << 1730.0 << 3270.0;
        // An odd total (2041) leaves a half unit that is kept, not rounded: (5000 − 2041) / 2 =
        // 1479.5.
        QTest::newRow("odd total") << 5000.0 << 1001.0 << 1000.0 << 1479.5 << 2520.5;
        // Wider than the window: still centred, the title starts left of the edge.
        QTest::newRow("long title") << 3000.0 << 4000.0 << 1000.0 << -1020.0 << 3020.0;
    }

    void titleAndVersionRule()
    {
        QFETCH(double, inner);
        QFETCH(double, title);
        QFETCH(double, version);
        QFETCH(double, titleLeft);
        QFETCH(double, versionLeft);
        // Only the two left edges are returned. Widths come from the caller, so the rule can be
        // checked without any widget.
        const TitleVersionLefts lefts = centredTitleAndVersion(inner, title, version);
        QCOMPARE(lefts.title, titleLeft);
        QCOMPARE(lefts.version, versionLeft);
    }

    void windowShowsProductAndCentredPair()
    {
        frmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));

        QCOMPARE(about.windowTitle(), QStringLiteral("About Brambleworx"));
        auto *title = about.findChild<QLabel *>(QStringLiteral("lblTitle"));
        auto *version = about.findChild<QLabel *>(QStringLiteral("lblVersion"));
        QVERIFY(title && version);
        QCOMPARE(title->text(), program::productName);
        QCOMPARE(version->text(), QStringLiteral("Version %1.%2.%3")
                                      .arg(program::versionMajor)
                                      .arg(program::versionMinor)
                                      .arg(program::versionRevision));
        const QString statement = about.findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->toPlainText();
        QVERIFY(statement.contains(program::makerName));
        QVERIFY(statement.endsWith(QStringLiteral("please use the following link.\n")));

        const auto checkPair = [&] {
            const QRect t(title->mapTo(&about, QPoint(0, 0)), title->size());
            const QRect v(version->mapTo(&about, QPoint(0, 0)), version->size());
            // The version must start one gap, in pixels, after the title's last pixel, with one
            // pixel of rounding slack.
            QVERIFY(qAbs(v.left() - (t.right() + 1) - gapPixels(about)) <= 1);
            // The title's left margin must equal the space right of the version, so the pair is
            // centred. Slack of 2 pixels allows for rounding on both sides.
            QVERIFY(qAbs((t.left() + v.right() + 1) - about.width()) <= 2);
        };
        checkPair();
        // A wider window keeps the pair in its middle.
        const int wider = about.width() + 200;
        about.resize(wider, about.height());
        // The resize may reach the window asynchronously, so the check waits until the width has
        // actually changed.
        QTRY_COMPARE(about.width(), wider);
        checkPair();

        QTest::mouseClick(about.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QVERIFY(!about.isVisible());
        // Pressing OK must both hide the dialog and end it as accepted.
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void everyLinkShowsAndOpensOutside_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("address");
        QTest::newRow("comments") << QStringLiteral("lblComments_Suggestions") << maker::commentsPage;
        QTest::newRow("maker's site") << QStringLiteral("lblURL2") << maker::homePage;
        // The mail link carries a fixed subject line, so the expected address joins the support
        // address with that query.
        QTest::newRow("mail") << QStringLiteral("lblEmail2")
                              << QStringLiteral("mailto:") + maker::supportMail
                                     + QStringLiteral("?subject=From Brambleworx");
    }
    void everyLinkShowsAndOpensOutside()
    {
        QFETCH(QString, label);
        QFETCH(QString, address);
        test::ScriptedPrompt prompt;
        // A web address let into the program would open here instead of the desktop.
        QStringList inTabs;
        // The handler captures the local list by reference, so it is cleared right after the
        // click. Otherwise a later tab would write into a list that no longer exists.
        setNewTabHandler([&inTabs](const QString &opened) { inTabs.append(opened); });
        frmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto *link = about.findChild<LinkLabel *>(label);
        QVERIFY(link->isVisible());
        QTest::mouseClick(link, Qt::LeftButton);
        setNewTabHandler({});

        // The address must reach the desktop exactly once and unchanged, with no in-program tab
        // opened and no message shown.
        QCOMPARE(m_desktop->opened, QList<QUrl> {QUrl(address)});
        QCOMPARE(inTabs, QStringList());
        QVERIFY(prompt.shown().isEmpty());
    }

    void failedLaunchIsReported()
    {
        // No mail program: the desktop takes nothing.
        m_desktop->opens = false;
        // Answers the failure message without a window, and records it so its text, caption and
        // buttons can be checked.
        test::ScriptedPrompt prompt;
        frmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::mouseClick(about.findChild<LinkLabel *>(QStringLiteral("lblEmail2")), Qt::LeftButton);

        QCOMPARE(prompt.shown().size(), 1);
        QCOMPARE(prompt.shown().first().text, QStringLiteral("Unable to launch hyperlink."));
        QCOMPARE(prompt.shown().first().caption, QStringLiteral("Brambleworx - About..."));
        QCOMPARE(prompt.shown().first().buttons, Prompt::Buttons::Ok);
        // The busy cursor set while the launch is tried must be removed even when the launch
        // fails.
        QVERIFY(!QApplication::overrideCursor());
    }

    void hoverUnderlinesUntilThePointerLeaves()
    {
        frmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto *link = about.findChild<LinkLabel *>(QStringLiteral("lblEmail2"));
        // The enter event is sent straight to the label, so the test does not depend on the real
        // pointer position.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), link->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(link, &enter);
        QVERIFY(link->font().underline());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        QVERIFY(!link->font().underline());
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
