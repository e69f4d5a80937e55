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

    void signInQuestions_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("realm");
        QTest::addColumn<QString>("question");
        const QString notPrivate = QStringLiteral("\n\nYour connection to this site is not private.");
        QTest::newRow("https") << "https://files.example.org/members/list?a=1" << "Members"
                               << "https://files.example.org asks you to sign in.\nThe site says: \"Members\"";
        QTest::newRow("http warns, port kept") << "http://127.0.0.1:8080/x" << "Staff"
                                               << "http://127.0.0.1:8080 asks you to sign in.\nThe site says: \"Staff\""
                + notPrivate;
        QTest::newRow("no realm") << "https://a.example/" << "" << "https://a.example asks you to sign in.";
        // The server's words cannot add lines of their own or bury the question.
        QTest::newRow("realm on one line, cut") << "https://a.example/" << "Pay here\r\n\nto " + QString(200, u'x')
                                                << "https://a.example asks you to sign in.\nThe site says: \"Pay here to "
                + QString(65, u'x') + "...\"";
        QTest::newRow("user name in the address left out") << "https://ann:secret@a.example/" << "R"
                                                           << "https://a.example asks you to sign in.\nThe site says: \"R\"";
    }
    void signInQuestions()
    {
        QFETCH(QString, url);
        QFETCH(QString, realm);
        QFETCH(QString, question);
        QCOMPARE(signInQuestion(QUrl(url), realm), question);
    }

    void aSignInIsAskedOncePerRealmUntilThePageLoads()
    {
        SignInGuard guard;
        const QUrl page(QStringLiteral("http://127.0.0.1:8080/members/a"));
        QVERIFY(guard.mayAsk(page, QStringLiteral("members")));
        guard.answered(page, QStringLiteral("members"));
        // The same server and realm, any page of it: refused again, not asked.
        QVERIFY(!guard.mayAsk(QUrl(QStringLiteral("http://127.0.0.1:8080/members/b?x=1")), QStringLiteral("members")));
        // Another realm, or the same name on another port or scheme, is another question.
        QVERIFY(guard.mayAsk(page, QStringLiteral("staff")));
        QVERIFY(guard.mayAsk(QUrl(QStringLiteral("http://127.0.0.1:8081/members/a")), QStringLiteral("members")));
        QVERIFY(guard.mayAsk(QUrl(QStringLiteral("https://127.0.0.1:8080/members/a")), QStringLiteral("members")));
        guard.pageLoaded();
        QVERIFY(guard.mayAsk(page, QStringLiteral("members")));
    }
};

QTEST_APPLESS_MAIN(TestPageDialogRules)
#include "tst_pagedialogrules.moc"
