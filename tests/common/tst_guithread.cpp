#include "common/CDialog.h"
#include "common/Prompt.h"
#include "support/ScriptedPrompt.h"

#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace bw;

// Debug builds stop at once where work away from the user-interface thread (the
// update steps) reaches a dialog or a message box.
class TestGuiThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void widgetUseAwayFromTheInterfaceThreadStops_data()
    {
        QTest::addColumn<QString>("use");
        QTest::newRow("file dialog") << "file dialog";
        QTest::newRow("folder browser") << "folder browser";
        QTest::newRow("message box") << "message box";
    }

    void widgetUseAwayFromTheInterfaceThreadStops()
    {
#ifdef QT_NO_DEBUG
        QSKIP("assertions are compiled out of this build");
#endif
        QFETCH(QString, use);
        // Answered without a window, so that only the thread check can stop the call.
        test::ScriptedPrompt prompt;
        const auto useWidget = [use] {
            CDialog dialog;
            QString folder;
            CDialog::setNextFileName(QStringLiteral("/tmp/chosen"));
            if (use == QStringLiteral("file dialog"))
                dialog.Action();
            else if (use == QStringLiteral("folder browser"))
                dialog.BrowseFolder(QString(), nullptr, folder);
            else
                showMessage(QStringLiteral("text"), QStringLiteral("caption"));
        };
        // On the interface thread the call goes through.
        useWidget();

        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            std::thread worker(useWidget);
            worker.join();
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status), "the call away from the interface thread went through");
        QCOMPARE(WTERMSIG(status), SIGABRT);
    }
};

QTEST_MAIN(TestGuiThread)
#include "tst_guithread.moc"
