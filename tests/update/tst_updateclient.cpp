/*
 * Tests the update client's three steps (sites, catalogue rows and pictures) against a scripted
 * local HTTP server and a copy of one filled catalogue. Each test builds a Harness, which gives it
 * a fresh program folder, a one-unit transfer timeout and a fixed user GUID. The test then scripts
 * a reply, calls one UpdateClient step and checks five things: the returned code, the single
 * error-log record, the pages opened, the progress values and the catalogue tables. The server and
 * catalogue are built once in initTestCase and reused, so init must clear the recorded requests
 * before each test.
 */
#include "catalogue/ProgramState.h"
#include "common/MakerAddresses.h"
#include "http/CurlTransfer.h"
#include "http/ServerThread.h"
#include "settings/SettingsTable.h"
#include "update/ApplyUpdates.h"
#include "update/UpdateClient.h"
#include "update/UpdateFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace bw;

namespace {

// Fixed user GUID set by every Harness, so a request body can be compared exactly with "GID=" plus
// this value.
const QString guid = QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}");
// Marker that every accepted reply must start with. Each scripted body is appended after it, and a
// reply without it is logged as a connection problem.
const QString envelope = QStringLiteral("NAKITA IS A DOG!##~~##!");
// Separator between the two halves of a reply: rows before it and deletions or the thank-you page
// after it. The images tests expect exactly one separator, so two separators fail the step.
const QString sets = QStringLiteral("!!########!!");

// A site record of the catalogue reply.
QString site(const QString &id, const QString &name, const QString &date = QStringLiteral("3/14/2024 1:05:00 PM"))
{
    // Builds a seven-field record joined by "!##!": the id, a host made from the lower-cased name
    // with spaces removed, the name, kind 1, an empty field, the search address and the date. For
    // example, site("9", "Beta Two") gives host "betatwo.example".
    return id + QStringLiteral("!##!") + name.toLower().remove(QLatin1Char(' ')) + QStringLiteral(".example!##!")
        + name + QStringLiteral("!##!1!##!!##!https://site.example/?q=NAKITA!##!") + date;
}

// Lists every site as "id|name" in id order, so a test can compare the whole table at once against
// originalSites or an expected list.
QStringList siteNames()
{
    QStringList names;
    for (const QStringList &row : test::rows(QStringLiteral("SELECT SearchID, SearchName FROM tblSearch ORDER BY SearchID"), 2))
        names.append(row.join(QLatin1Char('|')));
    return names;
}

// Sites that the filled catalogue holds before any update. A test expects this list whenever a
// step must leave tblSearch untouched.
const QStringList originalSites = {QStringLiteral("5|Alpha"), QStringLiteral("9|Beta"), QStringLiteral("12|Gamma")};

// Everything one update test needs: its own program folder with a copy of the
// filled catalogue whose update addresses point at the scripted server.
struct Harness
{
    // The copy only succeeds because the folder of each new TestEnvironment does not yet hold
    // cSearch.vqd. The short total timeout keeps the "never answers" server from stalling a test.
    Harness(test::ThreadedHttpServer &scripted, const QString &catalogueFile)
        : server(scripted)
    {
        settings::saveText(settings::setting::HttpTotalTimeout, QStringLiteral("1"));
        QFile::copy(catalogueFile, env.path(QStringLiteral("cSearch.vqd")));
        catalogue::setUserGUID(guid);
    }

    // The one log record's description and function, or "" when nothing was logged.
    QString logged() const
    {
        // The test compares the whole result with one expected string. Reporting the line count
        // for several records makes a stray extra record fail the comparison instead of being
        // hidden.
        const QStringList lines = env.errorLogLines();
        if (lines.isEmpty())
            return {};
        if (lines.size() > 1)
            return QStringLiteral("%1 log lines").arg(lines.size());
        // The description and function are fields 7 and 8 of a "!#!"-separated record. Their label
        // prefixes are cut by length alone, without checking that the label is actually there.
        const QStringList fields = lines[0].split(QStringLiteral("!#!"));
        return fields.value(7).mid(QStringLiteral("Error Description: ").size()) + QStringLiteral(" @ ")
            + fields.value(8).mid(QStringLiteral("Function Name: ").size());
    }

    test::TestEnvironment env;
    test::ThreadedHttpServer &server;
    // Records the pages the client opened, split by whether they were opened outside or in tabs.
    // The update tests check both lists.
    test::OpenedPages pages;
    // Collects every progress value the client reports, in order, so tests can compare whole
    // sequences or just the last value.
    test::RecordingProgress progress;
};

} // namespace

class TestUpdateClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One server and one catalogue made for all tests: every catalogue opening
    // derives its key anew, which is slow.
    void initTestCase()
    {
        m_server = std::make_unique<test::ThreadedHttpServer>();
        test::TestEnvironment env;
        test::createFilledCatalogue(env, m_server->url(QStringLiteral("/sites")), m_server->url(QStringLiteral("/db")),
                                    m_server->url(QStringLiteral("/img")));
        QVERIFY(QFile::copy(env.path(QStringLiteral("cSearch.vqd")), catalogueFile()));
    }

    // Each test counts and inspects requests on the shared server, so requests left over from the
    // previous test must be dropped first.
    void init() { m_server->clearRequests(); }

    void updateSites_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QList<int>>("progress");
        // Progress reported when UpdateSites reads the reply through to the end, against the
        // sequence reported when it stops early: the early sequence skips 15 but still ends at 20.
        const QList<int> done {5, 10, 15, 20};
        const QList<int> ended {5, 10, 20};
        // Result codes: 0 means nothing new and 88 means a new version, whose page is opened
        // outside tabs. -1 means failure, and only failures write a log record.
        QTest::newRow("nothing new") << envelope + "NO UPDATE" << 0 << "" << "" << done;
        QTest::newRow("new version")
            << envelope + "UPDATE_AVAILABLE=https://www.thornvale.example/new.html\r\n" << 88 << ""
            << "https://www.thornvale.example/new.html" << ended;
        QTest::newRow("new version marker in lower case")
            << envelope + "update_available=http://dl.example/v2" << 88 << "" << "http://dl.example/v2" << ended;
        // The new-version page is rejected unless it is a web address, as the file:, javascript:
        // and blank cases show. Nothing is opened in these cases.
        QTest::newRow("new version page file:")
            << envelope + "UPDATE_AVAILABLE=file:///etc/passwd" << -1
            << "The new version's page is not a web address : file:///etc/passwd @ UpdateSites" << "" << ended;
        QTest::newRow("new version page javascript:")
            << envelope + "UPDATE_AVAILABLE=javascript:alert(1)" << -1
            << "The new version's page is not a web address : javascript:alert(1) @ UpdateSites" << "" << ended;
        QTest::newRow("new version page empty") << envelope + "UPDATE_AVAILABLE=  " << -1
                                                << "The new version's page is not a web address :  @ UpdateSites"
                                                << "" << ended;
        // The logged number is one less than the field count: four fields here log 3.
        QTest::newRow("four fields") << envelope + "0!##!a!##!b!##!c" << -1
                                     << "The number of fields was : 3 @ UpdateSites" << "" << ended;
        // Any text after the envelope that is not a known answer is logged word for word as the
        // server's error.
        QTest::newRow("server error") << envelope + "There was and error because of a locked table" << -1
                                      << "There was and error because of a locked table @ UpdateSites" << ""
                                      << ended;
        // The "(1)" code applies when the reply holds the envelope's separator but the text before
        // it differs. Replies with no separator at all, and failed transfers, log "(2)".
        QTest::newRow("marker one letter off") << "NAKITA IS A DOF!##~~##!NO UPDATE" << -1
                                               << "Site could be down or no internet connection (1). @ UpdateSites"
                                               << "" << ended;
        QTest::newRow("no envelope") << "<html>Down for maintenance</html>" << -1
                                     << "Site could be down or no internet connection (2). @ UpdateSites" << ""
                                     << ended;
        QTest::newRow("date that is not a date") << envelope + "0!##!a!##!b!##!c!##!soon" << -1
                                                 << "The date was not valid : soon @ UpdateSites" << "" << ended;
    }

    void updateSites()
    {
        QFETCH(QString, reply);
        QFETCH(int, result);
        QFETCH(QString, logged);
        QFETCH(QString, opened);
        QFETCH(QList<int>, progress);
        Harness h(*m_server, catalogueFile());
        h.server.setPage(QStringLiteral("/sites"), reply.toUtf8());
        // None of these replies may store anything, so tblSiteData is snapshotted and compared
        // again after the call.
        const QList<QStringList> before = test::rows(QStringLiteral("SELECT * FROM tblSiteData"), 4);

        update::UpdateClient client(&h.progress);
        QCOMPARE(client.UpdateSites(), result);
        QCOMPARE(h.logged(), logged);
        QCOMPARE(h.pages.outside, opened.isEmpty() ? QStringList() : QStringList {opened});
        QVERIFY(h.pages.inTabs.isEmpty());
        QCOMPARE(h.progress.values, progress);
        QCOMPARE(test::rows(QStringLiteral("SELECT * FROM tblSiteData"), 4), before);
    }

    void updateSitesStoresTheAddressesAsSent()
    {
        Harness h(*m_server, catalogueFile());
        // The addresses carry an "&amp;" entity, quotes and SQL text. They must be stored as text,
        // with only the entity decoded.
        h.server.setPage(QStringLiteral("/sites"),
                         (envelope
                          + "0!##!http://h.example/db.asp?a=1&amp;b='x'!##!http://h.example/img'); DROP TABLE "
                            "tblSearch;--!##!http://h.example/urls.asp!##!3/14/2024 1:05:00 PM")
                             .toUtf8());
        update::UpdateClient client(&h.progress);
        // Result 1 means the site data was replaced. The reply's "3/14/2024 1:05:00 PM" is stored
        // as "2024-03-14 13:05:00", as checked below.
        QCOMPARE(client.UpdateSites(), 1);
        QCOMPARE(h.logged(), QString());
        QCOMPARE(h.progress.values, (QList<int> {5, 10, 15, 20}));
        QCOMPARE(test::rows(QStringLiteral("SELECT SiteUpdateDB, SiteUpdateIMG, SiteUpdateURLs, LastUpdate FROM "
                                           "tblSiteData"),
                            4),
                 (QList<QStringList> {{QStringLiteral("http://h.example/db.asp?a=1&b='x'"),
                                       QStringLiteral("http://h.example/img'); DROP TABLE tblSearch;--"),
                                       QStringLiteral("http://h.example/urls.asp"),
                                       QStringLiteral("2024-03-14 13:05:00")}}));
        // The SQL text in the stored address never ran, so tblSearch still holds the original
        // three sites.
        QCOMPARE(siteNames(), originalSites);

        const auto requests = h.server.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("POST"));
        // Sites data is requested with a POST whose query carries a date split into month, day,
        // year, hour and minute, plus the program version. The GUID travels in the body.
        QCOMPARE(requests[0].query.toString(), QStringLiteral("MO=1&DA=10&YE=2024&HO=8&MI=0&VER=1.0.0"));
        QCOMPARE(requests[0].body, ("GID=" + guid).toUtf8());
    }

    void updateDatabase_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("sites");
        QTest::addColumn<QString>("deleteDate");
        QTest::addColumn<QString>("logged");
        // A deletion half lists ids and then a date, all joined by "!##!". Here it deletes sites 5
        // and 9 and stores the date in ISO form as LastUpdateDelete.
        const QString deletes = QStringLiteral("5!##!9!##!3/14/2024 1:05:00 PM");
        QTest::newRow("nothing new") << "NO UPDATE" << 0 << originalSites << "" << "";
        // The result counts stored rows only, so a reply that only deletes returns 0.
        QTest::newRow("deletes only") << "NO UPDATE" + sets + deletes << 0 << QStringList {"12|Gamma"}
                                      << "2024-03-14 13:05:00" << "";
        // Rows are separated by "!$$!". Id 9 already exists, so it is renamed while id 40 is
        // added, and the result is 2.
        QTest::newRow("rows, nothing deleted")
            << site("9", "Beta Two") + "!$$!" + site("40", "Delta") + sets + "NO UPDATE" << 2
            << QStringList {"5|Alpha", "9|Beta Two", "12|Gamma", "40|Delta"} << "" << "";
        QTest::newRow("rows and deletes") << site("40", "Delta") + sets + "12!##!2024-03-15 10:00:00" << 1
                                          << QStringList {"5|Alpha", "9|Beta", "40|Delta"} << "2024-03-15 10:00:00"
                                          << "";
        // A trailing "!$$!" produces an empty record, logged as field count -1. Rows are stored
        // all or nothing: one bad record keeps record 40 out as well.
        QTest::newRow("empty last record") << site("40", "Delta") + "!$$!" + sets + "NO UPDATE" << -1 << originalSites
                                           << "" << "The number of fields was : -1 @ ProcessUpdateData";
        QTest::newRow("extra field") << site("40", "Delta") + "!##!x" + sets + "NO UPDATE" << -1 << originalSites
                                     << "" << "The number of fields was : 7 @ ProcessUpdateData";
        QTest::newRow("missing field") << "40!##!a!##!b" + sets + "NO UPDATE" << -1 << originalSites << ""
                                       << "The number of fields was : 2 @ ProcessUpdateData";
        // The valid record 40 comes first but is still not stored, because the whole set is
        // rejected before any row is written.
        QTest::newRow("identifier not a number")
            << site("40", "Delta") + "!$$!" + site("41 OR 1=1", "Epsilon") + sets + "NO UPDATE" << -1 << originalSites
            << "" << "The identifier was not a whole number : 41 OR 1=1 @ ProcessUpdateData";
        QTest::newRow("search kind not a number")
            << "40!##!d.example!##!Delta!##!1; DROP TABLE tblSearch!##!!##!x!##!3/14/2024" + sets + "NO UPDATE" << -1
            << originalSites << "" << "The search kind was not a whole number : 1; DROP TABLE tblSearch @ ProcessUpdateData";
        QTest::newRow("change time not a date") << site("40", "Delta", "tomorrow") + sets + "NO UPDATE" << -1
                                                << originalSites << ""
                                                << "The date was not valid : tomorrow @ ProcessUpdateData";
        // Quotes and SQL in a name are stored exactly as sent, and tblSearch survives.
        QTest::newRow("quotes and SQL in a field")
            << site("41", "O'Brien\"; DROP TABLE tblSearch;--") + sets + "NO UPDATE" << 1
            << QStringList {"5|Alpha", "9|Beta", "12|Gamma", "41|O'Brien\"; DROP TABLE tblSearch;--"} << "" << "";
        // An "&amp;" entity in a field is decoded to "&" before storing.
        QTest::newRow("&amp; in a field") << site("42", "Tom &amp; Jerry") + sets + "NO UPDATE" << 1
                                          << QStringList {"5|Alpha", "9|Beta", "12|Gamma", "42|Tom & Jerry"} << ""
                                          << "";
        // One non-numeric id rejects the whole deletion list: nothing is deleted, yet the result
        // stays 0 because the row half had nothing new.
        QTest::newRow("delete list with SQL")
            << "NO UPDATE" + sets + "5);DELETE FROM tblSearch;--!##!3/14/2024" << 0 << originalSites << ""
            << "The identifier was not a whole number : 5);DELETE FROM tblSearch;-- @ ProcessUpdateDeletes";
        // An invalid trailing date still lets the listed ids be deleted, but no deletion date is
        // stored.
        QTest::newRow("delete list without a date") << "NO UPDATE" + sets + "5!##!9!##!whenever" << 0
                                                    << QStringList {"12|Gamma"} << "" << "";
        // A lone value is taken as the date with no ids, so nothing is deleted.
        QTest::newRow("delete list of one identifier alone") << "NO UPDATE" + sets + "12" << 0 << originalSites << ""
                                                             << "";
        // The two halves are handled independently: the bad rows give -1, while the deletion of 12
        // and its date still take effect.
        QTest::newRow("a failed set still lets the deletions through")
            << site("x", "Delta") + sets + "12!##!3/15/2024 10:00" << -1 << QStringList {"5|Alpha", "9|Beta"}
            << "2024-03-15 10:00:00" << "The identifier was not a whole number : x @ ProcessUpdateData";
        QTest::newRow("missing set delimiter") << site("40", "Delta") << -1 << originalSites << ""
                                               << "Missing the delimiter between the IU's and The Del's! @ UpdateDatabase";
        QTest::newRow("server error") << "There was and error because of a timeout" << -1 << originalSites << ""
                                      << "There was and error because of a timeout @ UpdateDatabase";
    }

    void updateDatabase()
    {
        QFETCH(QString, body);
        QFETCH(int, result);
        QFETCH(QStringList, sites);
        QFETCH(QString, deleteDate);
        QFETCH(QString, logged);
        Harness h(*m_server, catalogueFile());
        // The database step reads its reply from "/db", which the filled catalogue names as its
        // update address.
        h.server.setPage(QStringLiteral("/db"), (envelope + body).toUtf8());

        update::UpdateClient client(&h.progress);
        QCOMPARE(client.UpdateDatabase(), result);
        QCOMPARE(siteNames(), sites);
        QCOMPARE(settings::storedText(settings::setting::LastUpdateDelete), deleteDate);
        QCOMPARE(h.logged(), logged);
        // Whatever the outcome, the database step's progress ends at 65.
        QCOMPARE(h.progress.values.last(), 65);
    }

    void updateDatabaseAsksSinceTheNewestChangeAndTheLastDeletion()
    {
        Harness h(*m_server, catalogueFile());
        h.server.setPage(QStringLiteral("/db"), (envelope + site("40", "Delta") + sets + "NO UPDATE").toUtf8());
        update::UpdateClient client(&h.progress);
        QCOMPARE(client.UpdateDatabase(), 1);
        // With no deletion seen yet, both since dates are the newest change.
        settings::saveText(settings::setting::LastUpdateDelete, QStringLiteral("2024-03-14 13:05:00"));
        QCOMPARE(client.UpdateDatabase(), 1);

        const auto requests = h.server.requests();
        QCOMPARE(requests.size(), 2);
        // This first query's dates come from the filled catalogue as delivered. The second query
        // shows they follow the newest row change and LastUpdateDelete.
        QCOMPARE(requests[0].query.toString(),
                 QStringLiteral("MO1=2&DA1=3&YE1=2024&HO1=17&MI1=45&MO2=2&DA2=3&YE2=2024&HO2=17&MI2=45"));
        QCOMPARE(requests[1].query.toString(),
                 QStringLiteral("MO1=3&DA1=14&YE1=2024&HO1=13&MI1=5&MO2=3&DA2=14&YE2=2024&HO2=13&MI2=5"));
        QCOMPARE(requests[1].body, ("GID=" + guid).toUtf8());
        // The first call's eight progress values run from 21 to 65. The database step's reporting
        // starts above the sites step's final 20.
        QCOMPARE(h.progress.values.mid(0, 8), (QList<int> {21, 24, 35, 38, 40, 50, 60, 65}));
        // The reply's second field is stored as the host and the third as the name, so the table's
        // column order swaps the two.
        QCOMPARE(test::rows(QStringLiteral("SELECT * FROM tblSearch WHERE SearchID = 40"), 7),
                 (QList<QStringList> {{"40", "Delta", "delta.example", "1", "", "https://site.example/?q=NAKITA",
                                       "2024-03-14 13:05:00"}}));
    }

    void everyTextFieldKeepsQuotesAndSqlAsText()
    {
        Harness h(*m_server, catalogueFile());
        // The same text is prefixed with a different letter in each text field, so a value stored
        // in the wrong column would show.
        const QString hostile = QStringLiteral("x'); DELETE FROM tblSearch; --\"");
        h.server.setPage(QStringLiteral("/db"), (envelope + "41!##!u" + hostile + "!##!n" + hostile + "!##!0!##!p"
                                                 + hostile + "!##!a" + hostile + "!##!3/14/2024" + sets + "NO UPDATE")
                                                    .toUtf8());
        update::UpdateClient client(&h.progress);
        QCOMPARE(client.UpdateDatabase(), 1);
        // A date without a time is stored at midnight.
        QCOMPARE(test::rows(QStringLiteral("SELECT * FROM tblSearch WHERE SearchID = 41"), 7),
                 (QList<QStringList> {{"41", "n" + hostile, "u" + hostile, "0", "p" + hostile, "a" + hostile,
                                       "2024-03-14 00:00:00"}}));
        // The DELETE text never ran, so the three original sites plus 41 remain.
        QCOMPARE(siteNames().size(), 4);
    }

    void updateImages_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("bannerRenewed");
        QTest::addColumn<QString>("thankYou");
        QTest::addColumn<QString>("logged");
        // Picture record: id, name, picture address, link and date. The literal "<GUID>" in the
        // link must be stored without being replaced. "%1" stands for the scripted server's base
        // address and is filled in by updateImages.
        const QString picture = QStringLiteral("!##!Banner!##!%1/pic.png!##!https://new.example/?g=<GUID>!##!3/14/2024 1:05:00 PM");
        const QString ownThanks = QStringLiteral("%1/thanks");
        // A thank-you page sent by the server is shown with "?VER=" and the version appended.
        // Without one, the maker's page plus the version is shown.
        const QString ownThanksShown = QStringLiteral("%1/thanks?VER=1.0.0");
        const QString defaultThanks = maker::thankYouPage + QStringLiteral("1.0.0");
        QTest::newRow("new banner") << "1" + picture + sets + ownThanks << 0 << true << ownThanksShown << "";
        QTest::newRow("nothing new") << "NO UPDATE" + sets << 0 << false << defaultThanks << "";
        // Without exactly two halves, no thank-you page is shown at all.
        QTest::newRow("no set delimiter") << "1" + picture << -1 << false << ""
                                          << "Did not receive to sets of data. @ UpdateImages";
        QTest::newRow("three sets") << "NO UPDATE" + sets + sets << -1 << false << ""
                                    << "Did not receive to sets of data. @ UpdateImages";
        // Once the reply has two halves, the thank-you page is shown even when a picture fails.
        QTest::newRow("unknown picture") << "7" + picture + sets << -1 << false << defaultThanks
                                         << "There is no picture with the identifier 7. @ ProcessUpdateImages";
        QTest::newRow("identifier not a number") << "1 OR 1=1" + picture + sets << -1 << false << defaultThanks
                                                 << "The identifier was not a whole number : 1 OR 1=1 @ ProcessUpdateImages";
        QTest::newRow("not a picture") << "1!##!Banner!##!%1/text.png!##!x!##!3/14/2024" + sets << -1 << false
                                       << defaultThanks << "Data was not a picture (IMG). @ ProcessUpdateImages";
        QTest::newRow("picture address not http") << "1!##!Banner!##!file:///etc/hostname!##!x!##!3/14/2024" + sets
                                                  << -1 << false << defaultThanks
                                                  << "Data was not HyperLink (IMG). @ ProcessUpdateImages";
        QTest::newRow("picture missing") << "1!##!Banner!##!%1/missing.png!##!x!##!3/14/2024" + sets << -1 << false
                                         << defaultThanks << "Data did not download (IMG). @ ProcessUpdateImages";
        // Only three fields arrive here, which is logged as a wrong size rather than a field
        // count.
        QTest::newRow("wrong size") << "1!##!Banner!##!x" + sets << -1 << false << defaultThanks
                                    << "Data was incorrect size (IMG). @ ProcessUpdateImages";
        QTest::newRow("no field delimiter") << "junk" + sets << -1 << false << defaultThanks
                                            << "There was no data delimeters. @ ProcessUpdateImages";
        // The first picture would download, but the second fails, so banner 1 keeps its old image.
        // Pictures are applied all or nothing.
        QTest::newRow("second picture fails, first kept out")
            << "1" + picture + "!$$!2!##!Splash!##!%1/text.png!##!x!##!3/14/2024" + sets << -1 << false
            << defaultThanks << "Data was not a picture (IMG). @ ProcessUpdateImages";
        // A thank-you page that is not a web address is replaced by the default page without
        // logging, and the result stays 0.
        QTest::newRow("thank-you page javascript:") << "NO UPDATE" + sets + "javascript:alert(1)" << 0 << false
                                                    << defaultThanks << "";
        QTest::newRow("thank-you page file:") << "NO UPDATE" + sets + "file:///etc/passwd" << 0 << false
                                              << defaultThanks << "";
        // The unknown text is logged including the "sets" separator, because a server error is
        // detected before the reply is split.
        QTest::newRow("server error") << "There was and error because of disk" + sets << -1 << false << ""
                                      << "There was and error because of disk!!########!! @ UpdateImages";
    }

    void updateImages()
    {
        QFETCH(QString, body);
        QFETCH(int, result);
        QFETCH(bool, bannerRenewed);
        QFETCH(QString, thankYou);
        QFETCH(QString, logged);
        Harness h(*m_server, catalogueFile());
        const QString base = h.server.url(QString());
        const QByteArray green = test::pictureBytes(Qt::green);
        // "%1" placeholders in the body and in the expected log text are replaced with the live
        // server address, whose port is only known at run time.
        h.server.setPage(QStringLiteral("/img"), (envelope + body.replace(QStringLiteral("%1"), base)).toUtf8());
        h.server.setPage(QStringLiteral("/pic.png"), green, "image/png");
        // Served as image/png but not decodable, so the content, not the Content-Type, decides
        // that this is not a picture.
        h.server.setPage(QStringLiteral("/text.png"), "this is not a picture", "image/png");
        // The stored pictures 1 and 2 are read before the call, so the test can check which of
        // them the step changed.
        const QByteArray banner = test::pictureOf(1);
        const QByteArray splash = test::pictureOf(2);
        int lastTabSelected = 0;

        update::UpdateClient client(&h.progress);
        // The selector must run once for each page shown in a tab, which the check below compares
        // with the number of pages shown.
        client.setLastTabSelector([&] { ++lastTabSelected; });
        QCOMPARE(client.UpdateImages(), result);
        QCOMPARE(h.logged(), logged.replace(QStringLiteral("%1"), base));
        const QStringList shown = thankYou.isEmpty() ? QStringList() : QStringList {thankYou.arg(base)};
        QCOMPARE(h.pages.inTabs, shown);
        QCOMPARE(lastTabSelected, shown.size());
        QVERIFY(h.pages.outside.isEmpty());
        QCOMPARE(test::pictureOf(1), bannerRenewed ? green : banner);
        QCOMPARE(test::pictureOf(2), splash);
        // The download goes through img.tmp, which must be gone after both success and failure.
        QVERIFY(!QFile::exists(h.env.path(QStringLiteral("img.tmp"))));
        // Whatever the outcome, the images step ends its progress at 100.
        QCOMPARE(h.progress.values.last(), 100);
        if (bannerRenewed) {
            QCOMPARE(test::rows(QStringLiteral("SELECT ImageName, ImageLink, LastUpdate FROM tblImage WHERE IMGID = 1"), 3),
                     (QList<QStringList> {{"Banner", "https://new.example/?g=<GUID>", "2024-03-14 13:05:00"}}));
            // The images request carries a since date split into fields like the other steps, but
            // without the version.
            QCOMPARE(h.server.requests()[0].query.toString(), QStringLiteral("MO=1&DA=6&YE=2024&HO=0&MI=0"));
        }
    }

    void samplePicturesReplaceFetchedOnesUnderTheSwitch()
    {
        Harness h(*m_server, catalogueFile());
        const QByteArray sample = test::pictureBytes(Qt::yellow);
        QDir().mkpath(h.env.path(QStringLiteral("samples")));
        QFile file(h.env.path(QStringLiteral("samples/Banner.gif")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sample);
        file.close();
        h.server.setPage(QStringLiteral("/pic.png"), test::pictureBytes(Qt::green), "image/png");
        h.server.setPage(QStringLiteral("/img"),
                         (envelope + "1!##!Banner!##!" + h.server.url(QStringLiteral("/pic.png"))
                          + "!##!x!##!3/14/2024" + sets)
                             .toUtf8());

        // The second argument makes a sample file named after the picture ("Banner", with the .gif
        // extension) replace the downloaded image.
        update::UpdateClient client(&h.progress, true);
        QCOMPARE(client.UpdateImages(), 0);
        QCOMPARE(test::pictureOf(1), sample);
        QVERIFY(!QFile::exists(h.env.path(QStringLiteral("img.tmp"))));
    }

    void hostileServers_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        // Each row makes the transfer fail in its own way. Every row must end the same: -1, a
        // "(2)" log record and untouched sites.
        QTest::newRow("answers 500") << "500" << QByteArray() << QByteArray();
        QTest::newRow("closes the connection") << "closing" << QByteArray() << QByteArray();
        QTest::newRow("never answers") << "silent" << QByteArray() << QByteArray();
        QTest::newRow("10 MB body") << "huge" << QByteArray() << QByteArray();
        QTest::newRow("nothing listening") << "none" << QByteArray() << QByteArray();
        QTest::newRow("address without a host") << "bad address" << QByteArray() << QByteArray();
        // Replies that are no text: read as text all the same, never offered as a file.
        QTest::newRow("octet-stream") << "typed" << QByteArray("application/octet-stream")
                                      << QByteArray("\x00\x01\xff\xfe binary\x00", 12);
        QTest::newRow("JSON") << "typed" << QByteArray("application/json") << QByteArray(R"({"sites": []})");
        QTest::newRow("a picture") << "typed" << QByteArray("image/png") << test::pictureBytes(Qt::green);
        QTest::newRow("no Content-Type") << "typed" << QByteArray() << QByteArray("<html>Moved</html>");
    }

    void hostileServers()
    {
        QFETCH(QString, server);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        Harness h(*m_server, catalogueFile());
        // A raw server stays alive in this pointer until the test ends, so the client can connect
        // while it runs.
        std::unique_ptr<test::ServerThread> raw;
        if (server == QStringLiteral("typed")) {
            h.server.setPage(QStringLiteral("/db"), body, contentType);
        } else if (server == QStringLiteral("500")) {
            h.server.setHandler(QStringLiteral("/db"), [](const test::TestHttpServer::Request &) {
                test::TestHttpServer::Reply reply;
                reply.status = 500;
                reply.body = "Internal Server Error";
                return reply;
            });
        } else if (server == QStringLiteral("huge")) {
            // A reply that would apply, were it not too large.
            h.server.setPage(QStringLiteral("/db"),
                             (envelope + site("40", "Delta") + sets + "NO UPDATE").toUtf8()
                                 + QByteArray(10 * 1024 * 1024, ' '));
        } else if (server == QStringLiteral("closing")) {
            raw = std::make_unique<test::RawServer>(test::RawServer::Behaviour::CloseWithoutReply);
        } else if (server == QStringLiteral("silent")) {
            raw = std::make_unique<test::RawServer>(test::RawServer::Behaviour::NeverReply);
        }
        QString address = raw ? raw->url(QStringLiteral("/db")) : h.server.url(QStringLiteral("/db"));
        if (server == QStringLiteral("none"))
            address = QStringLiteral("http://127.0.0.1:%1/db").arg(test::closedPort());
        if (server == QStringLiteral("bad address"))
            address = QStringLiteral("http:///db");
        // Points the database step at the chosen failing address. The address is bound as a
        // parameter, so any text in it stays data.
        test::execute(QStringLiteral("UPDATE tblSiteData SET SiteUpdateDB = ?"), {address});

        update::UpdateClient client(&h.progress);
        QCOMPARE(client.UpdateDatabase(), -1);
        QCOMPARE(h.logged(), QStringLiteral("Site could be down or no internet connection (2). @ UpdateDatabase"));
        QCOMPARE(siteNames(), originalSites);
    }

    void replyOfAnyTypeIsReadAsText_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("octet-stream") << QByteArray("application/octet-stream");
        QTest::newRow("JSON") << QByteArray("application/json");
        QTest::newRow("a picture") << QByteArray("image/gif");
        QTest::newRow("no Content-Type") << QByteArray();
    }

    void replyOfAnyTypeIsReadAsText()
    {
        QFETCH(QByteArray, contentType);
        Harness h(*m_server, catalogueFile());
        // The same applicable reply is served under each Content-Type. The type must not change
        // how it is read or whether it is applied.
        h.server.setPage(QStringLiteral("/db"), (envelope + site("40", "Delta") + sets + "NO UPDATE").toUtf8(),
                         contentType);
        update::UpdateClient client(&h.progress);
        QCOMPARE(client.UpdateDatabase(), 1);
        QCOMPARE(h.logged(), QString());
        QCOMPARE(siteNames(), originalSites + QStringList {QStringLiteral("40|Delta")});
    }

    void bytesThatAreNotUtf8AreStoredAsCharacters()
    {
        Harness h(*m_server, catalogueFile());
        // The name holds the single bytes 0xE9 and 0xE8, which are not valid UTF-8. The check
        // expects each byte to become the character with the same code.
        h.server.setPage(QStringLiteral("/db"), envelope.toUtf8() + "40!##!c.example!##!Caf\xe9 Cr\xe8me!##!1!##!!##!x!##!"
                                                    "3/14/2024"
                                                    + sets.toUtf8() + "NO UPDATE");
        update::UpdateClient client(&h.progress);
        QCOMPARE(client.UpdateDatabase(), 1);
        QVERIFY(siteNames().contains(QStringLiteral("40|Caf\u00e9 Cr\u00e8me")));
    }

    void emptyAddressFieldIsUsedAsItIs()
    {
        Harness h(*m_server, catalogueFile());
        // With an empty sites address, no request reaches the scripted server and the step fails
        // with the "(2)" record.
        test::execute(QStringLiteral("UPDATE tblSiteData SET SiteUpdateURLs = ''"));
        update::UpdateClient client(&h.progress);
        QCOMPARE(client.UpdateSites(), -1);
        QCOMPARE(h.logged(), QStringLiteral("Site could be down or no internet connection (2). @ UpdateSites"));
        QVERIFY(h.server.requests().isEmpty());
    }

private:
    // The catalogue built once in initTestCase lives here. Each Harness copies it, so no test
    // changes the shared file.
    QString catalogueFile() const { return m_catalogues.filePath(QStringLiteral("cSearch.vqd")); }

    // Created in initTestCase and kept for the whole run, so every test and the catalogue's stored
    // addresses use the same port.
    std::unique_ptr<test::ThreadedHttpServer> m_server;
    QTemporaryDir m_catalogues;
};

QTEST_MAIN(TestUpdateClient)
#include "tst_updateclient.moc"
