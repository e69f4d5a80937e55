/*
 * Drives the sign-in dialog that MessageBoxPrompt::askSignIn shows, typing into it as a user
 * would. A timer queued before the call finds the modal dialog once its event loop runs and
 * answers it. The tests then check the optional answer: user name and password when accepted,
 * nothing when cancelled.
 */
#include "common/MessageBoxPrompt.h"
#include "common/frmSignIn.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace bw;

namespace {

// Answers the sign-in dialog the prompt is about to show, as a user at the keyboard.
template<typename Answer>
void whenTheDialogShows(Answer answer)
{
    // A zero timer fires only after askSignIn has shown the dialog and entered its event loop, so
    // the dialog is then the active modal widget.
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<frmSignIn *>(QApplication::activeModalWidget());
        // A failure here returns only from the lambda; the dialog is then left unanswered.
        QVERIFY(dialog);
        answer(*dialog);
    });
}

} // namespace

class TestSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theDialogAnswersWhatWasTyped()
    {
        // The text carries markup-like "<b>" so the plain-text check below has something to catch.
        const QString text = QStringLiteral("http://127.0.0.1:8080 asks you to sign in.\nThe site says: \"<b>Members</b>\"");
        whenTheDialogShows([text](frmSignIn &dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Brambleworx"));
            auto *message = dialog.findChild<QLabel *>(QStringLiteral("lblMessage"));
            QCOMPARE(message->text(), text);
            // The site's words are never read as markup.
            QCOMPARE(message->textFormat(), Qt::PlainText);
            auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("txtPassword"));
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("txtUserName")), QStringLiteral("ann"));
            QTest::keyClicks(password, QStringLiteral("s3cret"));
            // Return accepts the dialog, which ends askSignIn with the typed values.
            QTest::keyClick(password, Qt::Key_Return);
        });
        MessageBoxPrompt prompt;
        const std::optional<Prompt::SignIn> answer = prompt.askSignIn(text, QStringLiteral("Brambleworx"));
        QVERIFY(answer);
        QCOMPARE(answer->userName, QStringLiteral("ann"));
        QCOMPARE(answer->password, QStringLiteral("s3cret"));
    }

    void cancellingAnswersNothing_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Escape key") << true;
    }
    void cancellingAnswersNothing()
    {
        QFETCH(bool, byKey);
        whenTheDialogShows([byKey](frmSignIn &dialog) {
            auto *user = dialog.findChild<QLineEdit *>(QStringLiteral("txtUserName"));
            QTest::keyClicks(user, QStringLiteral("ann"));
            // Both Escape and the Cancel button must give an empty answer even though a user name
            // was typed.
            if (byKey)
                QTest::keyClick(user, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        });
        MessageBoxPrompt prompt;
        QVERIFY(!prompt.askSignIn(QStringLiteral("Sign in"), QStringLiteral("Brambleworx")));
    }
};

QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
