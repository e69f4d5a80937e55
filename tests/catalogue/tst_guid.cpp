/*
 * Checks how the user GUID is made and kept. GetGUID must give a new upper-case GUID in braces on
 * each call. SetGUID must end with exactly one tblGUID row equal to UserGUID and the bGUIDSet
 * setting at "True", keeping a row that is already stored; with no catalogue it leaves the GUID
 * empty, the setting unset and one error-log line. init clears the GUID held in memory before each
 * test, so no value carries over from the test before.
 */
#include "CatalogueFixture.h"

#include "catalogue/Connection.h"
#include "catalogue/Guid.h"
#include "catalogue/ProgramState.h"
#include "settings/RegistryStore.h"
#include "support/TestEnvironment.h"

#include <QRegularExpression>
#include <QTest>

using namespace bw;
using namespace bw::catalogue;

namespace {

// 38 characters: 32 hex digits, four hyphens and two braces, upper-case only.
const QRegularExpression guidForm(
    QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
const QString storedGuid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

QStringList storedGuids()
{
    Connection connection;
    Statement rows = connection.prepare(QStringLiteral("SELECT User_GUID FROM tblGUID"));
    QStringList guids;
    while (rows.next())
        guids.append(rows.text(0));
    return guids;
}

} // namespace

class TestGuid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        setUserGUID(QString());
    }

    void newGuidsAreUpperCaseInBraces()
    {
        const QString first = GetGUID();
        QCOMPARE(first.size(), 38);
        QVERIFY2(guidForm.match(first).hasMatch(), qPrintable(first));
        QVERIFY(GetGUID() != first);
    }

    void setGuidCases_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("rowStored");
        QTest::newRow("flag set, row kept") << "True" << true;
        // The flag alone must not stop a new GUID being made and stored when the row has gone.
        QTest::newRow("flag set, row lost") << "True" << false;
        // A stored row is kept even though the flag was never set.
        QTest::newRow("flag unset, row from an earlier install") << "" << true;
        QTest::newRow("flag unset, first start") << "" << false;
    }

    void setGuidCases()
    {
        QFETCH(QString, flag);
        QFETCH(bool, rowStored);
        test::TestEnvironment env;
        test::createTestCatalogue(env);
        if (!flag.isEmpty())
            registry::SaveSetting(QStringLiteral("bGUIDSet"), flag);
        if (rowStored)
            test::runSql(QStringLiteral("INSERT INTO tblGUID(User_GUID) VALUES(?)"), {storedGuid});

        SetGUID();

        if (rowStored)
            QCOMPARE(UserGUID(), storedGuid);
        else
            QVERIFY2(guidForm.match(UserGUID()).hasMatch(), qPrintable(UserGUID()));
        // Exactly one row, so SetGUID neither leaves the table empty nor adds a second GUID.
        QCOMPARE(storedGuids(), QStringList {UserGUID()});
        QCOMPARE(registry::GetSetting(QStringLiteral("bGUIDSet"), QString()), QStringLiteral("True"));
        QVERIFY(env.errorLogLines().isEmpty());
    }

    void unreadableCatalogueLeavesGuidEmpty()
    {
        // No catalogue is made here, so SetGUID has nothing to open.
        test::TestEnvironment env;

        SetGUID();

        QCOMPARE(UserGUID(), QString());
        QCOMPARE(registry::GetSetting(QStringLiteral("bGUIDSet"), QStringLiteral("unset")), QStringLiteral("unset"));
        const QStringList log = env.errorLogLines();
        QCOMPARE(log.size(), 1);
        // The one log line must name SetGUID as the function that failed.
        QVERIFY(log[0].endsWith(QStringLiteral("!#!Function Name: SetGUID")));
    }
};

QTEST_MAIN(TestGuid)
#include "tst_guid.moc"
