/*
 * Checks the wait helpers. oneSecondWaitsFor counts the one-second waits needed to cover a span of
 * milliseconds. WaitableTimerWait(1) and WaitWithEvents(100) must each block for about a second
 * while a timer keeps firing. With a zero or negative amount, both must return at once without
 * running pending events.
 */
#include "common/Waits.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace bw;

class TestWaits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholeSeconds_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<int>("waits");
        // Non-positive spans need no wait, and any part of a second counts as a whole one, so 1001
        // ms takes 2 waits and 2500 ms takes 3.
        QTest::newRow("negative") << qint64(-5) << 0;
        QTest::newRow("zero") << qint64(0) << 0;
        QTest::newRow("1 ms") << qint64(1) << 1;
        QTest::newRow("100 ms") << qint64(100) << 1;
        QTest::newRow("1000 ms") << qint64(1000) << 1;
        QTest::newRow("1001 ms") << qint64(1001) << 2;
        QTest::newRow("2500 ms") << qint64(2500) << 3;
    }

    void wholeSeconds()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(int, waits);
        QCOMPARE(oneSecondWaitsFor(milliseconds), waits);
    }

    void eventsKeepRunningDuringTheWait_data()
    {
        QTest::addColumn<bool>("timerWait");
        QTest::newRow("WaitableTimerWait(1)") << true;
        QTest::newRow("WaitWithEvents(100)") << false;
    }

    void eventsKeepRunningDuringTheWait()
    {
        QFETCH(bool, timerWait);
        test::TestEnvironment env;
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(50);
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start();

        QElapsedTimer elapsed;
        elapsed.start();
        if (timerWait)
            WaitableTimerWait(1);
        else
            WaitWithEvents(100);

        // Both calls are held to the same one-second span, less 10 ms of slack.
        QVERIFY2(elapsed.elapsed() >= 990, qPrintable(QString::number(elapsed.elapsed())));
        // A 50 ms ticker could fire about twenty times in a second; five ticks are enough to show
        // the event loop kept running during the wait.
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    }

    void nothingToWaitForReturnsAtOnce_data()
    {
        QTest::addColumn<int>("amount");
        QTest::addColumn<bool>("timerWait");
        QTest::newRow("WaitableTimerWait(0)") << 0 << true;
        QTest::newRow("WaitableTimerWait(-1)") << -1 << true;
        QTest::newRow("WaitWithEvents(0)") << 0 << false;
        QTest::newRow("WaitWithEvents(-100)") << -100 << false;
    }

    void nothingToWaitForReturnsAtOnce()
    {
        QFETCH(int, amount);
        QFETCH(bool, timerWait);
        test::TestEnvironment env;
        bool ran = false;
        QTimer::singleShot(0, this, [&] { ran = true; });

        if (timerWait)
            WaitableTimerWait(amount);
        else
            WaitWithEvents(amount);

        // The zero-delay timer has not fired yet, so the call returned without processing events;
        // QTRY_VERIFY then shows it fires once the loop turns again.
        QVERIFY(!ran);
        QTRY_VERIFY(ran);
    }
};

QTEST_MAIN(TestWaits)
#include "tst_waits.moc"
