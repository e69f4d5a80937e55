/*
 * Tests pictures kept in tblImage: how a file's bytes are split into chunks and saved by
 * SaveImage, read back by LoadImage, shown on a QLabel by GetImageFromDB with the banner link it
 * sets, and copied from sample files by Swap_Images. init gives every test a fresh temporary
 * folder through TMPDIR and clears the banner link and user GUID, shared program state, so tests
 * can check that showing a picture leaves the folder empty and that BannerLink starts from a known
 * value. Most tests also check that the error log holds exactly the lines each failure should
 * write.
 */
#include "CatalogueFixture.h"

#include "catalogue/Connection.h"
#include "catalogue/ProgramState.h"
#include "catalogue/StoredImageLabel.h"
#include "catalogue/StoredImages.h"
#include "common/MakerAddresses.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

using namespace bw;
using namespace bw::catalogue;

namespace {

// Bytes of a picture already stored, expected to survive a save that has nothing to write.
const QByteArray oldPicture("old picture bytes");

// Random content, so a chunk written in the wrong place or order would not match.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// LastUpdate is fixed; only the other four columns differ between rows.
void addImage(qint64 id, const QString &name, const QVariant &bytes, const QVariant &link)
{
    test::runSql(QStringLiteral("INSERT INTO tblImage(IMGID,ImageName,Image,ImageLink,LastUpdate) "
                                "VALUES(?,?,?,?,'2025-01-15 00:00:00')"),
                 {id, name, bytes, link});
}

// Opens its own Connection; an absent row gives an empty array.
QByteArray storedImage(qint64 id)
{
    Connection connection;
    Statement row = connection.prepare(QStringLiteral("SELECT Image FROM tblImage WHERE IMGID = ?"));
    row.bind(1, id);
    return row.next() ? row.blob(0) : QByteArray();
}

} // namespace

class TestStoredImages : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_temp;

