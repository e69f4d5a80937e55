/*
 * Tests CDialog, the file and folder chooser, through a FileDialogChooser that shows real
 * QFileDialogs. Before each call that opens a modal dialog, a test queues answerNextDialog. That
 * function runs inside the dialog's own event loop, records the dialog's settings and then accepts
 * or rejects it. CDialog::setNextFileName gives the next call its result without that step. init
 * installs the chooser before each test and cleanup removes it. With no chooser, or away from the
 * GUI thread, the calls return empty strings and show nothing.
 */
#include "common/AppError.h"
#include "common/CDialog.h"
#include "common/FileDialogChooser.h"
#include "http/HTTP.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

using namespace bw;

namespace {

// Answers the next modal file dialog with what the given function does to it.
void answerNextDialog(std::function<void(QFileDialog &)> answer)
{
    // A zero-delay single shot fires only once an event loop runs, which the dialog's modal loop
    // does; so it must be queued before the call that opens the dialog. A failing QVERIFY here
    // leaves only the lambda.
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        answer(*dialog);
    });
}

} // namespace

class TestCDialog : public QObject
{
    Q_OBJECT

private:
    // One chooser serves every test; install and removal around each test keep one test's setting
    // from reaching the next.
    FileDialogChooser m_chooser;

private Q_SLOTS:
    void init() { FileChooser::install(&m_chooser); }
    void cleanup() { FileChooser::install(nullptr); }

    void withNothingSetASaveDialogOpensOnEveryFileInTheHomeFolder()
    {
        test::TestEnvironment env;
        const QString chosen = env.path(QStringLiteral("report.txt"));
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        QStringList filters;
        QString folder;
        answerNextDialog([&](QFileDialog &dialog) {
            mode = dialog.acceptMode();
            filters = dialog.nameFilters();
            folder = dialog.directory().absolutePath();
            dialog.selectFile(chosen);
            static_cast<QDialog &>(dialog).accept();
        });
        CDialog cdialog;
        // With nothing set, Action opens a save dialog with the "All Files (*)" filter in the home
        // folder.
        QCOMPARE(cdialog.Action(), chosen);
        QCOMPARE(mode, QFileDialog::AcceptSave);
        QCOMPARE(filters, QStringList {QStringLiteral("All Files (*)")});
        QCOMPARE(folder, QDir::homePath());
        QCOMPARE(cdialog.FileName(), chosen);
        QCOMPARE(cdialog.FileTitle(), QStringLiteral("report.txt"));
        // FileName keeps the full chosen path, FileTitle its last part, and FileDir its folder
        // with a trailing slash, for example "report.txt" in the program folder.
        QCOMPARE(cdialog.FileDir(), env.programFolder() + QLatin1Char('/'));
    }

    void cancelKeepsTheLastTitleAndFolder()
    {
        test::TestEnvironment env;
        CDialog cdialog;
        // The folder's own name holds the file's name: the folder is still the folder.
        CDialog::setNextFileName(QStringLiteral("/srv/a/a"));
        QCOMPARE(cdialog.Action(), QStringLiteral("/srv/a/a"));
        QCOMPARE(cdialog.FileDir(), QStringLiteral("/srv/a/"));

        QString title;
        QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
        QStringList filters;
        QString folder;
        answerNextDialog([&](QFileDialog &dialog) {
            title = dialog.windowTitle();
            fileMode = dialog.fileMode();
            filters = dialog.nameFilters();
            folder = dialog.directory().absolutePath();
            dialog.reject();
        });
        // These settings apply to the next Action: open mode shows as ExistingFile, and the title,
        // filter and start folder reach the dialog.
        cdialog.setModeOpen(true);
        cdialog.setTitle(QStringLiteral("Pick a list"));
        // Pipe-separated pairs become Qt filters: "Lists|*.txt;*.log" gives "Lists (*.txt *.log)",
        // with semicolons turned to spaces, and "All Files|*.*" gives "All Files (*)".
        cdialog.setFilter(QStringLiteral("Lists|*.txt;*.log|All Files|*.*"));
        cdialog.setStartDir(env.programFolder());
        // A rejected dialog returns an empty string and clears FileName, but FileTitle and FileDir
        // keep "a" and "/srv/a/" from the earlier call.
        QCOMPARE(cdialog.Action(), QString());
        QCOMPARE(title, QStringLiteral("Pick a list"));
        QCOMPARE(fileMode, QFileDialog::ExistingFile);
        QCOMPARE(filters, (QStringList {QStringLiteral("Lists (*.txt *.log)"), QStringLiteral("All Files (*)")}));
        QCOMPARE(folder, env.programFolder());
        QCOMPARE(cdialog.FileName(), QString());
        QCOMPARE(cdialog.FileTitle(), QStringLiteral("a"));
        QCOMPARE(cdialog.FileDir(), QStringLiteral("/srv/a/"));
    }

