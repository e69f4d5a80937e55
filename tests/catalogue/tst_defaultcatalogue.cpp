/*
 * Checks the catalogue the build ships. Its bytes must not read as a plain SQLite file, and
 * neither an empty nor a wrong password may open it. With the right password it must hold the four
 * tables with their columns in order, enough search sites of each type with well-formed fields,
 * the two pictures, one row of update addresses and no user GUID. Each test opens its own
 * Connection on m_file, and none of them writes to it.
 */
#include "catalogue/Connection.h"
#include "common/AppError.h"
#include "common/MakerAddresses.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QImage>
#include <QTest>
#include <QUrl>

using namespace bw;
using namespace bw::catalogue;

// The catalogue that the build makes from data/ and that the program ships with.
class TestDefaultCatalogue : public QObject
{
    Q_OBJECT

private:
    // Path of the shipped file, taken from the test environment; every test only reads it.
    const QString m_file = test::TestEnvironment::defaultCatalogue();

    // Gives the first column of every row as text, or an empty list when there are no rows.
    static QStringList column(Connection &connection, const QString &sql)
    {
        Statement rows = connection.prepare(sql);
        QStringList values;
        while (rows.next())
            values.append(rows.text(0));
        return values;
    }

private Q_SLOTS:
    void cannotBeReadWithoutThePassword()
    {
        QFile raw(m_file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // A plain SQLite file begins with this header; its absence, and that of readable table
        // names and site text, show the bytes are encrypted.
        QVERIFY(!bytes.startsWith("SQLite format 3"));
        QVERIFY(!bytes.contains("sourceforge"));
        QVERIFY(!bytes.contains("tblSearch"));

        // Both an empty password and a wrong one must make the Connection throw.
        for (const QString &password : {QString(), QStringLiteral("ourwalrushasgoat")})
            QVERIFY_THROWS_EXCEPTION(AppError, Connection(m_file, password));
    }

    void holdsTheFourTablesWithTheirFields_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("tblSearch") << "tblSearch"
                                   << QStringList {"SearchID", "SearchName", "SearchURL", "SearchType", "PostData",
                                                   "ActionURL", "LastUpdate"};
        QTest::newRow("tblImage") << "tblImage" << QStringList {"IMGID", "ImageName", "Image", "ImageLink", "LastUpdate"};
        QTest::newRow("tblGUID") << "tblGUID" << QStringList {"User_GUID"};
        QTest::newRow("tblSiteData") << "tblSiteData"
                                     << QStringList {"SiteUpdateDB", "SiteUpdateIMG", "SiteUpdateURLs", "LastUpdate"};
    }

    void holdsTheFourTablesWithTheirFields()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        Connection connection(m_file, defaultCataloguePassword());
        Statement info = connection.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        QStringList names;
        // table_info gives one row per column in declared order, with the name in column 1, so the
        // comparison checks the order as well as the names.
        while (info.next())
            names.append(info.text(1));
        QCOMPARE(names, fields);
    }

    void sitesAreUsable()
    {
        Connection connection(m_file, defaultCataloguePassword());
        const auto count = [&](int type) {
            Statement rows = connection.prepare(QStringLiteral("SELECT COUNT(*) FROM tblSearch WHERE SearchType = ?"));
            rows.bind(1, type);
            // COUNT always gives one row, so a single next() reaches it.
            rows.next();
            return rows.integer(0);
        };
        // Types 0 and 1 are also checked row by row below; type 2 is only counted.
        QVERIFY(count(1) >= 30);
        QVERIFY(count(0) >= 3);
        QVERIFY(count(2) >= 1);

        Statement sites =
            connection.prepare(QStringLiteral("SELECT SearchName,SearchURL,SearchType,PostData,ActionURL,LastUpdate "
                                              "FROM tblSearch WHERE SearchType IN (0,1)"));
        while (sites.next()) {
            const QString name = sites.text(0);
            const QUrl action(sites.text(4));
            QVERIFY2(!name.isEmpty() && !sites.text(1).isEmpty(), qPrintable(name));
            // The http prefix lets both http and https action addresses pass.
            QVERIFY2(action.isValid() && action.scheme().startsWith(QStringLiteral("http")), qPrintable(name));
            // A type 1 site must carry NAKITA in ActionURL, a type 0 site in PostData.
            const QString termCarrier = sites.integer(2) == 1 ? sites.text(4) : sites.text(3);
            QVERIFY2(termCarrier.contains(QStringLiteral("NAKITA")), qPrintable(name));
            // LastUpdate has to parse in exactly this form; any other form gives an invalid date.
            QVERIFY2(QDateTime::fromString(sites.text(5), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid(),
                     qPrintable(name));
        }
    }

    void picturesAddressesAndNoGuid()
    {
        Connection connection(m_file, defaultCataloguePassword());
        Statement images =
            connection.prepare(QStringLiteral("SELECT ImageName,Image,ImageLink FROM tblImage ORDER BY ImageName"));
        QVERIFY(images.next());
        QCOMPARE(images.text(0), QStringLiteral("Banner"));
        // The blob must decode as an image of 468 by 60 pixels.
        QCOMPARE(QImage::fromData(images.blob(1)).size(), QSize(468, 60));
        QCOMPARE(images.text(2), maker::bannerLink);
        // The banner link must point at a host under the reserved .example domain.
        QVERIFY(QUrl(images.text(2)).host().endsWith(QStringLiteral(".example")));
        QVERIFY(images.next());
        QCOMPARE(images.text(0), QStringLiteral("Splash"));
        QCOMPARE(QImage::fromData(images.blob(1)).size(), QSize(500, 300));
        QVERIFY(!images.next());

        // tblSiteData must hold exactly one row whose three addresses match the maker constants.
        Statement siteData = connection.prepare(
            QStringLiteral("SELECT SiteUpdateDB,SiteUpdateIMG,SiteUpdateURLs FROM tblSiteData"));
        QVERIFY(siteData.next());
        QCOMPARE(siteData.text(0), maker::updateDatabase);
        QCOMPARE(siteData.text(1), maker::updateImages);
        QCOMPARE(siteData.text(2), maker::updateSites);
        QVERIFY(!siteData.next());

        // tblGUID must be empty in the shipped file.
        QCOMPARE(column(connection, QStringLiteral("SELECT User_GUID FROM tblGUID")), QStringList());
    }
};

QTEST_MAIN(TestDefaultCatalogue)
#include "tst_defaultcatalogue.moc"
