/*
 * Builds and inspects the catalogue for the update tests and swaps the program's page openers for
 * recorders. A catalogue is made from data/schema.sql in the test's program folder and then filled
 * row by row through one connection. execute, rows and pictureOf each open a catalogue::Connection
 * of their own for a single statement. OpenedPages sets both openers in its constructor and clears
 * them in its destructor, so its lifetime marks the span in which openings are recorded.
 */
#include "update/UpdateFixture.h"

#include "catalogue/Connection.h"
#include "common/Hyperlink.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTest>

namespace bw::test {

void createCatalogue(const TestEnvironment &env)
{
    QFile schema(TestEnvironment::sourcePath(QStringLiteral("data/schema.sql")));
    // QVERIFY only returns from this void helper, so on failure no catalogue is made and the
    // calling test carries on unless it checks QTest::currentTestFailed.
    QVERIFY(schema.open(QIODevice::ReadOnly));
    // The whole schema is read as UTF-8 text and passed along with the catalogue password.
    catalogue::createCatalogue(env.path(QStringLiteral("cSearch.vqd")), catalogue::cataloguePassword(),
                               QString::fromUtf8(schema.readAll()));
}

void createFilledCatalogue(const TestEnvironment &env, const QString &sitesAddress, const QString &databaseAddress,
                           const QString &imagesAddress)
{
    createCatalogue(env);
    // One connection for all rows: each opening derives the key anew, which is slow.
    catalogue::Connection connection;
    const auto insert = [&connection](const QString &sql, const QVariantList &values) {
        // Each row is its own prepared statement, and the values bind in order to its ?
        // placeholders.
        connection.prepare(sql).bindAll(values).run();
    };
    // In column order: the database, images and sites addresses, then the last change time.
    insert(QStringLiteral("INSERT INTO tblSiteData VALUES (?, ?, ?, ?)"),
           {databaseAddress, imagesAddress, sitesAddress, QStringLiteral("2024-01-10 08:00:00")});
    const QString site = QStringLiteral("INSERT INTO tblSearch VALUES (?, ?, ?, ?, ?, ?, ?)");
    // Site 9 carries post data in its fifth column and a bare action address, while 5 and 12 leave
    // that column empty.
    insert(site, {5, QStringLiteral("Alpha"), QStringLiteral("alpha.example"), 1, QString(),
                  QStringLiteral("https://alpha.example/?q=NAKITA"), QStringLiteral("2024-02-01 09:30:00")});
    insert(site, {9, QStringLiteral("Beta"), QStringLiteral("beta.example"), 0, QStringLiteral("q=NAKITA"),
                  QStringLiteral("https://beta.example/search"), QStringLiteral("2024-02-03 17:45:00")});
    insert(site, {12, QStringLiteral("Gamma"), QStringLiteral("gamma.example"), 2, QString(),
                  QStringLiteral("https://gamma.example/?s=NAKITA"), QStringLiteral("2023-12-24 00:00:00")});
    const QString image = QStringLiteral("INSERT INTO tblImage VALUES (?, ?, ?, ?, ?)");
    insert(image, {1, QStringLiteral("Banner"), pictureBytes(Qt::red), QStringLiteral("https://b.example/"),
                   QStringLiteral("2024-01-05 00:00:00")});
    // Splash gets an empty QVariant for its link, where Banner has an address.
    insert(image, {2, QStringLiteral("Splash"), pictureBytes(Qt::blue), QVariant(),
                   QStringLiteral("2024-01-06 00:00:00")});
}

void execute(const QString &sql, const QVariantList &values)
{
    catalogue::Connection connection;
    connection.prepare(sql).bindAll(values).run();
}

QList<QStringList> rows(const QString &sql, int columns)
{
    catalogue::Connection connection;
    catalogue::Statement statement = connection.prepare(sql);
    QList<QStringList> result;
    while (statement.next()) {
        QStringList row;
        for (int column = 0; column < columns; ++column) {
            const QVariant value = statement.value(column);
            // Blobs are shown by their size, so a 10-byte blob reads "10 bytes" and whole rows
            // compare as text.
            if (value.typeId() == QMetaType::QByteArray)
                row.append(QStringLiteral("%1 bytes").arg(value.toByteArray().size()));
            else
                row.append(value.isNull() ? QStringLiteral("NULL") : value.toString());
        }
        result.append(row);
    }
    return result;
}

QByteArray pictureOf(qint64 imageId)
{
    catalogue::Connection connection;
    catalogue::Statement statement = connection.prepare(QStringLiteral("SELECT Image FROM tblImage WHERE IMGID = ?"));
    statement.bind(1, imageId);
    // An id with no row gives an empty array, the same as an empty stored picture.
    return statement.next() ? statement.blob(0) : QByteArray();
}

QByteArray pictureBytes(Qt::GlobalColor colour)
{
    // One colour over 8 by 4 pixels keeps the PNG small, and different colours give pictures a
    // test can tell apart.
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

OpenedPages::OpenedPages()
{
    // desktopOpens is read at each call, so a test can change it between steps.
    setUrlOpener([this](const QUrl &url) {
        outside.append(url.toString());
        return desktopOpens;
    });
    setNewTabHandler([this](const QString &address) { inTabs.append(address); });
}

OpenedPages::~OpenedPages()
{
    // Empty functions are set so the openers no longer call into this object after it is gone.
    setUrlOpener({});
    setNewTabHandler({});
}

} // namespace bw::test
