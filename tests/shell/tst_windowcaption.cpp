#include "shell/ApplicationName.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace bw;

namespace {

// The main window's caption as the X server holds it, or a null text when it
// cannot be read.
QString captionOnTheXServer(const QWidget &window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                         QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0)
        return {};
    // _NET_WM_NAME = "caption"
    const QString answer = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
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
};

QTEST_MAIN(TestWindowCaption)
#include "tst_windowcaption.moc"
