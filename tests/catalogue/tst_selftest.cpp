/*
 * Runs catalogue::Check_For_MDAC against six prepared program folders and checks the step number
 * it returns: zero for a working catalogue, a nonzero step for each kind of fault. A failing run
 * must log exactly one error line naming that step, and never show a prompt or write the catalogue
 * password into the log.
 */
#include "CatalogueFixture.h"

#include "catalogue/Connection.h"
#include "catalogue/SelfTest.h"
#include "common/AppPaths.h"
#include "settings/RegistryStore.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTest>

using namespace bw;

namespace {

enum class Setup { BuiltCatalogue, EmptySiteTable, MissingFile, WrongPassword, DamagedFile, NoSiteTable };

// Puts the catalogue file in env into the given state; a failed QVERIFY here returns only from
// this helper, and the failure is still recorded for the test.
void prepare(const test::TestEnvironment &env, Setup setup)
{
    const QString file = env.path(paths::catalogueFileName);
    switch (setup) {
    case Setup::BuiltCatalogue:
        env.installDefaultCatalogue();
        break;
    case Setup::EmptySiteTable:
        test::createTestCatalogue(env);
        break;
    case Setup::MissingFile:
        break;
    case Setup::WrongPassword:
        env.installDefaultCatalogue();
        // The stored password setting no longer matches the installed catalogue.
        registry::SaveSetting(catalogue::passwordSetting, QStringLiteral("notthepassword"));
        break;
    case Setup::DamagedFile: {
        // The built catalogue with its middle overwritten.
        env.installDefaultCatalogue();
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        QVERIFY(damaged.seek(0));
        // The first 4096 bytes of the installed file are replaced with one repeated byte.
        damaged.write(QByteArray(4096, '\x5a'));
        break;
    }
    case Setup::NoSiteTable:
        test::createTestCatalogue(env);
        // The catalogue opens but has no site table.
        test::runSql(QStringLiteral("DROP TABLE tblSearch"));
        break;
    }
}

} // namespace

class TestSelfTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stepNumbers_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("step");
        // An empty site table still passes; a missing file, a wrong password and a damaged file
        // stop at step 4, a missing table at step 6.
        QTest::newRow("built catalogue") << Setup::BuiltCatalogue << 0;
        QTest::newRow("empty site table") << Setup::EmptySiteTable << 0;
        QTest::newRow("missing file") << Setup::MissingFile << 4;
        QTest::newRow("wrong password") << Setup::WrongPassword << 4;
        QTest::newRow("damaged file") << Setup::DamagedFile << 4;
        QTest::newRow("no site table") << Setup::NoSiteTable << 6;
    }

    void stepNumbers()
    {
        QFETCH(Setup, setup);
        QFETCH(int, step);
        test::TestEnvironment env;
        test::ScriptedPrompt prompt;
        prepare(env, setup);

        QCOMPARE(catalogue::Check_For_MDAC(), step);

        QVERIFY(prompt.shown().isEmpty());
        const QStringList log = env.errorLogLines();
        if (step == 0) {
            QVERIFY(log.isEmpty());
            return;
        }
        QCOMPARE(log.size(), 1);
        QVERIFY(log[0].contains(QStringLiteral("!#!Program Title: Brambleworx!#!")));
        // The line ends with the function name and lngLine equal to the returned step.
        QVERIFY(log[0].endsWith(QStringLiteral("!#!Function Name: Check_For_MDAC lngLine = %1").arg(step)));
        QVERIFY(!log[0].contains(catalogue::defaultCataloguePassword()));
    }
};

QTEST_MAIN(TestSelfTest)
#include "tst_selftest.moc"
