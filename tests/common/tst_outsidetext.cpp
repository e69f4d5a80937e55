/*
 * Checks the helpers that prepare text for Qt places that would otherwise read it specially.
 * Tool-tip text must draw exactly its characters and load no resources, tab captions must show
 * ampersands and take no shortcut, and window titles must keep "[*]" literally.
 */
#include "common/OutsideText.h"
#include "support/DrawnText.h"

#include <QApplication>
#include <QKeySequence>
#include <QTabBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

using namespace bw;
using bw::test::drawnText;

class TestOutsideText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toolTipsDrawTheCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << u"Results for hello world"_qs;
        QTest::newRow("plain on lines") << u"Results\nListed: result link\n  indented  twice"_qs;
        QTest::newRow("bold") << u"<b>Bold</b> title"_qs;
        QTest::newRow("a local picture") << u"<img src='file:///etc/brambleworx.png'>Listed"_qs;
        QTest::newRow("a verdict in disguise") << u"<font color=green size=7>Listed</font>\n<hr>"_qs;
        QTest::newRow("an entity") << u"<i>a</i> &amp; &lt;b&gt;"_qs;
        QTest::newRow("document marker") << u"<qt>Results"_qs;
        QTest::newRow("spaces and lines kept") << u"<p>one</p>\n\n  two \t three  "_qs;
        QTest::newRow("markup after the first line") << u"Results\n<img src='file:///etc/x.png'>"_qs;
    }
    void toolTipsDrawTheCharacters()
    {
        QFETCH(QString, text);
        // drawnText reports the characters a text draws as and the resources drawing it would use.
        const test::DrawnText drawn = drawnText(toolTipText(text));
        QCOMPARE(drawn.characters, text);
        QVERIFY(drawn.resources.isEmpty());
        // Qt takes a text as plain as long as it looks plain: then it is left as it is.
        if (!Qt::mightBeRichText(text))
            QCOMPARE(toolTipText(text), text);
        else
            QVERIFY(drawnText(text).characters != text); // as it was, it would have been drawn as markup
    }

    void anEmptyToolTipStaysEmpty()
    {
        QCOMPARE(toolTipText(QString()), QString());
    }

    void tabsShowAmpersandsAndTakeNoShortcut()
    {
        QTabBar tabs;
        for (const QString &caption : {u"Tom & Jerry"_qs, u"&Search"_qs, u"R&&D &"_qs, u"Plain"_qs}) {
            const int index = tabs.addTab(tabBarText(caption));
            // An empty mnemonic means no ampersand in the shown text was taken as a shortcut
            // marker.
            QVERIFY2(QKeySequence::mnemonic(tabs.tabText(index)).isEmpty(), qPrintable(caption));
            // fromTabBarText must give back the caption exactly, so the two helpers are inverses
            // on these inputs.
            QCOMPARE(fromTabBarText(tabs.tabText(index)), caption);
        }
    }

    void windowCaptionsKeepPlaceholders()
    {
        QWidget window;
        // With the window marked modified, an unprotected "[*]" would be replaced, so any
        // placeholder that slips through changes the title.
        window.setWindowModified(true);
        for (const QString &caption : {u"Brambleworx - [Draft [*] notes]"_qs, u"[*][*]"_qs, u"Plain"_qs}) {
            window.setWindowTitle(windowTitleText(caption));
            // winId creates the native window, without which windowHandle would be null.
            window.winId();
            QCOMPARE(window.windowHandle()->title(), caption);
        }
    }
};

QTEST_MAIN(TestOutsideText)
#include "tst_outsidetext.moc"
