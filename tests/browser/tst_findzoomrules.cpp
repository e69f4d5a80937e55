#include "browser/FindResult.h"
#include "browser/PageZoomRules.h"

#include <QTest>

using namespace bw::browser;

class tst_FindZoomRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zoomStepsFollowChromium_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("next");
        QTest::addColumn<double>("previous");
        QTest::newRow("100 %") << 1.0 << 1.1 << 0.9;
        QTest::newRow("110 %") << 1.1 << 1.25 << 1.0;
        QTest::newRow("67 %") << 0.67 << 0.75 << 0.5;
        // The engine reads back factors a little off the step.
        QTest::newRow("read back 1.2499") << 1.2499 << 1.5 << 1.1;
        QTest::newRow("between steps") << 1.3 << 1.5 << 1.25;
        QTest::newRow("largest") << 5.0 << 5.0 << 4.0;
        QTest::newRow("smallest") << 0.25 << 0.33 << 0.25;
        QTest::newRow("beyond the largest") << 7.0 << 5.0 << 5.0;
    }
    void zoomStepsFollowChromium()
    {
        QFETCH(double, factor);
        QFETCH(double, next);
        QFETCH(double, previous);
        QCOMPARE(nextZoomStep(factor), next);
        QCOMPARE(previousZoomStep(factor), previous);
    }

    void zoomIsKeptPerHost()
    {
        ZoomMemory memory;
        QCOMPARE(memory.factorFor(QUrl(QStringLiteral("http://a.example/page"))), 1.0);
        memory.remember(QUrl(QStringLiteral("http://a.example/one")), 1.5);
        memory.remember(QUrl(QStringLiteral("http://b.example/")), 0.8);
        QCOMPARE(memory.factorFor(QUrl(QStringLiteral("https://A.Example:8443/other?q=1"))), 1.5);
        QCOMPARE(memory.factorFor(QUrl(QStringLiteral("http://b.example/x"))), 0.8);
        QCOMPARE(memory.factorFor(QUrl(QStringLiteral("http://sub.a.example/"))), 1.0);
        memory.remember(QUrl(QStringLiteral("http://a.example/")), 1.0);
        QCOMPARE(memory.factorFor(QUrl(QStringLiteral("http://a.example/one"))), 1.0);
    }

    void findResultSaysWhichMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown");
        QTest::newRow("third of twelve") << u"apple"_qs << 3 << 12 << u"3 of 12"_qs;
        QTest::newRow("only one") << u"apple"_qs << 1 << 1 << u"1 of 1"_qs;
        QTest::newRow("none") << u"pear"_qs << 0 << 0 << u"Not found"_qs;
        QTest::newRow("nothing to find") << QString() << 0 << 0 << QString();
    }
    void findResultSaysWhichMatch()
    {
        QFETCH(QString, text);
        QFETCH(int, active);
        QFETCH(int, count);
        QFETCH(QString, shown);
        QCOMPARE(findResultText(text, active, count), shown);
    }
};

QTEST_GUILESS_MAIN(tst_FindZoomRules)
#include "tst_findzoomrules.moc"
