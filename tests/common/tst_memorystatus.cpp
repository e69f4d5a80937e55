/*
 * Checks memoryStatusFrom, which reads a /proc/meminfo-style text and gives a byte count as a
 * decimal string. Kind 1 reads the MemAvailable line and any other kind reads MemTotal.
 * GetMemoryStatus is then run against this machine.
 */
#include "common/MemoryStatus.h"

#include <QRegularExpression>
#include <QTest>

using namespace bw;

class TestMemoryStatus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheRightLine_data()
    {
        const QByteArray meminfo = "MemTotal:       16314208 kB\n"
                                   "MemFree:         1204400 kB\n"
                                   "MemAvailable:    9876543 kB\n"
                                   "Buffers:          512000 kB\n";
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("bytes");
        QTest::newRow("available") << meminfo << 1 << "10113580032";
        QTest::newRow("total") << meminfo << 2 << "16705748992";
        QTest::newRow("any other kind is total") << meminfo << 0 << "16705748992";
        // When the requested line is absent the answer is "0", not an empty string.
        QTest::newRow("no available line") << QByteArray("MemTotal: 1 kB\n") << 1 << "0";
    }

    void readsTheRightLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, kind);
        QFETCH(QString, bytes);
        QCOMPARE(memoryStatusFrom(text, kind), bytes);
    }

    void thisMachineGivesPlainDigits()
    {
        // Requiring a leading digit from 1 to 9 rejects "0", empty text and padded numbers.
        const QRegularExpression digits(QStringLiteral("^[1-9][0-9]*$"));
        const QString available = GetMemoryStatus(1);
        const QString total = GetMemoryStatus(2);
        QVERIFY2(digits.match(available).hasMatch(), qPrintable(available));
        QVERIFY2(digits.match(total).hasMatch(), qPrintable(total));
        // Compared as numbers, because string order would misplace values of different lengths.
        QVERIFY(available.toULongLong() <= total.toULongLong());
    }
};

QTEST_MAIN(TestMemoryStatus)
#include "tst_memorystatus.moc"
