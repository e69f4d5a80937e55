/*
 * Drives the update client against a ReferenceServer that serves a folder of plain files:
 * server.ini, sites.tsv, deleted.tsv, images.tsv and pictures. A single test runs the sites,
 * database and images steps in turn and checks the catalogue after each. It also checks that a
 * repeated step brings nothing, that folder edits show in the next reply, and that an announced
 * newer version opens the download page outside the program.
 */
#include "catalogue/ProgramState.h"
#include "common/MakerAddresses.h"
#include "settings/SettingsTable.h"
#include "update/ApplyUpdates.h"
#include "update/UpdateClient.h"
#include "support/ReferenceServer.h"
#include "update/UpdateFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace bw;

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // On failure QVERIFY leaves only this helper, and the calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The server's address for the path of one of the program's default addresses.
QString atServer(const test::ReferenceServer &server, const QString &defaultAddress)
{
    // Only the path of the default address is kept and passed to server.url.
    return server.url(QUrl(defaultAddress).path());
}

QStringList sites()
{
    QStringList names;
    for (const QStringList &row :
         test::rows(QStringLiteral("SELECT SearchID, SearchName, ActionURL FROM tblSearch ORDER BY SearchID"), 3))
        names.append(row.join(QLatin1Char('|')));
    return names;
}

} // namespace

class TestReferenceServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The server answers at the program's default paths, and sends each change once,
    // although the changes carry seconds and the requests only minutes; it sees the
    // folder edited while it runs.
    void threeStepsBringTheCatalogueUpToDate()
    {
        test::TestEnvironment env;
        const QString folder = env.path(QStringLiteral("server"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/pictures")));
        writeFile(folder + QStringLiteral("/server.ini"),
                  "[program]\nversion=1.0.0\ndownload=https://www.thornvale.example/brambleworx/download.html\n"
                  "[addresses]\nchanged=2024-02-20 12:00:40\n");
        writeFile(folder + QStringLiteral("/sites.tsv"),
                  "# sites\nSearchID\tSearchName\tSearchURL\tSearchType\tPostData\tActionURL\tLastUpdate\n"
                  "5\tAlpha Renamed\talpha.example\t1\t\thttps://alpha.example/?q=NAKITA\t2024-03-01 10:00:00\n"
                  "12\tGamma\tgamma.example\t2\t\thttps://gamma.example/?s=NAKITA\t2023-12-24 00:00:00\n"
                  "40\tDelta\tdelta.example\t1\t\thttps://delta.example/find?a=1&q=NAKITA\t2024-03-02 11:30:45\n");
        // Beta, site 9 of the fixture, is listed as deleted.
        writeFile(folder + QStringLiteral("/deleted.tsv"), "SearchID\tDeletedAt\n9\t2024-03-05 08:15:20\n");
        writeFile(folder + QStringLiteral("/images.tsv"),
                  "IMGID\tImageName\tFile\tImageLink\tLastUpdate\n"
                  "1\tBanner\tbanner.png\thttps://www.thornvale.example/b?g=<GUID>\t2024-03-03 00:00:30\n");
        const QByteArray banner = test::pictureBytes(Qt::darkGreen);
        writeFile(folder + QStringLiteral("/pictures/banner.png"), banner);

        test::ReferenceServer server(folder);
        test::createFilledCatalogue(env, atServer(server, maker::updateSites),
                                    QStringLiteral("http://127.0.0.1:1/stale"), QStringLiteral("http://127.0.0.1:1/stale"));
        catalogue::setUserGUID(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"));
        // Made before the client, so pages are recorded instead of opened.
        test::OpenedPages pages;
        update::UpdateClient client;

        // The first call stores all three server addresses and the changed time from server.ini;
        // the second finds nothing new and returns 0.
        QCOMPARE(client.UpdateSites(), 1);
        QCOMPARE(test::rows(QStringLiteral("SELECT * FROM tblSiteData"), 4),
                 (QList<QStringList> {{atServer(server, maker::updateDatabase),
                                       atServer(server, maker::updateImages),
                                       atServer(server, maker::updateSites),
                                       QStringLiteral("2024-02-20 12:00:40")}}));
        QCOMPARE(client.UpdateSites(), 0);

        // Gamma's row matches the fixture's, Beta is removed through deleted.tsv, and the
        // deletion's time is stored as LastUpdateDelete.
        QCOMPARE(client.UpdateDatabase(), 2);
        QCOMPARE(sites(), (QStringList {QStringLiteral("5|Alpha Renamed|https://alpha.example/?q=NAKITA"),
                                        QStringLiteral("12|Gamma|https://gamma.example/?s=NAKITA"),
                                        QStringLiteral("40|Delta|https://delta.example/find?a=1&q=NAKITA")}));
        QCOMPARE(settings::storedText(settings::setting::LastUpdateDelete), QStringLiteral("2024-03-05 08:15:20"));
        QCOMPARE(client.UpdateDatabase(), 0);

        // An edit of the folder while the server runs shows in the next reply, also
        // one that keeps the file's size.
        QFile sitesFile(folder + QStringLiteral("/sites.tsv"));
        QVERIFY(sitesFile.open(QIODevice::ReadOnly));
        const QByteArray listed = sitesFile.readAll();
        sitesFile.close();
        QByteArray edited = listed;
        edited.replace("Alpha Renamed", "Alpha Revised").replace("2024-03-01 10:00:00", "2024-03-09 10:00:00");
        // Both replacements keep their length, so the file's size stays the same and only its
        // content shows the edit.
        QCOMPARE(edited.size(), listed.size());
        writeFile(sitesFile.fileName(), edited);
        // The new date, 2024-03-09, makes Alpha's row newer than the catalogue's copy.
        QCOMPARE(client.UpdateDatabase(), 1);
        QCOMPARE(sites().first(), QStringLiteral("5|Alpha Revised|https://alpha.example/?q=NAKITA"));

        // The call returns 0, yet the green banner from the folder replaces the fixture's red one.
        QCOMPARE(client.UpdateImages(), 0);
        QCOMPARE(test::pictureOf(1), banner);
        QCOMPARE(client.UpdateImages(), 0);
        // Two identical entries are expected, each the thank-you page with the version from
        // server.ini as VER.
        QCOMPARE(pages.inTabs, QStringList(2, atServer(server, maker::thankYouPage) + QStringLiteral("?VER=1.0.0")));
        QVERIFY(pages.outside.isEmpty());
        // No step may have logged an error.
        QVERIFY(env.errorLogLines().isEmpty());

        // server.ini now announces 1.1.0 and has no [addresses] section.
        writeFile(folder + QStringLiteral("/server.ini"),
                  "[program]\nversion=1.1.0\ndownload=https://www.thornvale.example/brambleworx/download.html\n");
        // With a newer version announced, UpdateSites returns 88 and the download address from
        // server.ini is opened outside the program, not in a tab.
        QCOMPARE(client.UpdateSites(), 88);
        QCOMPARE(pages.outside, QStringList {QStringLiteral("https://www.thornvale.example/brambleworx/download.html")});
    }
};

QTEST_MAIN(TestReferenceServer)
#include "tst_referenceserver.moc"
