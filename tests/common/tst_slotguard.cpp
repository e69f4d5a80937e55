/*
 * Checks the wrappers that catch exceptions thrown from Qt slots. reportingErrors both shows the
 * error through the prompt and writes it to the error log, while loggingErrors only writes it to
 * the log. An AppError keeps its own number, and a std::exception is reported as number 51 with
 * its what() text. Emission carries on past a throwing slot, so every connected slot still runs.
 */
#include "common/AppError.h"
#include "common/SlotGuard.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"

#include <QTest>

#include <stdexcept>

using namespace bw;

// Something with a signal to connect slots to.
class Sender : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void fired(int value, const QString &text);
};

class TestSlotGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void errorsStopAtTheSlotAndAreReported()
    {
        test::TestEnvironment env;
        // Dialogs are recorded here instead of shown, and the environment supplies the error log
        // read at the end.
        test::ScriptedPrompt prompt;
        Sender sender;
        QList<int> received;
        // Slots take the signal's arguments, all of them or the first ones.
        QObject::connect(&sender, &Sender::fired, &sender,
                         reportingErrors(QStringLiteral("Both_Click"), [&](int value, const QString &text) {
                             received.append(value);
                             if (text == QLatin1String("app"))
                                 throw AppError(5, QStringLiteral("Invalid procedure call or argument"),
                                                QStringLiteral("CDialog"));
                             if (text == QLatin1String("std"))
                                 throw std::runtime_error("out of range");
                         }));
        // This slot takes only the first of the signal's two arguments.
        QObject::connect(&sender, &Sender::fired, &sender,
                         loggingErrors(QStringLiteral("WebBrowser_TitleChange"), [&](int value) {
                             if (value == 3)
                                 throw AppError(91, QStringLiteral("Object variable not set"), QStringLiteral("Tabs"));
                         }));

        // Each emission reaches both connected slots; a throw in the first does not stop the
        // second or the emit.
        Q_EMIT sender.fired(1, QStringLiteral("app"));
        Q_EMIT sender.fired(2, QStringLiteral("std"));
        Q_EMIT sender.fired(3, QStringLiteral("fine"));

        // The slot appends before it throws, so all three values are recorded.
        QCOMPARE(received, (QList<int> {1, 2, 3}));
        // Only the reporting wrapper shows a dialog; the AppError for value 3 goes through
        // loggingErrors and is only logged.
        QCOMPARE(prompt.shown().size(), 2);
        QCOMPARE(prompt.shown()[0].text, QStringLiteral("Error # 5 - Invalid procedure call or argument\r\n"));
        QCOMPARE(prompt.shown()[0].caption, QStringLiteral("Brambleworx: Error in Subroutine Both_Click"));
        // A std::exception has no number of its own, so 51 is shown with its what() text.
        QCOMPARE(prompt.shown()[1].text, QStringLiteral("Error # 51 - out of range\r\n"));
        const QStringList log = env.errorLogLines();
        // Three lines: two from the reporting wrapper and one from the logging one.
        QCOMPARE(log.size(), 3);
        // Log fields are joined by "!#!", with the function name given to the wrapper last.
        QVERIFY(log[0].endsWith(QStringLiteral("!#!Error Number: 5!#!Error Description: Invalid procedure call or "
                                               "argument!#!Function Name: Both_Click")));
        QVERIFY(log[1].contains(QStringLiteral("!#!Error Number: 51!#!")));
        QVERIFY(log[2].endsWith(QStringLiteral("!#!Function Name: WebBrowser_TitleChange")));
    }
};

QTEST_GUILESS_MAIN(TestSlotGuard)
#include "tst_slotguard.moc"
