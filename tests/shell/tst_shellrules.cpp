/*
 * Checks shell rules that need no running window: how startPageAddress builds the start page
 * address with the GUID after GID=, how lastUpdateDate and lastUpdateText read and write the
 * stored last update day, and when UpdatePrompt asks about updates. Most tests are data-driven,
 * and QFETCH gives each row's values to the test of the same name. The UpdatePrompt tests work in
 * a TestEnvironment with a ScriptedPrompt that answers from a queue and a ScopedTestClock that
 * fixes the time. MyLastUpdate is saved before the UpdatePrompt is made and read back after
 * PromptForUpdate returns.
 */
#include "common/ProgramInfo.h"
#include "settings/RegistryStore.h"
#include "common/WebAddress.h"
#include "shell/StartPage.h"
#include "shell/UpdatePrompt.h"
#include "support/ScopedTestClock.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace bw;
using namespace bw::shell;

namespace {

// The exact first-use wording, compared character by character with the text of the question
// shown.
const QString firstUseQuestion = QStringLiteral(
    "It appears that you have not used this software before. We therefore recommend that you check for updates "
    "before proceeding. Would you like to check for updates now?");
// Expected once the stored day is more than fourteen days back; the \r\n break is part of the
// compared text.
const QString twoWeeksQuestion = QStringLiteral(
    "The last time that you checked for an update was more than two weeks ago.\r\n"
    "Would you like to check for an update now?");

// Reference day for the update rows; each row's time is an offset from it, so the day-count
// boundary does not depend on the real clock.
const QDate checkDay(2024, 3, 5);

// Rows pair late and early times with day offsets to show that the rule counts calendar days, not
// elapsed hours.
QDateTime at(const QDate &date, int hour, int minute)
{
    return QDateTime(date, QTime(hour, minute));
}

} // namespace

class TestShellRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In every row the expected address ends in GID= followed by the GUID given to
    // startPageAddress; only what comes before that depends on the configured text.
    void startPage_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("address");
        // The same GUID that startPage passes in, so each expected address ends with exactly what
        // the function received.
        const QString guid = u"{0F8E3A52-7C1D-4B6E-9A20-5D44C3B1E7F9}"_qs;
        QTest::newRow("nothing set: the shipped page")
            << QString() << u"file:///usr/share/brambleworx/help/start.html?GID="_qs + guid;
        // A configured page that already ends in GID= only gets the GUID after it, with no second
        // GID=.
        QTest::newRow("ends in GID=") << u"https://maker.org/start.html?GID="_qs << u"https://maker.org/start.html?GID="_qs + guid;
        // The blanks around the text are expected to be gone, and ? is added because there is no
        // query yet.
        QTest::newRow("no query") << u" https://maker.org/start "_qs << u"https://maker.org/start?GID="_qs + guid;
        // An existing query is kept, and the GUID is joined with & instead of ?.
        QTest::newRow("another query") << u"http://maker.org/?lang=en"_qs << u"http://maker.org/?lang=en&GID="_qs + guid;
        // A file URL does not count as a web address, so the result is the same as with no
        // setting: the shipped page's file URL.
        QTest::newRow("not a web address: the shipped page")
            << u"file:///etc/passwd"_qs << u"file:///usr/share/brambleworx/help/start.html?GID="_qs + guid;
    }
    void startPage()
    {
        QFETCH(QString, configured);
        QFETCH(QString, address);
        QCOMPARE(startPageAddress(configured, u"/usr/share/brambleworx/help/start.html"_qs,
                                  u"{0F8E3A52-7C1D-4B6E-9A20-5D44C3B1E7F9}"_qs),
                 address);
    }

    // lastUpdateDate has to read both the ISO text and the short date of the given locale; every
    // readable row gives the same day, and the unreadable ones give a null QDate.
    void storedLastUpdate_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        // ISO text is expected to give the same day under a German locale as under a US one.
        QTest::newRow("ISO under US") << u"en_US"_qs << u"2024-03-05"_qs << QDate(2024, 3, 5);
        QTest::newRow("ISO under German") << u"de_DE"_qs << u"2024-03-05"_qs << QDate(2024, 3, 5);
        QTest::newRow("earlier US short date") << u"en_US"_qs << u"3/5/2024"_qs << QDate(2024, 3, 5);
        QTest::newRow("earlier German short date") << u"de_DE"_qs << u"05.03.2024"_qs << QDate(2024, 3, 5);
        // Day first under en_GB and month first under en_US: 05/03 here and 3/5 above name the
        // same day.
        QTest::newRow("earlier British short date") << u"en_GB"_qs << u"05/03/2024"_qs << QDate(2024, 3, 5);
        // The two-digit year 24 has to come back in this century, not in the 1900s.
        QTest::newRow("two-digit year is this century") << u"en_US"_qs << u"3/5/24"_qs << QDate(2024, 3, 5);
        QTest::newRow("blanks around") << u"de_DE"_qs << u" 05.03.24 "_qs << QDate(2024, 3, 5);
        // Read month first, 13 is no month and 45 is no day, so the result must be null and not a
        // day rolled forward.
        QTest::newRow("no such day") << u"en_US"_qs << u"13/45/2024"_qs << QDate();
        // February has no 30th, so even well-formed ISO text gives a null date.
        QTest::newRow("no such ISO day") << u"en_US"_qs << u"2024-02-30"_qs << QDate();
        QTest::newRow("words") << u"en_US"_qs << u"last week"_qs << QDate();
    }
    void storedLastUpdate()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(lastUpdateDate(text, QLocale(locale)), date);
    }

    // A round trip: lastUpdateText writes yyyy-MM-dd, and all five locales, C included, read it
    // back as the same day.
    void lastUpdateReadsBackUnderAnyLocale()
    {
        const QString stored = lastUpdateText(QDate(2024, 3, 5));
        QCOMPARE(stored, u"2024-03-05"_qs);
        for (const char *locale : {"en_US", "de_DE", "en_GB", "ja_JP", "C"})
            QCOMPARE(lastUpdateDate(stored, QLocale(QString::fromLatin1(locale))), QDate(2024, 3, 5));
    }

    // Columns: the stored MyLastUpdate text (empty means not set), the time now, the scripted
    // answer, the expected question (empty means none is shown), and the stored text afterwards.
    void updateQuestion_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("storedAfter");

        // checked is the ISO text of checkDay; today is the text that Yes is expected to write in
        // the rows whose time is checkDay plus 15 days.
        const QString checked = lastUpdateText(checkDay);
        const QString today = lastUpdateText(QDate(2024, 3, 20));
        // The short form of the system locale, to show that such a value is still read, and is
        // kept when no check is made.
        const QString earlierShortDate = QLocale::system().toString(checkDay, QLocale::ShortFormat);
        QTest::newRow("first use, No") << QString() << at(checkDay, 10, 0) << false << firstUseQuestion << QString();
        // Yes at 23:50 stores checkDay itself, the clock's date, whatever the hour.
        QTest::newRow("first use, Yes late in the evening")
            << QString() << at(checkDay, 23, 50) << true << firstUseQuestion << checked;
        // Fourteen days is not more than two weeks, even at 23:59, so there is no question and the
        // value stays as it is.
        QTest::newRow("14 days, last minute of the day")
            << checked << at(checkDay.addDays(14), 23, 59) << true << QString() << checked;
        // Fifteen calendar days, although it is only minutes past midnight, so the question comes
        // and Yes writes the new day.
        QTest::newRow("15 days, just after midnight, Yes")
            << checked << at(checkDay.addDays(15), 0, 5) << true << twoWeeksQuestion << today;
        // No leaves MyLastUpdate as it was, so the same question can come again on a later run.
        QTest::newRow("15 days, No leaves the value")
            << checked << at(checkDay.addDays(15), 12, 0) << false << twoWeeksQuestion << checked;
        QTest::newRow("earlier short date, 15 days, Yes")
            << earlierShortDate << at(checkDay.addDays(15), 12, 0) << true << twoWeeksQuestion << today;
        QTest::newRow("earlier short date, 14 days")
            << earlierShortDate << at(checkDay.addDays(14), 12, 0) << true << QString() << earlierShortDate;
        // A stored day after today is a negative age, never over two weeks, so there is no
        // question.
        QTest::newRow("a date in the future") << lastUpdateText(checkDay.addDays(30)) << at(checkDay, 12, 0) << true
                                              << QString() << lastUpdateText(checkDay.addDays(30));
        // Text that is not a date is treated neither as first use nor as old: there is no question
        // and the text stays.
        QTest::newRow("not a date") << u"sometime"_qs << at(checkDay, 12, 0) << true << QString() << u"sometime"_qs;
    }
    void updateQuestion()
    {
        QFETCH(QString, stored);
        QFETCH(QDateTime, now);
        QFETCH(bool, answerYes);
        QFETCH(QString, question);
        QFETCH(QString, storedAfter);

        test::TestEnvironment env;
        test::ScriptedPrompt prompt;
        // An empty row value stands for the first-use case, so nothing is saved.
        if (!stored.isEmpty())
            registry::SaveSetting(QStringLiteral("MyLastUpdate"), stored);
        // Holds the row's time until the end of the test, so UpdatePrompt reads that date and no
        // other.
        const test::ScopedTestClock clock(now);
        // Queued before PromptForUpdate; rows that expect no question leave the answer unused.
        prompt.queueAnswer(answerYes ? Prompt::Answer::Yes : Prompt::Answer::No);

        int checks = 0;
        QString storedDuringCheck;
        // The callback takes the place of the update check: it counts the calls and records
        // MyLastUpdate as the check sees it.
        UpdatePrompt updatePrompt([&] {
            ++checks;
            storedDuringCheck = registry::GetSetting(QStringLiteral("MyLastUpdate"), QString());
        });
        updatePrompt.PromptForUpdate();

        if (question.isEmpty()) {
            QVERIFY(prompt.shown().isEmpty());
            QCOMPARE(checks, 0);
        } else {
            QCOMPARE(prompt.shown().size(), 1);
            QCOMPARE(prompt.shown().first().text, question);
            QCOMPARE(prompt.shown().first().caption, program::productName);
            QCOMPARE(prompt.shown().first().buttons, Prompt::Buttons::YesNo);
            // The check runs on Yes alone, once.
            QCOMPARE(checks, answerYes ? 1 : 0);
            // During the check the setting still holds the old value, so the new day is written
            // only after the check has returned.
            if (answerYes)
                QCOMPARE(storedDuringCheck, stored);
        }
        QCOMPARE(registry::GetSetting(QStringLiteral("MyLastUpdate"), QString()), storedAfter);
        // shown() has to be true even in rows that asked nothing, so one call uses up the run's
        // turn whatever the outcome.
        QVERIFY(updatePrompt.shown());
    }

    void updateQuestionOncePerRun()
    {
        test::TestEnvironment env;
        test::ScriptedPrompt prompt;
        // No MyLastUpdate is saved, so every call would meet the first-use condition.
        const test::ScopedTestClock clock(at(checkDay, 9, 0));
        int checks = 0;
        UpdatePrompt updatePrompt([&] { ++checks; });

        // Every activation of the main window asks; only the first one counts, even
        // though the answer No left the first-use condition standing.
        updatePrompt.PromptForUpdate();
        updatePrompt.PromptForUpdate();
        updatePrompt.PromptForUpdate();
        QCOMPARE(prompt.shown().size(), 1);
        // The one question shown did not start a check.
        QCOMPARE(checks, 0);

        // The next run asks again.
        UpdatePrompt nextRun([&] { ++checks; });
        // A new UpdatePrompt has its own shown state, so it asks once more.
        nextRun.PromptForUpdate();
        QCOMPARE(prompt.shown().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestShellRules)
#include "tst_shellrules.moc"
