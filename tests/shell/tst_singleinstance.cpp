/*
 * Starts the built program as real processes that share one private runtime folder, and checks the
 * brambleworx.lock file there. A second start has to find the lock held, print the refusal on
 * standard error and end normally with code 0, with the first instance still running and still
 * holding the lock. A lock left by a killed process has to be taken over by the next start.
 * Program wraps a QProcess whose XDG_RUNTIME_DIR points at the folder, lockOwner reads the pid
 * stored in the lock, and init gives each test a new folder.
 */
#include "support/TestEnvironment.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using bw::test::TestEnvironment;

namespace {

// The exact bytes looked for in the second process's standard error.
const QByteArray refusal = "Brambleworx: Brambleworx is already running, check your task bar.";

// The program itself, started on the test's catalogue and runtime folder. Messages
// go to standard error and are answered at once; the start page is the one shipped
// with the program, so nothing leaves the machine.
class Program
{
public:
    explicit Program(const QString &runtimeFolder)
    {
        // Starts from this process's own environment, so variables set in the test process also
        // reach the program.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        // Prompts go to standard error instead of a dialog, so the refusal can be read and nothing
        // waits for a click.
        environment.insert(QStringLiteral("BRAMBLEWORX_PROMPTS"), QStringLiteral("stderr"));
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(TestEnvironment::buildPath(QStringLiteral("brambleworx")));
    }
    // A program still running when the object goes away is killed and waited for, so it cannot
    // hold the lock in a later test.
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    void start()
    {
        m_process.start();
        QVERIFY(m_process.waitForStarted());
    }
    // kill gives the program no chance to remove its lock file, which leaves a stale lock behind.
    void crash()
    {
        m_process.kill();
        QVERIFY(m_process.waitForFinished());
    }
    QProcess &process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

public:
    // Reads the pid from the lock file without taking the lock; it returns 0 while the file is
    // missing or unreadable, so QTRY can poll until the program has written it.
    qint64 lockOwner() const
    {
        qint64 pid = 0;
        QString host;
        QString application;
        QLockFile lock(m_runtime->filePath(QStringLiteral("brambleworx.lock")));
        return lock.getLockInfo(&pid, &host, &application) ? pid : 0;
    }

private Q_SLOTS:
    void init()
    {
        // A new folder per test keeps a lock from an earlier test out of sight; the old folder is
        // deleted when the pointer is replaced.
        m_runtime = std::make_unique<QTemporaryDir>();
        // The runtime folder is the user's own, closed to others.
        QFile::setPermissions(m_runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void secondStartIsRefused()
    {
        TestEnvironment env;
        env.installDefaultCatalogue();
        Program first(m_runtime->path());
        first.start();
        // Waits up to 15 s for the lock to name this process, so the second start is sure to find
        // it held.
        QTRY_COMPARE_WITH_TIMEOUT(lockOwner(), first.pid(), 15000);

        Program second(m_runtime->path());
        second.start();
        // The refusal has to end the program on its own, within 60 s.
        QVERIFY(second.process().waitForFinished(60000));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        // The refusal is not treated as a failure: the exit code is 0.
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY2(second.process().readAllStandardError().contains(refusal), "the refusal was not shown");

        // The running instance is left as it was.
        QCOMPARE(first.process().state(), QProcess::Running);
        QCOMPARE(lockOwner(), first.pid());
    }

    void lockOfACrashedRunIsTakenOver()
    {
        TestEnvironment env;
        env.installDefaultCatalogue();
        Program crashed(m_runtime->path());
        crashed.start();
        QTRY_COMPARE_WITH_TIMEOUT(lockOwner(), crashed.pid(), 15000);
        const qint64 crashedPid = crashed.pid();
        crashed.crash();
        // After the kill the file still names the dead pid.
        QCOMPARE(lockOwner(), crashedPid);

        Program next(m_runtime->path());
        next.start();
        // The next start replaces the stale lock with its own pid instead of refusing to run.
        QTRY_COMPARE_WITH_TIMEOUT(lockOwner(), next.pid(), 15000);
        QCOMPARE(next.process().state(), QProcess::Running);
        QVERIFY(!next.process().readAllStandardError().contains(refusal));
    }

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
