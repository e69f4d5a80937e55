/*
 * Tests a settings store that takes registry-style calls and keeps its data in a JSON file. Each
 * key path, such as HKEY_LOCAL_MACHINE\SOFTWARE\..., is a top-level member of the file's object
 * and holds name-to-text pairs. Every test makes its own test::TestEnvironment and reaches the
 * file through settingsFile(); storedFile and writeFile inspect or plant the raw JSON behind the
 * store's back. The cases cover round trips, values that read as the default, blank names that
 * raise AppError, keys made for a whole path, a failed write under a lowered file-size limit, two
 * writing threads, WriteBatch, outside edits and an unparseable file.
 */
#include "common/AppError.h"
#include "settings/RegistryStore.h"
#include "support/FileWrites.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/resource.h>

using namespace bw;
using namespace bw::registry;

namespace {

const QString app = QStringLiteral("Brambleworx");
const QString section = QStringLiteral("Settings");
// SaveRegSetting and GetRegSetting called with app and section read and write under this key, as
// readsBackWhatWasSaved checks in the file itself.
const QString keyPath = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Thornvale Ltd\\Brambleworx\\Settings");

QJsonObject storedFile(const test::TestEnvironment &env)
{
    QFile file(env.settingsFile());
    // A missing file gives an empty object, and so do unparseable bytes, since
    // QJsonDocument::fromJson then returns a null document.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void writeFile(const test::TestEnvironment &env, const QJsonObject &store)
{
    QFile file(env.settingsFile());
    // QVERIFY inside a helper returns only from the helper; the failure is recorded and the
    // calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(store).toJson());
}

// Makes every file write beyond a few bytes fail, as a full disk does, even for root.
class DiskFull
{
public:
    DiskFull()
    {
        // The current limits are saved first so the destructor can put them back.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // test process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Copying the saved limits keeps the hard limit and lowers only the soft one, which needs
        // no privilege.
        rlimit tiny = m_saved;
        tiny.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~DiskFull()
    {
        // The limit is restored before the old handler, so no write can pass the limit while
        // SIGXFSZ could again end the process.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved {};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

class TestRegistryStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsBackWhatWasSaved()
    {
        test::TestEnvironment env;
        // The surrounding spaces are kept both in the read and in the file; only all-blank text is
        // treated as empty.
        SaveRegSetting(app, section, QStringLiteral("LastSearch"), QStringLiteral("  Notepad++  "));
        QCOMPARE(GetRegSetting(app, section, QStringLiteral("LastSearch"), QStringLiteral("dflt")),
                 QStringLiteral("  Notepad++  "));
        QCOMPARE(storedFile(env).value(keyPath).toObject().value(QStringLiteral("LastSearch")).toString(),
                 QStringLiteral("  Notepad++  "));
    }

    void blankOrForeignValuesReadAsDefault_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("expected");
        // Undefined stands for no Height entry at all, since the test skips the insert for it.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "dflt";
        QTest::newRow("empty") << QJsonValue(QString()) << "dflt";
        QTest::newRow("spaces") << QJsonValue(QStringLiteral("   ")) << "dflt";
        // Only JSON strings count as stored text; numbers and arrays read as the default.
        QTest::newRow("number (not text)") << QJsonValue(42) << "dflt";
        QTest::newRow("list (not text)") << QJsonValue(QJsonArray {QStringLiteral("a")}) << "dflt";
        // Text is cut at its first NUL, so a leading NUL leaves nothing and the read falls back to
        // the default.
        QTest::newRow("NUL inside") << QJsonValue(QStringLiteral("abc") + QChar(u'\0') + QStringLiteral("def")) << "abc";
        QTest::newRow("leading NUL") << QJsonValue(QString(QChar(u'\0')) + QStringLiteral("def")) << "dflt";
    }

    void blankOrForeignValuesReadAsDefault()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(QString, expected);
        test::TestEnvironment env;
        QJsonObject key;
        if (!stored.isUndefined())
            key.insert(QStringLiteral("Height"), stored);
        writeFile(env, QJsonObject {{keyPath, key}});
        QCOMPARE(GetRegSetting(app, section, QStringLiteral("Height"), QStringLiteral("dflt")), expected);
    }

    void nulSurvivesTheFile()
    {
        test::TestEnvironment env;
        SaveRegSetting(app, section, QStringLiteral("Left"), QStringLiteral("12") + QChar(u'\0') + QStringLiteral("34"));
        // A value saved with a NUL reads back as the part before it, the same cut applied to a
        // planted value.
        QCOMPARE(GetRegSetting(app, section, QStringLiteral("Left"), QString()), QStringLiteral("12"));
    }

    void blankNames_data()
    {
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("sectionName");
        QTest::addColumn<QString>("key");
        // A key or app name made only of whitespace counts as blank, just like the empty section.
        QTest::newRow("blank key") << app << section << "   ";
        QTest::newRow("empty section") << app << "" << "Height";
        QTest::newRow("blank app") << " " << section << "Height";
    }

    void blankNames()
    {
        QFETCH(QString, appName);
        QFETCH(QString, sectionName);
        QFETCH(QString, key);
        test::TestEnvironment env;
        // A valid value is stored first so the last check can show that the rejected save changed
        // nothing.
        SaveRegSetting(app, section, QStringLiteral("Height"), QStringLiteral("9000"));

        // A read with blank names does not raise; it returns the default.
        QCOMPARE(GetRegSetting(appName, sectionName, key, QStringLiteral("dflt")), QStringLiteral("dflt"));
        try {
            SaveRegSetting(appName, sectionName, key, QStringLiteral("1"));
            QFAIL("a blank name must raise");
        } catch (const AppError &error) {
            // The number, source and message are each compared exactly.
            QCOMPARE(error.number(), -2147220991);
            QCOMPARE(error.source(), QStringLiteral("basRegistry.SaveRegSetting"));
            QCOMPARE(error.description(), QStringLiteral("One or more parameters were missing information."));
        }
        QCOMPARE(GetRegSetting(app, section, QStringLiteral("Height"), QString()), QStringLiteral("9000"));
    }

    void writeCreatesEveryKeyOnThePath()
    {
        test::TestEnvironment env;
        WriteRegValue(localMachine, QStringLiteral("SOFTWARE\\Maker\\App\\Deep\\Section"), QStringLiteral("V"),
                      QStringLiteral("x"));
        const QJsonObject store = storedFile(env);
        // Each ancestor is its own top-level member keyed by its full path, not a nested object.
        for (const char *path : {"HKEY_LOCAL_MACHINE\\SOFTWARE", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker",
                                 "HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\App", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\App\\Deep",
                                 "HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\App\\Deep\\Section"})
            QVERIFY2(store.value(QString::fromLatin1(path)).isObject(), path);
        QCOMPARE(ReadRegValue(localMachine, QStringLiteral("SOFTWARE\\Maker\\App\\Deep\\Section"), QStringLiteral("V")),
                 std::optional<QString>(QStringLiteral("x")));
    }

    void emptyWriteClearsToDefault()
    {
        test::TestEnvironment env;
        SaveRegSetting(app, section, QStringLiteral("Width"), QStringLiteral("12000"));
        SaveRegSetting(app, section, QStringLiteral("Width"), QString());
        // An empty save leaves an empty string in the file instead of removing the name, and the
        // read then gives the caller's default.
        QCOMPARE(storedFile(env).value(keyPath).toObject().value(QStringLiteral("Width")), QJsonValue(QString()));
        QCOMPARE(GetRegSetting(app, section, QStringLiteral("Width"), QStringLiteral("10800")), QStringLiteral("10800"));
    }

    void failedWriteLeavesTheOldFileIntact()
    {
        test::TestEnvironment env;
        SaveRegSetting(app, section, QStringLiteral("Height"), QStringLiteral("8000"));
        QFile file(env.settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        {
            DiskFull full;
            // No try block surrounds this save, so the failed write must return without an
            // exception. The limit is lifted again when full leaves scope, before the checks
            // below.
            SaveRegSetting(app, section, QStringLiteral("Height"), QStringLiteral("9999"));
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Equal bytes show the old file was neither truncated nor partly rewritten.
        QCOMPARE(file.readAll(), before);
        // The store still reports 8000, so the value that failed to reach the disk is not served
        // from memory either.
        QCOMPARE(GetRegSetting(app, section, QStringLiteral("Height"), QString()), QStringLiteral("8000"));
    }

    void writersOnTwoThreadsLoseNothing()
    {
        // The update steps store LastUpdateDelete on their own thread while the
        // window may be saving its settings.
        test::TestEnvironment env;
        constexpr int perWriter = 100;
        const auto writeKeys = [](const QString &prefix) {
            for (int i = 0; i < perWriter; ++i)
                SaveRegSetting(app, section, prefix + QString::number(i), QString::number(i));
        };
        // QThread::create binds the Update prefix as the lambda's argument on the worker thread.
        std::unique_ptr<QThread> worker(QThread::create(writeKeys, QStringLiteral("Update")));
        worker->start();
        writeKeys(QStringLiteral("Window"));
        // wait() with no deadline returns true once the worker has finished.
        QVERIFY(worker->wait());

        const QJsonObject stored = storedFile(env).value(keyPath).toObject();
        // 200 distinct names, 100 from each writer, show that no save overwrote the file with a
        // copy lacking the other thread's keys.
        QCOMPARE(stored.size(), 2 * perWriter);
        QCOMPARE(stored.value(QStringLiteral("Update99")), QJsonValue(QStringLiteral("99")));
        QCOMPARE(stored.value(QStringLiteral("Window0")), QJsonValue(QStringLiteral("0")));
    }

    void batchWritesOnceAndReadsItsOwnWrites()
    {
        test::TestEnvironment env;
        SaveRegSetting(app, section, QStringLiteral("Height"), QStringLiteral("8000"));
        // FileWrites counts writes to the settings file from here on, so the seed save above is
        // not counted.
        test::FileWrites writes(env.settingsFile());
        {
            // Saves made while batch lives are held back and written in one go when it is
            // destroyed; only its lifetime matters.
            const WriteBatch batch;
            SaveRegSetting(app, section, QStringLiteral("Height"), QStringLiteral("7000"));
            SaveRegSetting(app, section, QStringLiteral("Width"), QStringLiteral("9000"));
            // Reads inside the batch see the pending 7000 while the file still holds 8000.
            QCOMPARE(GetRegSetting(app, section, QStringLiteral("Height"), QString()), QStringLiteral("7000"));
            QCOMPARE(writes.count(), 0);
            QCOMPARE(storedFile(env).value(keyPath).toObject().value(QStringLiteral("Height")), QJsonValue("8000"));
        }
        // Two saves produce exactly one write.
        QCOMPARE(writes.count(), 1);
        const QJsonObject key = storedFile(env).value(keyPath).toObject();
        QCOMPARE(key.value(QStringLiteral("Height")), QJsonValue("7000"));
        QCOMPARE(key.value(QStringLiteral("Width")), QJsonValue("9000"));
    }

    // The file is kept in memory, but a change made to it from outside is seen.
    void outsideChangeIsRead()
    {
        test::TestEnvironment env;
        writeFile(env, QJsonObject {{keyPath, QJsonObject {{QStringLiteral("Height"), QStringLiteral("6000")}}}});
        QCOMPARE(GetRegSetting(app, section, QStringLiteral("Height"), QString()), QStringLiteral("6000"));
        // The file is replaced behind the store after the store has already read it once.
        writeFile(env, QJsonObject {{keyPath, QJsonObject {{QStringLiteral("Height"), QStringLiteral("12500")}}}});
        QCOMPARE(GetRegSetting(app, section, QStringLiteral("Height"), QString()), QStringLiteral("12500"));
        SaveRegSetting(app, section, QStringLiteral("Width"), QStringLiteral("9000"));
        const QJsonObject key = storedFile(env).value(keyPath).toObject();
        // Height keeps the outside 12500 after the Width save, so the save builds on the file as
        // it now is and not on an earlier copy.
        QCOMPARE(key.value(QStringLiteral("Height")), QJsonValue("12500"));
        QCOMPARE(key.value(QStringLiteral("Width")), QJsonValue("9000"));
    }

    void damagedFileIsKeptAside()
    {
        test::TestEnvironment env;
        {
            QFile file(env.settingsFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{ not json");
        }
        // Unparseable content reads as the caller's default instead of raising.
        QCOMPARE(GetRegSetting(app, section, QStringLiteral("Height"), QStringLiteral("8000")), QStringLiteral("8000"));
        SaveRegSetting(app, section, QStringLiteral("Height"), QStringLiteral("7000"));
        QCOMPARE(GetRegSetting(app, section, QStringLiteral("Height"), QString()), QStringLiteral("7000"));
        // The damaged bytes are kept beside the settings file with .damaged appended, while the
        // save writes a fresh file.
        QFile kept(env.settingsFile() + QStringLiteral(".damaged"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("{ not json"));
    }
};

QTEST_MAIN(TestRegistryStore)
#include "tst_registrystore.moc"
