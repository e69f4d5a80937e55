/*
 * Checks how the catalogue's cipher key is made from the password and the file. cipherKeyFor must
 * give raw-key text that opens the file the password made, and the reverse; a remade file must get
 * a different key; a file too short to hold a salt is keyed with the password itself; and a wrong
 * password must fail with the cipher's error. runKeyed goes straight to the SQLCipher API so the
 * key is tested apart from Connection, while siteName reads back through Connection.
 */
#include "CatalogueFixture.h"

#include "catalogue/CatalogueKey.h"
#include "catalogue/Connection.h"
#include "common/AppError.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTest>

#include <sqlcipher/sqlite3.h>

using namespace bw;

namespace {

// The catalogue's password, which the test catalogues are made with.
QByteArray password()
{
    return catalogue::defaultCataloguePassword().toUtf8();
}

// Opens the file with the cipher's own API, keyed with key (a password, or the
// raw-key text), and runs sql; the cipher's result code. The first value the
// statement returns goes to firstValue.
int runKeyed(const QString &path, const QByteArray &key, const char *sql, QString *firstValue = nullptr)
{
    sqlite3 *db = nullptr;
    // The open flags include no create flag, so a missing file fails here and the key and
    // statement are skipped; sqlite3_close still runs and does nothing on a null handle.
    int result = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (result == SQLITE_OK) {
        // The key must be set before the first statement; it is only checked when sqlite3_exec
        // reads the file, so a wrong key shows up as that call's SQLITE_NOTADB.
        sqlite3_key(db, key.constData(), int(key.size()));
        const auto keepFirst = [](void *target, int columns, char **values, char **) {
            auto *value = static_cast<QString *>(target);
            // Only the first row's first value is kept: once value is set, later rows leave it
            // alone, and a NULL value leaves it empty for the next row. Returning 0 lets
            // sqlite3_exec go on.
            if (value && value->isNull() && columns > 0 && values[0])
                *value = QString::fromUtf8(values[0]);
            return 0;
        };
        result = sqlite3_exec(db, sql, keepFirst, firstValue, nullptr);
    }
    sqlite3_close(db);
    return result;
}

QString siteName(const QString &path)
{
    catalogue::Connection connection(path, catalogue::defaultCataloguePassword());
    catalogue::Statement rows = connection.prepare(QStringLiteral("SELECT SearchName FROM tblSearch"));
    return rows.next() ? rows.text(0) : QString();
}

} // namespace

class TestCatalogueKey : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void derivedKeyOpensWhatThePasswordMadeAndBack()
    {
        test::TestEnvironment env;
        test::createTestCatalogue(env);
        const QString path = catalogue::cataloguePath();

        const QByteArray key = catalogue::cipherKeyFor(path, password());
        QVERIFY(key.startsWith("x'"));
        // Two characters for x', 64 hex digits for a 32-byte key, and one for the closing quote.
        QCOMPARE(key.size(), 2 + 64 + 1);
        // The password text itself must not show up inside the key.
        QVERIFY(!key.contains(password()));
        QCOMPARE(runKeyed(path, key, "SELECT count(*) FROM tblSearch"), SQLITE_OK);
        // Written under the derived key, read under the password.
        QCOMPARE(runKeyed(path, key,
                          "INSERT INTO tblSearch(SearchID,SearchName,SearchURL,SearchType,LastUpdate) "
                          "VALUES(1,'Written raw','w.example',1,'2025-01-15 00:00:00')"),
                 SQLITE_OK);
        QString written;
        // Reading with the plain password what was written under the derived key shows both lead
        // the cipher to the same key.
        QCOMPARE(runKeyed(path, password(), "SELECT SearchName FROM tblSearch", &written), SQLITE_OK);
        QCOMPARE(written, QStringLiteral("Written raw"));

        // The cipher checks the key it is handed: another password's key is refused.
        QCOMPARE(runKeyed(path, catalogue::cipherKeyFor(path, "notthepassword"), "SELECT count(*) FROM tblSearch"),
                 SQLITE_NOTADB);
    }

    void catalogueReplacedByOneWithAnotherSaltOpens()
    {
        test::TestEnvironment env;
        test::createTestCatalogue(env);
        test::addSite(1, QStringLiteral("First file"), QStringLiteral("a.example"), 1);
        const QString path = catalogue::cataloguePath();
        const QByteArray firstKey = catalogue::cipherKeyFor(path, password());

        // A file made anew gets a salt of its own, so the key must be derived from each file and
        // differ from the first one.
        QVERIFY(QFile::remove(path));
        test::createTestCatalogue(env);
        test::addSite(2, QStringLiteral("Second file"), QStringLiteral("b.example"), 1);

        const QByteArray secondKey = catalogue::cipherKeyFor(path, password());
        QVERIFY(secondKey != firstKey);
        QCOMPARE(runKeyed(path, secondKey, "SELECT count(*) FROM tblSearch"), SQLITE_OK);
        // Only the second file's row is there, so nothing of the removed file survived.
        QCOMPARE(siteName(path), QStringLiteral("Second file"));
    }

    void fileWithoutSaltIsKeyedWithThePassword_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("present");
        // The first two rows have the same empty content; present decides whether a file exists at
        // all.
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        // Fewer bytes than a salt takes, so there is no salt to derive a key from.
        QTest::newRow("shorter than a salt") << QByteArray("fifteen bytes..") << true;
    }
    void fileWithoutSaltIsKeyedWithThePassword()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, present);
        test::TestEnvironment env;
        const QString path = catalogue::cataloguePath();
        if (present) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // The cipher makes the salt of a new file itself.
        QCOMPARE(catalogue::cipherKeyFor(path, password()), password());
    }

    void wrongPasswordFailsAsBefore()
    {
        test::TestEnvironment env;
        test::createTestCatalogue(env);
        const QString path = catalogue::cataloguePath();
        // Connection must throw an AppError carrying SQLITE_NOTADB, SQLite's own text for it and
        // the source "SQLCipher".
        try {
            catalogue::Connection connection(path, QStringLiteral("notthepassword"));
            QFAIL("A wrong password opened the catalogue");
        } catch (const AppError &error) {
            QCOMPARE(error.number(), SQLITE_NOTADB);
            QCOMPARE(error.description(), QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB)));
            QCOMPARE(error.source(), QStringLiteral("SQLCipher"));
        }
        // The right one still opens after it.
        QCOMPARE(siteName(path), QString());
    }
};

QTEST_MAIN(TestCatalogueKey)
#include "tst_cataloguekey.moc"
