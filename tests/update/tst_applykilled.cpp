/*
 * Checks that applying a large update set survives a hard kill with all of it or none of it. A
 * child process applies 200000 site records while the test waits for the catalogue's rollback
 * journal to appear, then kills it. The test then checks the catalogue's integrity and that
 * tblSearch holds either the three fixture sites or all of them. Last, the same set is applied in
 * process to show that the catalogue still accepts it.
 */
#include "catalogue/Connection.h"
#include "update/ApplyUpdates.h"
#include "update/UpdateFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace bw;

class TestApplyKilled : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A process killed while it writes a set leaves a sound catalogue that holds
    // all of the set or none of it.
    void killedWhileApplyingLeavesAllOrNone()
    {
        test::TestEnvironment env;
        test::createFilledCatalogue(env, {}, {}, {});
        // This many records keep the write going long enough for the kill to land during it.
        constexpr int records = 200000;
        QStringList set;
        set.reserve(records);
        for (int i = 0; i < records; ++i) {
            // Fields are separated by !##! and records by !$$!; the ids start at 1000, so none
            // clashes with the fixture's 5, 9 and 12.
            set.append(QStringLiteral("%1!##!site%1.example!##!Site %1!##!1!##!!##!https://site%1.example/?q=NAKITA"
                                      "!##!3/14/2024 1:05:00 PM")
                           .arg(1000 + i));
        }
        const QString setFile = env.path(QStringLiteral("set.txt"));
        {
            QFile file(setFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(set.join(QStringLiteral("!$$!")).toUtf8());
        }

        QProcess child;
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/update_apply_child"), {setFile});
        QVERIFY(child.waitForStarted());
        // The rollback journal exists from the set's first write until its commit.
        const QString journal = env.path(QStringLiteral("cSearch.vqd-journal"));
        // The journal marks a write under way; if the child ends first, the kill comes too late
        // and the exit check below fails.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(journal) || child.state() == QProcess::NotRunning, 60000);
        child.kill();
        QVERIFY(child.waitForFinished());
        // CrashExit shows that the kill reached the child while it was still running.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QList<QStringList> check = test::rows(QStringLiteral("PRAGMA integrity_check"), 1);
        QCOMPARE(check, (QList<QStringList> {{QStringLiteral("ok")}}));
        const int count = test::rows(QStringLiteral("SELECT COUNT(*) FROM tblSearch"), 1)[0][0].toInt();
        // A count of 3 means nothing of the set stayed and 3 + 200000 means all of it did; any
        // count in between fails and is printed.
        QVERIFY2(count == 3 || count == 3 + records, qPrintable(QString::number(count)));

        // The catalogue takes the set afterwards.
        QCOMPARE(update::ProcessUpdateData(set.join(QStringLiteral("!$$!"))), records);
        QCOMPARE(test::rows(QStringLiteral("SELECT COUNT(*) FROM tblSearch"), 1)[0][0], QString::number(3 + records));
    }
};

QTEST_GUILESS_MAIN(TestApplyKilled)
#include "tst_applykilled.moc"
