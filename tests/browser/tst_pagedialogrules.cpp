#include "browser/PageDialogRules.h"

#include <QTest>

using namespace bw::browser;

Q_DECLARE_METATYPE(bw::browser::PageDialogKind)
Q_DECLARE_METATYPE(bw::browser::DialogHandling)

class TestPageDialogRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyAFreeFrontTabShowsDialogs_data()
    {
        QTest::addColumn<bool>("inFront");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<DialogHandling>("handling");
        QTest::newRow("front, idle") << true << false << false << DialogHandling::Show;
        QTest::newRow("front, batch running") << true << true << false << DialogHandling::AnswerQuietly;
        QTest::newRow("front, asking in a loop") << true << false << true << DialogHandling::AnswerQuietly;
        QTest::newRow("in the back, idle") << false << false << false << DialogHandling::AnswerQuietly;
        QTest::newRow("in the back, batch running") << false << true << false << DialogHandling::AnswerQuietly;
    }
    void onlyAFreeFrontTabShowsDialogs()
    {
        QFETCH(bool, inFront);
        QFETCH(bool, batch);
        QFETCH(bool, loop);
        QFETCH(DialogHandling, handling);
        QCOMPARE(dialogHandling(inFront, batch, loop), handling);
    }

    void quietAnswersAreThoseOfATabInTheBack_data()
    {
        QTest::addColumn<PageDialogKind>("kind");
        QTest::addColumn<bool>("answer");
        QTest::newRow("alert acknowledged") << PageDialogKind::Alert << true;
        QTest::newRow("leaving allowed") << PageDialogKind::LeavePage << true;
        QTest::newRow("confirm cancelled") << PageDialogKind::Confirm << false;
        QTest::newRow("prompt cancelled") << PageDialogKind::Prompt << false;
        QTest::newRow("sign-in cancelled") << PageDialogKind::Authentication << false;
        QTest::newRow("file choice cancelled") << PageDialogKind::FileChooser << false;
        QTest::newRow("permission refused") << PageDialogKind::Permission << false;
        QTest::newRow("invalid certificate refused") << PageDialogKind::Certificate << false;
    }
    void quietAnswersAreThoseOfATabInTheBack()
    {
        QFETCH(PageDialogKind, kind);
        QFETCH(bool, answer);
        QCOMPARE(quietAnswer(kind), answer);
    }

    void theLeavePageQuestionIsKnownByItsText()
    {
        QVERIFY(isLeavePageQuestion(
            QStringLiteral("Are you sure you want to leave this page? Changes that you made may not be saved.")));
        QVERIFY(!isLeavePageQuestion(QStringLiteral("Are you sure you want to leave this page?")));
        QVERIFY(!isLeavePageQuestion(QString()));
    }

    void noticesAreOneShortLine()
    {
        QCOMPARE(dialogNotice(PageDialogKind::Alert, QStringLiteral("  You won\r\na prize!  ")),
                 QStringLiteral("Message from the page, acknowledged: You won a prize!"));
        QCOMPARE(dialogNotice(PageDialogKind::FileChooser, QString()),
                 QStringLiteral("File choice asked, cancelled"));
        const QString notice = dialogNotice(PageDialogKind::Confirm, QString(500, QLatin1Char('x')));
        QVERIFY(notice.startsWith(QStringLiteral("Question from the page, cancelled: xxx")));
        QVERIFY(notice.endsWith(QStringLiteral("x...")));
        QVERIFY(notice.size() < 130);
    }

    void tooltipsCarryTheNoticeBelowTheTitle()
    {
        QCOMPARE(tabToolTip(QStringLiteral("Results"), QString()), QStringLiteral("Results"));
        QCOMPARE(tabToolTip(QStringLiteral("Results"), QStringLiteral("Notice")), QStringLiteral("Results\nNotice"));
        QCOMPARE(tabToolTip(QString(), QStringLiteral("Notice")), QStringLiteral("Notice"));
    }

    void aPageAskingInALoopIsAnsweredQuietlyUntilItPauses()
    {
        DialogLoopGuard guard;
        qint64 now = 0;
        // The user reads each message for a while: every one is shown.
        for (int dialog = 0; dialog < 5; ++dialog) {
            QVERIFY(guard.admits(now));
            now += 3000;
            guard.answered(now);
            now += DialogLoopGuard::repeatGapMs;
        }
        // Asked again at once after each answer: a row of `limit`, then quiet answers.
        for (int dialog = 1; dialog <= DialogLoopGuard::limit; ++dialog) {
            QVERIFY2(guard.admits(now), qPrintable(QStringLiteral("dialog %1").arg(dialog)));
            now += 1500;
            guard.answered(now);
            now += 10;
        }
        for (int dialog = 0; dialog < 100; ++dialog) {
            QVERIFY(!guard.admits(now));
            guard.answered(now);
            now += 50;
        }
        // A pause ends the row.
        now += DialogLoopGuard::repeatGapMs;
        QVERIFY(guard.admits(now));
    }
};

QTEST_APPLESS_MAIN(TestPageDialogRules)
#include "tst_pagedialogrules.moc"
