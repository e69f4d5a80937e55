#include "common/ProgramInfo.h"
#include "shell/ApplicationName.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using namespace bw;

namespace {

// A property of the window as the X server holds it, after its name, or a null
// text when it cannot be read.
QString propertyOnTheXServer(const QWidget &window, const QString &property)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("-notype"), property});
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0)
        return {};
    const QString answer = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    return answer.startsWith(property + QStringLiteral(" = ")) ? answer.mid(property.size() + 3) : QString();
}

// The main window's caption as the X server holds it.
QString captionOnTheXServer(const QWidget &window)
{
    // _NET_WM_NAME = "caption"
    const QString answer = propertyOnTheXServer(window, QStringLiteral("_NET_WM_NAME"));
    const qsizetype first = answer.indexOf(QLatin1Char('"'));
    return first < 0 ? QString() : answer.mid(first + 1, answer.lastIndexOf(QLatin1Char('"')) - first - 1);
}

} // namespace

class TestWindowCaption : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (xvfb-run) to ask");
        if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
            QSKIP("needs xprop to ask the X server");
        shell::nameApplication();
    }

    // The captions the window system shows are the window's own, with nothing added.
    void captionsReachTheWindowSystemUnchanged()
    {
        test::MainWindowFixture f;
        f.env.installDefaultCatalogue();
        f.open();
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTRY_COMPARE_WITH_TIMEOUT(f.window->windowTitle(), QStringLiteral("Brambleworx - [Start page]"), 30000);
        QTRY_COMPARE(captionOnTheXServer(*f.window), QStringLiteral("Brambleworx - [Start page]"));
    }

    // A dock matches the window to the desktop entry by the window's class.
    void windowClassIsTheDesktopEntrys()
    {
        test::MainWindowFixture f;
        f.env.installDefaultCatalogue();
        f.open();
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        const QString entryPath =
            test::TestEnvironment::sourcePath(QStringLiteral("packaging/%1.desktop").arg(program::applicationId));
        QSettings entry(entryPath, QSettings::IniFormat);
        const QString windowClass = entry.value(QStringLiteral("Desktop Entry/StartupWMClass")).toString();
        QVERIFY(!windowClass.isEmpty());
        // WM_CLASS = "instance", "class"
        QCOMPARE(propertyOnTheXServer(*f.window, QStringLiteral("WM_CLASS")).section(QStringLiteral(", "), 1),
                 QLatin1Char('"') + windowClass + QLatin1Char('"'));
    }
};

QTEST_MAIN(TestWindowCaption)
#include "tst_windowcaption.moc"
