/*
 * Tests the decision whether the engine refuses to start as root, and whether a display is
 * available, with table-driven data fed through made-up environments from
 * TestEnvironment::environmentOf. When the test itself runs as root, it also starts the built
 * program and checks that it ends with a nonzero code and only the refusal text on standard error.
 * The rows pin exact matching: the sandbox variable counts even when empty, but a longer variable
 * name or a flag that merely begins with --no-sandbox does not.
 */
#include "browser/EngineSandbox.h"
#include "shell/DisplayEnvironment.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace bw::browser;
using namespace bw::shell;
using bw::test::TestEnvironment;

class TestRootSandbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void engineRefusesRoot_data()
    {
        QTest::addColumn<uint>("userId");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("refused");
        // Argument lists start with the program name, as argv does, and the argument row appends
        // --no-sandbox after it.
        const QStringList program {QStringLiteral("brambleworx")};
        QTest::newRow("ordinary user") << 1000u << QStringList {} << program << false;
        QTest::newRow("root") << 0u << QStringList {} << program << true;
        QTest::newRow("root, sandbox off") << 0u << QStringList {"QTWEBENGINE_DISABLE_SANDBOX=1"} << program << false;
        // Set but empty still counts as turning the sandbox off.
        QTest::newRow("root, variable set empty") << 0u << QStringList {"QTWEBENGINE_DISABLE_SANDBOX="} << program
                                                  << false;
        // --no-sandbox is found as one of several space-separated flags.
        QTest::newRow("root, engine flag")
            << 0u << QStringList {"QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-sandbox"} << program << false;
        // --no-sandboxes does not count, because flags must match whole.
        QTest::newRow("root, other engine flags") << 0u << QStringList {"QTWEBENGINE_CHROMIUM_FLAGS=--no-sandboxes"}
                                                  << program << true;
        QTest::newRow("root, argument") << 0u << QStringList {} << program + QStringList {"--no-sandbox"} << false;
        // Only the exact variable name counts.
        QTest::newRow("root, similar variable") << 0u << QStringList {"QTWEBENGINE_DISABLE_SANDBOXES=1"} << program
                                                << true;
    }

    void engineRefusesRoot()
    {
        QFETCH(uint, userId);
        QFETCH(QStringList, environment);
        QFETCH(QStringList, arguments);
        QFETCH(bool, refused);
        QCOMPARE(bw::browser::engineRefusesRoot(userId, TestEnvironment::environmentOf(environment), arguments), refused);
    }

    void displayAvailable_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("available");
        QTest::newRow("X display") << QStringList {"DISPLAY=:0"} << true;
        QTest::newRow("Wayland") << QStringList {"WAYLAND_DISPLAY=wayland-0"} << true;
        QTest::newRow("none named") << QStringList {} << false;
        // A named display is not enough when QT_QPA_PLATFORM asks for offscreen or minimal. Asking
        // for xcb keeps the display available.
        QTest::newRow("offscreen") << QStringList {"DISPLAY=:0", "QT_QPA_PLATFORM=offscreen"} << false;
        QTest::newRow("minimal") << QStringList {"DISPLAY=:0", "QT_QPA_PLATFORM=minimal"} << false;
        QTest::newRow("xcb asked for") << QStringList {"DISPLAY=:0", "QT_QPA_PLATFORM=xcb"} << true;
    }

    void displayAvailable()
    {
        QFETCH(QStringList, environment);
        QFETCH(bool, available);
        QCOMPARE(bw::shell::displayAvailable(TestEnvironment::environmentOf(environment)), available);
    }

    // The window, and a command without one, which says so on standard error alone.
    void programStartedAsRootSaysWhyItEnds_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        // The window prints the refusal text alone. The --check command puts its name and option
        // in front of it.
        QTest::newRow("the window") << QStringList {QStringLiteral("true")} << rootRefusalText() + QLatin1Char('\n');
        QTest::newRow("a check") << QStringList {QStringLiteral("--check"), QStringLiteral("x"), QStringLiteral("--sites"),
                                                 QStringLiteral("all")}
                                 << QStringLiteral("brambleworx --check: ") + rootRefusalText() + QLatin1Char('\n');
    }
    void programStartedAsRootSaysWhyItEnds()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        // Only a process whose effective user is 0 can see the refusal.
        if (geteuid() != 0)
            QSKIP("needs to run as root");
        TestEnvironment env;
        env.installDefaultCatalogue();
        QTemporaryDir runtime;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both ways of turning the sandbox off are removed, so the child inherits neither from the
        // test's own environment.
        environment.remove(disableSandboxVariable);
        environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        // The runtime folder is a fresh temporary one, removed when the test ends.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("BRAMBLEWORX_PROMPTS"), QStringLiteral("stderr"));
        environment.insert(QStringLiteral("BRAMBLEWORX_START_PAGE"), QStringLiteral("http://127.0.0.1:1/?GID="));

        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(TestEnvironment::buildPath(QStringLiteral("brambleworx")), arguments);
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // The program must exit normally but with a nonzero code, not crash.
        QVERIFY(program.exitCode() != 0);
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(err, said);
        // The refusal must name the variable setting that lets the program run.
        QVERIFY(err.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1")));
    }
};

QTEST_GUILESS_MAIN(TestRootSandbox)
#include "tst_rootsandbox.moc"
