// The update server's reading of its catalogue folder, without the HTTP side.

#include "CatalogueFolder.h"
#include "ServerCatalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace bw::updateserver;

namespace {

// siteRow follows this column order: id, name, URL, kind, post data, action URL, date.
const QByteArray sitesHeader = "SearchID\tSearchName\tSearchURL\tSearchType\tPostData\tActionURL\tLastUpdate\n";

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray siteRow(const QByteArray &id, const QByteArray &name, const QByteArray &changed)
{
    return id + '\t' + name + '\t' + name.toLower() + ".example\t1\t\thttps://" + name.toLower() + ".example/?q=NAKITA\t"
        + changed + '\n';
}

// Suffix 1 carries the changes and suffix 2 the deletions, each as month, day, year, hour and
// minute without leading zeros. For example, "2024-03-01 09:00" gives
// MO2=3&DA2=1&YE2=2024&HO2=9&MI2=0; seconds cannot be asked for.
QUrlQuery since(const QString &changed, const QString &deleted)
{
    QUrlQuery query;
    const auto add = [&query](const QString &when, const QString &suffix) {
        const QDateTime date = QDateTime::fromString(when, QStringLiteral("yyyy-MM-dd HH:mm"));
        query.addQueryItem(QStringLiteral("MO") + suffix, QString::number(date.date().month()));
        query.addQueryItem(QStringLiteral("DA") + suffix, QString::number(date.date().day()));
        query.addQueryItem(QStringLiteral("YE") + suffix, QString::number(date.date().year()));
        query.addQueryItem(QStringLiteral("HO") + suffix, QString::number(date.time().hour()));
        query.addQueryItem(QStringLiteral("MI") + suffix, QString::number(date.time().minute()));
    };
    add(changed, QStringLiteral("1"));
    add(deleted, QStringLiteral("2"));
    return query;
}

// "ID Name" of each changed site in a catalogue reply, in the order sent.
QStringList changedSites(const QByteArray &reply)
{
    // The changed set begins after the 8-character marker and ends at the "!!########!!"
    // separator.
    const qsizetype start = reply.indexOf("!##~~##!") + 8;
    const QString changed = QString::fromUtf8(reply.mid(start, reply.indexOf("!!########!!") - start));
    QStringList sites;
    if (changed == QLatin1String("NO UPDATE"))
        return sites;
    for (const QString &record : changed.split(QStringLiteral("!$$!"))) {
        const QStringList fields = record.split(QStringLiteral("!##!"));
        // In the reply the name is the third field (id, URL, name, and so on), not the second as
        // in sites.tsv.
        sites.append(fields.value(0) + QLatin1Char(' ') + fields.value(2));
    }
    return sites;
}

QByteArray deletedSet(const QByteArray &reply)
{
    // Whatever follows the 12-character separator is the deleted set.
    return reply.mid(reply.indexOf("!!########!!") + 12);
}

// The IMGID of each image in an images reply, in the order sent.
QStringList sentImages(const QByteArray &reply)
{
    QStringList images;
    const qsizetype start = reply.indexOf("!##~~##!") + 8;
    const QString changed = QString::fromUtf8(reply.mid(start, reply.indexOf("!!########!!") - start));
    for (const QString &record : changed.split(QStringLiteral("!$$!")))
        images.append(record.section(QStringLiteral("!##!"), 0, 0));
    return images;
}

} // namespace

class TestServerCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Changes are compared with the since date to the minute and sent oldest first,
    // so that of two rows for one site the newer wins; a row without a date is
    // never sent.
    void changesAfterTheSinceDate_data()
    {
        QTest::addColumn<QString>("changedSince");
        QTest::addColumn<QString>("deletedSince");
        QTest::addColumn<QStringList>("sites");
        QTest::addColumn<QByteArray>("deleted");

        // With everything asked for, the four dated rows come oldest first: Seven (February), Six
        // at 10:00:00, Five at 10:00:30, then Sevens at 10:01:00. Eight, dated "soon", is left
        // out. Deletions also come oldest first, 3 before 4, each as its id and then a
        // month/day/year date with AM/PM.
        QTest::newRow("everything") << QStringLiteral("1900-01-01 00:00") << QStringLiteral("1900-01-01 00:00")
                                    << QStringList {QStringLiteral("7 Seven"), QStringLiteral("6 Six"),
                                                    QStringLiteral("5 Five"), QStringLiteral("7 Sevens")}
                                    << QByteArray("3!##!4!##!3/2/2024 12:00:00 AM");
        // Since 10:00, Six at 10:00:00 and Five at 10:00:30 fall in that same minute and are not
        // sent, while Sevens at 10:01:00 is. Since 09:00, deletion 3 at 09:00:59 is held back the
        // same way.
        QTest::newRow("to the minute") << QStringLiteral("2024-03-01 10:00") << QStringLiteral("2024-03-01 09:00")
                                       << QStringList {QStringLiteral("7 Sevens")}
                                       << QByteArray("4!##!3/2/2024 12:00:00 AM");
        // Since 10:01, even Sevens falls in the same minute. Deletion 4, at exactly 2024-03-02
        // 00:00, is not after its since date either, so the deleted set reads "NO UPDATE".
        QTest::newRow("nothing newer") << QStringLiteral("2024-03-01 10:01") << QStringLiteral("2024-03-02 00:00")
                                       << QStringList() << QByteArray("NO UPDATE");
    }
    void changesAfterTheSinceDate()
    {
        QFETCH(QString, changedSince);
        QFETCH(QString, deletedSince);
        QFETCH(QStringList, sites);
        QFETCH(QByteArray, deleted);
        QTemporaryDir dir;
        // The rows are written out of date order, with two rows for id 7, so that the date order
        // of the reply cannot come from file order.
        writeFile(dir.filePath(QStringLiteral("sites.tsv")),
                  sitesHeader + siteRow("7", "Sevens", "2024-03-01 10:01:00") + siteRow("5", "Five", "2024-03-01 10:00:30")
                      + siteRow("7", "Seven", "2024-02-01 00:00:00") + siteRow("8", "Eight", "soon")
                      + siteRow("6", "Six", "2024-03-01 10:00:00"));
        writeFile(dir.filePath(QStringLiteral("deleted.tsv")),
                  "SearchID\tDeletedAt\n4\t2024-03-02 00:00:00\n3\t2024-03-01 09:00:59\n");

        const QByteArray reply =
            ServerCatalogue::read(dir.path(), QStringLiteral("http://h"))->databaseReply(since(changedSince, deletedSince)).bytes();
        QVERIFY(reply.startsWith("NAKITA IS A DOG!##~~##!"));
        QCOMPARE(changedSites(reply), sites);
        QCOMPARE(deletedSet(reply), deleted);
    }

    // The folder is read once and shared while it stays as it is; an edit that
    // keeps a file's size, a file that appears, and edits quicker than the file
    // system's clock all show in the next reply.
    void theFolderIsReadAgainWhenItChanges()
    {
        QTemporaryDir dir;
        const QString sites = dir.filePath(QStringLiteral("sites.tsv"));
        writeFile(sites, sitesHeader + siteRow("5", "Five", "2024-03-01 10:00:00"));
        CatalogueFolder folder(dir.path(), QStringLiteral("http://h"));
        // Asks for everything since 1900, so every dated row is sent.
        const auto reply = [&folder] {
            return folder.current()->databaseReply(since(QStringLiteral("1900-01-01 00:00"), QStringLiteral("1900-01-01 00:00"))).bytes();
        };

        // Files changed just now are read again for every request until their
        // time is past the file system's clock tick.
        QTRY_VERIFY_WITH_TIMEOUT(folder.current() == folder.current(), 5000);
        // The wait above ends once two calls to current() return the same object.
        QCOMPARE(changedSites(reply()), QStringList {QStringLiteral("5 Five")});

        // "Fine" has as many bytes as "Five", so the file's size stays the same and the edit must
        // still be noticed.
        writeFile(sites, sitesHeader + siteRow("5", "Fine", "2024-03-01 10:00:00"));
        QCOMPARE(changedSites(reply()), QStringList {QStringLiteral("5 Fine")});

        // Once things are settled again, only the appearance of deleted.tsv can change the next
        // reply.
        QTRY_VERIFY_WITH_TIMEOUT(folder.current() == folder.current(), 5000);
        writeFile(dir.filePath(QStringLiteral("deleted.tsv")), "SearchID\tDeletedAt\n9\t2024-03-02 00:00:00\n");
        // The deletion time 2024-03-02 00:00:00 is sent as 3/2/2024 12:00:00 AM.
        QCOMPARE(deletedSet(reply()), QByteArray("9!##!3/2/2024 12:00:00 AM"));

        // Forty rewrites follow in quick succession, and every name from Name10 to Name49 has the
        // same length, so size alone cannot tell the rewrites apart. Each reply must still show
        // the latest name.
        for (int edit = 10; edit < 50; ++edit) {
            const QByteArray name = "Name" + QByteArray::number(edit);
            writeFile(sites, sitesHeader + siteRow("5", name, "2024-03-01 10:00:00"));
            QCOMPARE(changedSites(reply()), QStringList {QStringLiteral("5 ") + QString::fromLatin1(name)});
        }
    }

    // A picture is served only when it lies inside the pictures folder, by its
    // name and through any link; an image whose picture lies outside is refused
    // with a line naming it, and left out of the replies.
    void picturesLieInsideTheirFolder_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("served");

        QTest::newRow("in the folder") << QStringLiteral("inside.png") << true;
        QTest::newRow("in a folder inside") << QStringLiteral("sub/deep.png") << true;
        QTest::newRow("a link to a picture inside") << QStringLiteral("link-in.png") << true;
        QTest::newRow("up out of the folder") << QStringLiteral("../secret.png") << false;
        QTest::newRow("up out and down a folder inside") << QStringLiteral("sub/../../secret.png") << false;
        QTest::newRow("an absolute path") << QStringLiteral("%1/secret.png") << false;
        QTest::newRow("a link out of the folder") << QStringLiteral("link-out.png") << false;
        QTest::newRow("through a linked folder outside") << QStringLiteral("folder-out/secret.png") << false;
    }
    void picturesLieInsideTheirFolder()
    {
        QFETCH(QString, file);
        QFETCH(bool, served);
        QTemporaryDir dir;
        // "%1" in a row stands for the temporary folder, which makes an absolute path to
        // secret.png outside pictures.
        file.replace(QStringLiteral("%1"), dir.path());
        const QDir folder(dir.path());
        QVERIFY(folder.mkpath(QStringLiteral("pictures/sub")));
        // secret.png lies one level above the pictures folder, so it is outside it.
        writeFile(dir.filePath(QStringLiteral("secret.png")), "secret");
        writeFile(dir.filePath(QStringLiteral("pictures/inside.png")), "inside");
        writeFile(dir.filePath(QStringLiteral("pictures/sub/deep.png")), "deep");
        // Relative link targets resolve from the link's own folder. link-in points at
        // pictures/inside.png, link-out at the secret.png above, and folder-out at the whole
        // temporary folder.
        QVERIFY(QFile::link(QStringLiteral("inside.png"), dir.filePath(QStringLiteral("pictures/link-in.png"))));
        QVERIFY(QFile::link(QStringLiteral("../secret.png"), dir.filePath(QStringLiteral("pictures/link-out.png"))));
        QVERIFY(QFile::link(QStringLiteral(".."), dir.filePath(QStringLiteral("pictures/folder-out"))));
        // Image 7 names the row's file, while image 8 always names inside.png. This shows that a
        // refused image does not take the others out with it.
        writeFile(dir.filePath(QStringLiteral("images.tsv")),
                  "IMGID\tImageName\tFile\tImageLink\tLastUpdate\n"
                  "7\tNamed\t" + file.toUtf8() + "\thttps://www.thornvale.example/\t2024-03-03 00:00:30\n"
                  "8\tBeside\tinside.png\thttps://www.thornvale.example/\t2024-03-03 00:00:30\n");

        const auto catalogue = ServerCatalogue::read(dir.path(), QStringLiteral("http://h"));
        // The images query uses keys without a suffix and asks for everything since 1900.
        const QByteArray reply =
            catalogue->imagesReply(QUrlQuery(QStringLiteral("MO=1&DA=1&YE=1900&HO=0&MI=0"))).bytes();
        // picture() takes the same text that the File column holds.
        QCOMPARE(catalogue->picture(file).has_value(), served);
        QCOMPARE(catalogue->picture(QStringLiteral("inside.png"))->bytes(), QByteArray("inside"));
        if (served) {
            QCOMPARE(sentImages(reply), (QStringList {QStringLiteral("7"), QStringLiteral("8")}));
            QCOMPARE(catalogue->refusals(), QStringList());
        } else {
            QCOMPARE(sentImages(reply), QStringList {QStringLiteral("8")});
            // The refusal names images.tsv, the IMGID and the path as written, after the "%1"
            // replacement.
            QCOMPARE(catalogue->refusals(),
                     QStringList {QStringLiteral("images.tsv: image 7: the picture \"%1\" lies outside the pictures "
                                                 "folder; the image is left out")
                                      .arg(file)});
        }
    }
};

QTEST_GUILESS_MAIN(TestServerCatalogue)
#include "tst_servercatalogue.moc"
