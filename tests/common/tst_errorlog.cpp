/*
 * Tests the error log and the operating system description written into each record. `GetOSName`
 * and `platformText` are checked from hand-built `OsVersionRecord` values, and `readOsVersion` is
 * checked on the host machine. The logging tests run inside a `test::TestEnvironment`, which
 * supplies the log's folder. They call `LogError`, `LogOnly` or `ShowAndLogError`, then read
 * `errors.log` back and split each record on "!#!". `test::ScriptedPrompt` captures the message
 * boxes shown, and `test::ScopedTestClock` fixes the time stamped on a record.
 */
#include "common/AppError.h"
#include "common/ErrorLog.h"
#include "common/ProgramInfo.h"
#include "settings/RegistryStore.h"
#include "support/ScopedTestClock.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QLocale>
#include <QTest>

using namespace bw;

class TestErrorLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void osNameTable_data()
    {
        QTest::addColumn<quint32>("platformId");
        QTest::addColumn<quint32>("major");
        QTest::addColumn<quint32>("minor");
        QTest::addColumn<QString>("name");
        QTest::newRow("Win32s") << 0u << 3u << 10u << "Microsoft Win32s";
        QTest::newRow("Windows 95 (4.0)") << 1u << 4u << 0u << "Microsoft Windows 95";
        // Under platform 1, a 3.95 version still maps to Windows 95, while 4.10, 4.90 and any
        // major 5 map to 98.
        QTest::newRow("Windows 3 family") << 1u << 3u << 95u << "Microsoft Windows 95";
        QTest::newRow("Windows 98 (4.10)") << 1u << 4u << 10u << "Microsoft Windows 98";
        QTest::newRow("Windows Me (4.90)") << 1u << 4u << 90u << "Microsoft Windows 98";
        QTest::newRow("Windows 9x major 5") << 1u << 5u << 0u << "Microsoft Windows 98";
        QTest::newRow("NT 4") << 2u << 4u << 0u << "Microsoft Windows NT";
        QTest::newRow("NT 3.51") << 2u << 3u << 51u << "Microsoft Windows NT";
        // Under platform 2, versions up to 4 read as NT, 5.1 reads as 2000, and 6.0 falls through
        // to UNKNOWN.
        QTest::newRow("XP (5.1)") << 2u << 5u << 1u << "Microsoft Windows 2000";
        QTest::newRow("Vista (6.0)") << 2u << 6u << 0u << "UNKNOWN";
        QTest::newRow("Linux") << 3u << 6u << 1u << "UNKNOWN";
    }

    void osNameTable()
    {
        QFETCH(quint32, platformId);
        QFETCH(quint32, major);
        QFETCH(quint32, minor);
        QFETCH(QString, name);
        OsVersionRecord record;
        record.platformId = platformId;
        record.major = major;
        record.minor = minor;
        QCOMPARE(GetOSName(record), name);
    }

    void platformText_data()
    {
        QTest::addColumn<QString>("servicePack");
        QTest::addColumn<QString>("expected");
        QTest::newRow("XP SP2") << "Service Pack 2" << "22600:1 - Service Pack 2";
        // NUL characters padding the service pack text must be dropped, giving the same text as
        // the plain row.
        QTest::newRow("trailing NULs") << QStringLiteral("Service Pack 2") + QString(3, QChar(u'\0'))
                                       << "22600:1 - Service Pack 2";
        // With no service pack the text still ends in the separator dash. Whitespace around it is
        // removed by the trim below.
        QTest::newRow("empty") << "" << "22600:1 -";
    }

    void platformText()
    {
        QFETCH(QString, servicePack);
        QFETCH(QString, expected);
        OsVersionRecord record {2, 5, 1, 2600, servicePack};
        QCOMPARE(bw::platformText(record).trimmed(), expected);
    }

    void thisMachineHasAVersionRecord()
    {
        OsVersionRecord record;
        QVERIFY(readOsVersion(record));
        QVERIFY(record.major > 0);
        // On this host the record is filled from a Linux system, and no name in the table matches
        // it.
        QVERIFY(record.servicePack.startsWith(QStringLiteral("Linux ")));
        QCOMPARE(GetOSName(), QStringLiteral("UNKNOWN"));
    }

    void recordHoldsTheFieldsInOrder()
    {
        test::TestEnvironment env;
        const QDateTime when(QDate(2026, 3, 4), QTime(21, 5, 9));
        {
            // Pins the time only inside this block, so the record's first field is predictable.
            const test::ScopedTestClock clock(when);
            LogError(AppError(-2147220991, QStringLiteral("One or more parameters were missing information."),
                              QStringLiteral("basRegistry.SaveRegSetting")),
                     QStringLiteral("SaveWindowSettings"), program::title);
        }

        const QStringList lines = env.errorLogLines();
        QCOMPARE(lines.size(), 1);
        // A record is one line of exactly nine fields joined by "!#!"; the separator also appears
        // in no field here.
        const QStringList fields = lines.first().split(QStringLiteral("!#!"));
        QCOMPARE(fields.size(), 9);
        QCOMPARE(fields[0], QLocale::system().toString(when, QLocale::ShortFormat));
        QVERIFY(fields[1].startsWith(QStringLiteral("Current User: ")));
        QVERIFY(fields[1].size() > QStringLiteral("Current User: ").size());
        QVERIFY(fields[2].startsWith(QStringLiteral("Platform Build: 3")));
        QCOMPARE(fields[3], QStringLiteral("OS Name: UNKNOWN"));
        // The Program field takes the error's source, not the title passed to `LogError`. The
        // title appears separately in field 5.
        QCOMPARE(fields[4], QStringLiteral("Program: basRegistry.SaveRegSetting"));
        QCOMPARE(fields[5], QStringLiteral("Program Title: Brambleworx"));
        QCOMPARE(fields[6], QStringLiteral("Error Number: -2147220991"));
        QCOMPARE(fields[7], QStringLiteral("Error Description: One or more parameters were missing information."));
        QCOMPARE(fields[8], QStringLiteral("Function Name: SaveWindowSettings"));
    }

    void recordStaysOneLineWhateverTheText_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("written");
        const QString marker = QStringLiteral(" [... cut, %1 characters in all]");
        QTest::newRow("plain") << "Site could be down (2)." << "Site could be down (2).";
        QTest::newRow("forged record")
            << "There was and error because of x\r\n1/1/26 0:00!#!Current User: root\n"
            << "There was and error because of x\\r\\n1/1/26 0:00!#!Current User: root\\n";
        QTest::newRow("NUL, escape, tab, DEL") << QStringLiteral("a") + QChar(u'\0') + "b\x1b[2Jc\td\x7f"
                                               << "a\\u0000b\\u001b[2Jc\\td\\u007f";
        QTest::newRow("line separators") << QStringLiteral("a\u2028b\u2029c\u0085d")
                                         << "a\\u2028b\\u2029c\\u0085d";
        // Backslashes are doubled, so a literal backslash followed by n cannot be read back as an
        // escaped newline.
        QTest::newRow("backslash before an n") << "C:\\new\\" << "C:\\\\new\\\\";
        QTest::newRow("1,000 characters") << QString(1000, u'x') << QString(1000, u'x');
        // Above 1000 characters the text is cut to 1000 and the marker gives the original length:
        // 1001 in, 1000 kept plus " [... cut, 1001 characters in all]".
        QTest::newRow("1,001 characters") << QString(1001, u'x') << QString(1000, u'x') + marker.arg(1001);
        QTest::newRow("a megabyte of server body")
            << QString(1024 * 1024, u'\n') << QString(1000, u'\n').replace(u'\n', QStringLiteral("\\n"))
                   + marker.arg(1024 * 1024);
        QTest::newRow("cut before a character pair")
            << QString(999, u'x') + QStringLiteral("\U0001F600") << QString(999, u'x') + marker.arg(1001);
    }

    void recordStaysOneLineWhateverTheText()
    {
        QFETCH(QString, description);
        QFETCH(QString, written);
        test::TestEnvironment env;
        LogOnly(AppError(-2147220991, description, QStringLiteral("UpdateDatabase")), QStringLiteral("UpdateDatabase"));
        LogOnly(AppError(5, QStringLiteral("second"), QStringLiteral("B")), QStringLiteral("Two"));

        QFile log(env.path(QStringLiteral("errors.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Splitting on LF must give exactly two records and an empty tail, so the file ends in a
        // newline and nothing in the description added a line.
        const QList<QByteArray> lines = log.readAll().split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[2].isEmpty());
        const QString first = QString::fromLocal8Bit(lines[0]);
        QVERIFY(first.endsWith(QStringLiteral("\r")));
        // Each record ends in CR LF, so this CR must be the only one; any CR from the description
        // must have been escaped.
        QCOMPARE(first.count(QLatin1Char('\r')), 1);
        // 22 is the length of "!#!Error Description: ", so `start` points at the first character
        // of the description.
        const qsizetype start = first.indexOf(QStringLiteral("!#!Error Description: ")) + 22;
        // Searched from the end, because the forged-record row puts "!#!" inside the description
        // itself.
        const qsizetype end = first.lastIndexOf(QStringLiteral("!#!Function Name: UpdateDatabase"));
        QCOMPARE(first.mid(start, end - start), written);
        // The second record must be intact, showing the first did not spill into it.
        QVERIFY(lines[1].endsWith("!#!Error Description: second!#!Function Name: Two\r"));
    }

    void numberZeroWritesNothing()
    {
        test::TestEnvironment env;
        LogError(AppError(0, QStringLiteral("no error"), QStringLiteral("x")), QStringLiteral("Proc"), program::title);
        // Error number 0 counts as no error, so the log file is not even created.
        QVERIFY(!QFile::exists(env.path(QStringLiteral("errors.log"))));
    }

    void recordsAreAppended()
    {
        test::TestEnvironment env;
        {
            QFile log(env.path(QStringLiteral("errors.log")));
            QVERIFY(log.open(QIODevice::WriteOnly));
            // Pre-existing content must survive; records are appended after it, never written over
            // it.
            log.write("earlier line\r\n");
        }
        LogOnly(AppError(5, QStringLiteral("first"), QStringLiteral("A")), QStringLiteral("One"));
        LogOnly(AppError(6, QStringLiteral("second"), QStringLiteral("B")), QStringLiteral("Two"));
        const QStringList lines = env.errorLogLines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("earlier line"));
        QVERIFY(lines[1].endsWith(QStringLiteral("!#!Error Description: first!#!Function Name: One")));
        QVERIFY(lines[2].endsWith(QStringLiteral("!#!Error Description: second!#!Function Name: Two")));
    }

    void storeParameterErrorIsReportedAndLogged()
    {
        test::TestEnvironment env;
        test::ScriptedPrompt prompt;
        try {
            // A key of only spaces counts as blank and must raise `AppError` rather than being
            // saved.
            registry::SaveRegSetting(program::productName, registry::settingsSection, QStringLiteral("   "),
                                     QStringLiteral("x"));
            QFAIL("a blank key must raise");
        } catch (const AppError &error) {
            ShowAndLogError(error, QStringLiteral("SaveWindowSettings"));
        }
        QCOMPARE(prompt.shown().size(), 1);
        // The message shows the number, a dash and the description, and ends in CR LF.
        QCOMPARE(prompt.shown()[0].text,
                 QStringLiteral("Error # -2147220991 - One or more parameters were missing information.\r\n"));
        QCOMPARE(prompt.shown()[0].caption, QStringLiteral("Brambleworx: Error in Subroutine SaveWindowSettings"));
        QCOMPARE(prompt.shown()[0].buttons, Prompt::Buttons::Ok);
        const QStringList lines = env.errorLogLines();
        QCOMPARE(lines.size(), 1);
        // The logged Program comes from the error raised inside the registry call, not from the
        // calling routine.
        QVERIFY(lines[0].contains(QStringLiteral("!#!Program: basRegistry.SaveRegSetting!#!")));
        QVERIFY(lines[0].contains(QStringLiteral("!#!Error Number: -2147220991!#!")));
    }

    void unwritableFolderStillShowsTheMessage()
    {
        test::TestEnvironment env;
        // Permission bits do not stop root, so the folder is made unusable by
        // placing it below a plain file.
        QFile blocker(env.path(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString folder = env.path(QStringLiteral("blocker/program"));
        // Points the program's home folder at a path that cannot be created, so writing the log
        // must fail.
        qputenv("BRAMBLEWORX_HOME", folder.toLocal8Bit());

        test::ScriptedPrompt prompt;
        ShowAndLogError(AppError(91, QStringLiteral("Object variable not set"), QStringLiteral("Brambleworx")),
                        QStringLiteral("GetSearchSite"), QStringLiteral("GetSearchSite "));
        QCOMPARE(prompt.shown().size(), 1);
        QCOMPARE(prompt.shown()[0].caption, QStringLiteral("Brambleworx: Error in Subroutine GetSearchSite "));
        // The message is still shown even though the log could not be written, and no log file
        // appears.
        QVERIFY(!QFile::exists(folder + QStringLiteral("/errors.log")));
    }
};

QTEST_MAIN(TestErrorLog)
#include "tst_errorlog.moc"