private Q_SLOTS:
    void init()
    {
        // Each test has its own temporary folder, to show that pictures leave it alone.
        m_temp.reset();
        qunsetenv("TMPDIR");
        m_temp = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", m_temp->path().toLocal8Bit());
        // Clearing these keeps a banner link or GUID set by one test from reaching the next.
        setBannerLink(QString());
        setUserGUID(QString());
    }

    void chunkOrder_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QList<qint64>>("chunks");
        // Worked: 2500 = 452 + 2 × 1024, and the 452-byte remainder comes first, then the full
        // blocks.
        QTest::newRow("2500: fragment then two blocks") << qint64(2500) << QList<qint64> {452, 1024, 1024};
        // An exact multiple of 1024 has no fragment.
        QTest::newRow("2048: two blocks") << qint64(2048) << QList<qint64> {1024, 1024};
        QTest::newRow("1023: fragment only") << qint64(1023) << QList<qint64> {1023};
        // Zero length gives no chunks at all.
        QTest::newRow("empty") << qint64(0) << QList<qint64> {};
    }

    void chunkOrder()
    {
        QFETCH(qint64, length);
        QFETCH(QList<qint64>, chunks);
        QCOMPARE(imageChunkSizes(length), chunks);
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("size");
        // The three sizes cover a fragment with blocks, blocks only, and a fragment only.
        QTest::newRow("2500 bytes") << 2500;
        QTest::newRow("2048 bytes") << 2048;
        QTest::newRow("1 byte") << 1;
    }

    void roundTrip()
    {
        QFETCH(int, size);
        test::TestEnvironment env;
        test::createTestCatalogue(env);
        // An old picture is stored first, so the check shows that the save replaces it.
        addImage(1, QStringLiteral("Banner"), oldPicture, QVariant());
        const QByteArray picture = randomBytes(size);
        const QString source = env.path(QStringLiteral("source.gif"));
        writeFile(source, picture);

        {
            // The Connection lives only for the block and ends before storedImage opens another.
            Connection connection;
            SaveImage(connection, 1, source);
        }
        QCOMPARE(storedImage(1), picture);

        // LoadImage on the stored field gives back the original bytes.
        QCOMPARE(LoadImage(storedImage(1)), picture);
        QVERIFY(env.errorLogLines().isEmpty());
    }

    void nothingToSaveLeavesTheField_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("logLines");
        // An empty file and an empty path leave the old bytes without a log line; a missing file
        // leaves them too but logs one SaveImage line.
        QTest::newRow("empty file") << "empty.gif" << 0;
        QTest::newRow("no path") << "" << 0;
        QTest::newRow("missing file") << "missing.gif" << 1;
    }

    void nothingToSaveLeavesTheField()
    {
        QFETCH(QString, file);
        QFETCH(int, logLines);
        test::TestEnvironment env;
        test::createTestCatalogue(env);
        addImage(1, QStringLiteral("Banner"), oldPicture, QVariant());
        // Written for every row, though only the first row names it.
        writeFile(env.path(QStringLiteral("empty.gif")), QByteArray());

        {
            Connection connection;
            // An empty path is passed as a null QString rather than joined onto the folder.
            SaveImage(connection, 1, file.isEmpty() ? QString() : env.path(file));
        }

        QCOMPARE(storedImage(1), oldPicture);
        const QStringList log = env.errorLogLines();
        QCOMPARE(log.size(), logLines);
        if (logLines)
            QVERIFY(log[0].endsWith(QStringLiteral("!#!Function Name: SaveImage")));
    }

    void anotherUsersFileInTheTemporaryFolderBlocksNothing()
    {
        test::TestEnvironment env;
        test::createTestCatalogue(env);
        // Banner.gif from the test data is 468 by 60, the size checked below.
        addImage(1, QStringLiteral("Banner"), readAll(test::TestEnvironment::sourcePath(QStringLiteral("data/Banner.gif"))),
                 QVariant());
        // What another user can leave under the name a picture once passed through.
        QVERIFY(QDir(m_temp->path()).mkpath(QStringLiteral("Banner.tmp/kept")));
        // The folder's listing before the call, compared afterwards to show that GetImageFromDB
        // neither removed the directory nor left new entries.
        const QStringList before = QDir(m_temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        // Called without a label, it still returns the picture.
        QCOMPARE(GetImageFromDB(QStringLiteral("Banner")).size(), QSize(468, 60));
        QCOMPARE(QDir(m_temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(env.errorLogLines().isEmpty());
    }

    void loadImageOfNullFieldFails()
    {
        test::TestEnvironment env;
        // A null field returns empty bytes and logs one LoadImage line.
        QCOMPARE(LoadImage(QVariant()), QByteArray());
        const QStringList log = env.errorLogLines();
        QCOMPARE(log.size(), 1);
        QVERIFY(log[0].endsWith(QStringLiteral("!#!Function Name: LoadImage")));
    }

    void bannerLinkRules_data()
    {
        const QString guid = QStringLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("askedName");
        QTest::addColumn<QVariant>("link");
        QTest::addColumn<QString>("expected");
        // Every "<GUID>" is replaced with the user GUID, while the lower-case "<guid>" is left as
        // it is.
        QTest::newRow("banner, placeholder twice")
            << "Banner" << "Banner" << QVariant(QStringLiteral("https://ads.example/?a=<GUID>&b=<GUID>&c=<guid>"))
            << QStringLiteral("https://ads.example/?a=%1&b=%1&c=<guid>").arg(guid);
        // The stored name is matched without letter case.
        QTest::newRow("banner asked in lower case") << "Banner" << "banner" << QVariant(QStringLiteral("https://ads.example/"))
                                                    << "https://ads.example/";
        // An empty link sets the maker's home page.
        QTest::newRow("banner, empty link") << "Banner" << "Banner" << QVariant(QString()) << maker::homePage;
        // A null link, a link that is not a web address, and any picture not named Banner leave
        // the link set before the call.
        QTest::newRow("banner, null link") << "Banner" << "Banner" << QVariant() << "previous";
        QTest::newRow("banner, not a web address") << "Banner" << "Banner" << QVariant(QStringLiteral("file:///etc/passwd"))
                                                   << "previous";
        QTest::newRow("splash never") << "Splash" << "Splash" << QVariant(QStringLiteral("https://splash.example/<GUID>"))
                                      << "previous";
    }

    void bannerLinkRules()
    {
        QFETCH(QString, storedName);
        QFETCH(QString, askedName);
        QFETCH(QVariant, link);
        QFETCH(QString, expected);
        test::TestEnvironment env;
        test::createTestCatalogue(env);
        addImage(1, storedName, readAll(test::TestEnvironment::sourcePath(QStringLiteral("data/Banner.gif"))), link);
        setUserGUID(QStringLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"));
        // The "previous" value shows whether GetImageFromDB changed the link.
        setBannerLink(QStringLiteral("previous"));

        QLabel picture;
        GetImageFromDB(askedName, &picture);

        QCOMPARE(BannerLink(), expected);
        QCOMPARE(picture.pixmap().size(), QSize(468, 60));
        // The picture is shown without leaving a file in the temporary folder.
        QVERIFY(QDir(m_temp->path()).entryList(QDir::Files).isEmpty());
        QVERIFY(env.errorLogLines().isEmpty());
    }

    void missingRowOrBadPictureKeepsTheLabel_data()
    {
        QTest::addColumn<QString>("askedName");
        QTest::addColumn<int>("logLines");
        // No row and a quoted name both match nothing and log nothing; bytes that are not a
        // picture log one line.
        QTest::newRow("no such row") << "Logo" << 0;
        QTest::newRow("not a picture") << "Broken" << 1;
        // The quotes are taken as part of the name looked up, so no row matches.
        QTest::newRow("quote in the name") << "Banner' OR '1'='1" << 0;
    }

    void missingRowOrBadPictureKeepsTheLabel()
    {
        QFETCH(QString, askedName);
        QFETCH(int, logLines);
        test::TestEnvironment env;
        test::createTestCatalogue(env);
        addImage(1, QStringLiteral("Banner"), readAll(test::TestEnvironment::sourcePath(QStringLiteral("data/Banner.gif"))),
                 QStringLiteral("https://ads.example/"));
        addImage(2, QStringLiteral("Broken"), QByteArray("not a picture"), QVariant());
        setBannerLink(QStringLiteral("previous"));

        QLabel picture;
        // The label's picture before the call; every row must leave this 10 by 10 pixmap in place.
        QPixmap designTime(10, 10);
        designTime.fill(Qt::green);
        picture.setPixmap(designTime);
        GetImageFromDB(askedName, &picture);

        QCOMPARE(picture.pixmap().size(), QSize(10, 10));
        // The Banner row's link is not applied either, since the asked name finds no picture.
        QCOMPARE(BannerLink(), QStringLiteral("previous"));
        QVERIFY(QDir(m_temp->path()).entryList(QDir::Files).isEmpty());
        QCOMPARE(env.errorLogLines().size(), logLines);
    }

    void swapImages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sample");
        // The kind is matched without letter case; a kind other than banner or splash leaves
        // img.tmp as it was.
        QTest::newRow("banner") << "Banner" << "Banner.gif";
        QTest::newRow("splash, any case") << "SPLASH" << "Splash.gif";
        QTest::newRow("other kind") << "logo" << "";
    }

    void swapImages()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sample);
        test::TestEnvironment env;
        // Copies both samples into the program folder's samples directory, which Swap_Images reads
        // from.
        QDir(env.programFolder()).mkdir(QStringLiteral("samples"));
        for (const QString &name : {QStringLiteral("Banner.gif"), QStringLiteral("Splash.gif")})
            QVERIFY(QFile::copy(test::TestEnvironment::sourcePath(QStringLiteral("data/") + name),
                                env.path(QStringLiteral("samples/") + name)));
        // img.tmp holds other bytes first, so a copy over it can be seen.
        writeFile(env.path(QStringLiteral("img.tmp")), "previous download");

        Swap_Images(kind);

        // With no sample for the kind, img.tmp must still hold the earlier bytes.
        const QByteArray expected = sample.isEmpty()
            ? QByteArray("previous download")
            : readAll(test::TestEnvironment::sourcePath(QStringLiteral("data/") + sample));
        QCOMPARE(readAll(env.path(QStringLiteral("img.tmp"))), expected);
        QVERIFY(env.errorLogLines().isEmpty());
    }

    void swapImagesWithoutSampleKeepsImgTmp()
    {
        test::TestEnvironment env;
        // No samples folder is made here.
        writeFile(env.path(QStringLiteral("img.tmp")), "previous download");

        Swap_Images(QStringLiteral("banner"));

        // The missing sample leaves img.tmp unchanged and logs one Swap_Images line.
        QCOMPARE(readAll(env.path(QStringLiteral("img.tmp"))), QByteArray("previous download"));
        const QStringList log = env.errorLogLines();
        QCOMPARE(log.size(), 1);
        QVERIFY(log[0].endsWith(QStringLiteral("!#!Function Name: Swap_Images")));
    }
};

QTEST_MAIN(TestStoredImages)
#include "tst_storedimages.moc"