    void tooLongAnInitialNameIsRefusedBeforeShowing()
    {
        CDialog cdialog;
        // No answer is queued here: Action must raise AppError 5 before any dialog opens, and a
        // dialog that did open would wait with no one to close it.
        cdialog.setFileName(QString(256, QLatin1Char('x')));
        try {
            cdialog.Action();
            QFAIL("a name of 256 characters must be refused");
        } catch (const AppError &error) {
            QCOMPARE(error.number(), 5);
        }
        QVERIFY(!QApplication::activeModalWidget());
    }

    void browseFolderStartsInTheCurrentFolderWhenTheGivenOneIsMissing()
    {
        test::TestEnvironment env;
        // Both an empty start folder and one that does not exist end up in the current folder;
        // BrowseFolder rewrites start through its reference, and the dialog opens there.
        for (const QString &given : {QString(), env.path(QStringLiteral("no-such-folder"))}) {
            QString start = given;
            QString shown;
            answerNextDialog([&](QFileDialog &dialog) {
                shown = dialog.directory().absolutePath();
                dialog.reject();
            });
            CDialog cdialog;
            QCOMPARE(cdialog.BrowseFolder(QStringLiteral("Folder"), nullptr, start), QString());
            QCOMPARE(start, QDir::currentPath());
            QCOMPARE(shown, QDir::currentPath());
        }

        QString start = env.programFolder();
        // setNextFileName also answers BrowseFolder: the folder comes back without a dialog, and
        // an existing start folder is left as given.
        CDialog::setNextFileName(env.programFolder());
        CDialog cdialog;
        QCOMPARE(cdialog.BrowseFolder(QStringLiteral("Folder"), nullptr, start), env.programFolder());
        QCOMPARE(start, env.programFolder());
    }

    void withoutAChooserEveryDialogIsCancelledUnseen()
    {
        // Removed here as well as in cleanup, so this test runs with no chooser at all.
        FileChooser::install(nullptr);
        test::TestEnvironment env;
        CDialog cdialog;
        cdialog.setStartDir(env.programFolder());
        QCOMPARE(cdialog.Action(), QString());
        QCOMPARE(cdialog.FileName(), QString());
        QString start = env.programFolder();
        QCOMPARE(cdialog.BrowseFolder(QStringLiteral("Folder"), nullptr, start), QString());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void awayFromTheUserInterfaceThreadNoDialogIsShown()
    {
        test::TestEnvironment env;
        QString chosenFile = QStringLiteral("untouched");
        QString chosenFolder = QStringLiteral("untouched");
        // The worker captures locals by reference; QTRY_VERIFY keeps the GUI thread's events
        // running until the worker has finished, and only then are the locals read.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            CDialog cdialog;
            cdialog.setStartDir(env.programFolder());
            chosenFile = cdialog.Action();
            QString start = env.programFolder();
            chosenFolder = cdialog.BrowseFolder(QStringLiteral("Folder"), nullptr, start);
        }));
        worker->start();
        QTRY_VERIFY(worker->isFinished());
        QCOMPARE(chosenFile, QString());
        QCOMPARE(chosenFolder, QString());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void httpFileDialogDefaults()
    {
        QString title;
        QString folder;
        answerNextDialog([&](QFileDialog &dialog) {
            title = dialog.windowTitle();
            folder = dialog.directory().absolutePath();
            dialog.reject();
        });
        HTTP http;
        // With only empty arguments and the last one true, FileDialog opens a dialog titled "Open
        // file" in the current folder, and a reject gives an empty string.
        QCOMPARE(http.FileDialog({}, {}, {}, {}, {}, true), QString());
        QCOMPARE(title, QStringLiteral("Open file"));
        QCOMPARE(folder, QDir::currentPath());
    }
};

QTEST_MAIN(TestCDialog)
#include "tst_cdialog.moc"
