/*
 * Tests the store of the user's own search sites: each check run on add, update and import, with
 * the exact message it gives; how stored sites take SearchIDs from their own range and are read
 * back through GetSearchSite and readSearchSites; how they appear in the site list; and a JSON
 * export and import. Each test builds a fresh test::TestEnvironment, and most add one maker's site
 * to the catalogue so that name clashes with it can be seen. The helpers build GET and POST sites
 * and strip SearchIDs so that lists from two stores can be compared.
 */
#include "CatalogueFixture.h"

#include "catalogue/MySites.h"
#include "catalogue/SearchSite.h"
#include "catalogue/SiteList.h"
#include "catalogue/SiteListItem.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTest>
#include <QTreeWidget>

using namespace bw;
using namespace bw::catalogue;

namespace {

// Builds a site searched by its address, whose site address is derived from the action address by
// homeOf; rows that test only one of the two addresses overwrite searchUrl afterwards.
MySite getSite(const QString &name, const QString &address)
{
    MySite site;
    site.name = name;
    site.searchUrl = homeOf(address);
    site.searchType = searchByAddress;
    site.actionUrl = address;
    return site;
}

// Builds a form site on top of getSite, so its site address is also homeOf(action); only the type
// and the posted fields differ.
MySite postSite(const QString &name, const QString &action, const QString &fields)
{
    MySite site = getSite(name, action);
    site.searchType = searchByForm;
    site.actionUrl = action;
    site.postData = fields;
    return site;
}

// The sites without their SearchIDs, which belong to one program folder.
QList<MySite> withoutIds(QList<MySite> sites)
{
    // Zeroing each SearchID lets two lists compare by their other fields alone, whatever numbers
    // each store gave.
    for (MySite &site : sites)
        site.searchId = 0;
    return sites;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, so two missing store files compare as
    // equal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMySites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is a site with one bad field and the exact text the AppError must carry; the "ok"
    // address passes every address check, so each row fails only where its name says.
    void refusesEachBadFieldWithItsMessage_data()
    {
        QTest::addColumn<MySite>("site");
        QTest::addColumn<QString>("message");
        const QString ok = QStringLiteral("https://niche.example/find?q=NAKITA");
        QTest::newRow("no name") << getSite(QStringLiteral("  "), ok) << QStringLiteral("Give the site a name.");
        QTest::newRow("name on two lines") << getSite(QStringLiteral("a\nb"), ok)
                                           << QStringLiteral("The name must fit on one line.");
        // Differs from the maker's site "Alpha Downloads" added by the test only in letter case,
        // so the name check ignores case and covers the catalogue's sites as well as the user's.
        QTest::newRow("name used, other case")
            << getSite(QStringLiteral("alpha downloads"), ok)
            << QStringLiteral("A site named \"alpha downloads\" is in the list already; choose another name.");
        QTest::newRow("no placeholder") << getSite(QStringLiteral("Niche"), QStringLiteral("https://niche.example/find?q="))
                                        << QStringLiteral("The search address has no NAKITA to show where the searched "
                                                          "words go.");
        // The site address is set back to a web address so that only the ftp action address is
        // refused; its message names the search address.
        QTest::newRow("ftp address")
            << [] {
                   MySite site = getSite(QStringLiteral("Niche"), QStringLiteral("ftp://niche.example/NAKITA"));
                   site.searchUrl = QStringLiteral("https://niche.example/");
                   return site;
               }()
            << QStringLiteral("The search address must be a web address beginning with "
                                                       "http:// or https://.");
        // Here the action address is valid and the site address is not, which gives the message
        // about the site's address.
        QTest::newRow("script address")
            << [] {
                   MySite site = getSite(QStringLiteral("Niche"), QStringLiteral("https://niche.example/?q=NAKITA"));
                   site.searchUrl = QStringLiteral("javascript:alert(1)");
                   return site;
               }()
            << QStringLiteral("The site's address must be a web address beginning with http:// or https://.");
        // An https address with an empty host; the refusal comes with the message about the site's
        // address.
        QTest::newRow("no host") << getSite(QStringLiteral("Niche"), QStringLiteral("https:///find?q=NAKITA"))
                                 << QStringLiteral("The site's address must be a web address beginning with http:// "
                                                   "or https://.");
        // Removing NAKITA from the fields leaves "q=_not_here&x=1", a POST site whose fields have
        // no placeholder.
        QTest::newRow("form without placeholder")
            << postSite(QStringLiteral("Niche"), QStringLiteral("https://niche.example/find"),
                        QStringLiteral("q=NAKITA_not_here&x=1").replace(QStringLiteral("NAKITA"), QString()))
            << QStringLiteral("The form's fields have no NAKITA to show where the searched words go.");
        QTest::newRow("unknown method")
            << [] {
                   MySite site = getSite(QStringLiteral("Niche"), QStringLiteral("https://niche.example/?q=NAKITA"));
                   // A search type other than the two the helpers set, refused with the message
                   // asking for GET or POST.
                   site.searchType = 2;
                   return site;
               }()
            << QStringLiteral("Choose whether the site is searched by its address (GET) or by a form (POST).");
    }

    // A refused site is not stored, and the message says why.
    void refusesEachBadFieldWithItsMessage()
    {
        QFETCH(MySite, site);
        QFETCH(QString, message);
        test::TestEnvironment env;
        test::createTestCatalogue(env);
        // The maker's site with SearchID 1 is what the "name used, other case" row clashes with.
        test::addSite(1, QStringLiteral("Alpha Downloads"), QStringLiteral("http://alpha.example/"), 1);

        try {
            // add must throw before storing anything; reaching QFAIL means the site was accepted.
            MySitesStore::add(site);
            QFAIL("the site was stored");
        } catch (const AppError &error) {
            QCOMPARE(error.description(), message);
            // Every refusal in this table carries mySiteErrorNumber as well as its message.
            QCOMPARE(error.number(), MySitesStore::mySiteErrorNumber);
        }
        QVERIFY(MySitesStore::all().isEmpty());
    }

    // The user's sites are numbered in their own range, searched as catalogue sites
    // are, edited and removed; a removed site's SearchID is not given again.
    void addsEditsAndRemovesSitesInTheirOwnRange()
    {
        test::TestEnvironment env;
        test::createTestCatalogue(env);
        MySite niche = getSite(QStringLiteral("Niche"), QStringLiteral("https://niche.example/find?q=NAKITA"));
        // Two known titles, checked later to come back from all() in the same order.
        niche.knownTitles = QStringList {QStringLiteral("Known One"), QStringLiteral("Known Two")};
        const qint64 first = MySitesStore::add(niche);
        const qint64 second = MySitesStore::add(
            postSite(QStringLiteral("amber"), QStringLiteral("https://amber.example/s"), QStringLiteral("w=NAKITA&x=1")));
        // Worked: the first add returns firstMySiteId and the second firstMySiteId + 1, whatever
        // the catalogue's own SearchIDs are.
        QCOMPARE(first, firstMySiteId);
        QCOMPARE(second, firstMySiteId + 1);

        const QList<MySite> sites = MySitesStore::all();
        QCOMPARE(sites.size(), 2);
        QCOMPARE(sites[0].name, QStringLiteral("amber")); // name order without letter case
        QCOMPARE(sites[1].knownTitles, niche.knownTitles);

        // GetSearchSite answers for a user's SearchID as it does for a catalogue one, here giving
        // back the POST site's type, fields and action address.
        const std::optional<SearchSite> posted = GetSearchSite(second);
        QVERIFY(posted);
        QCOMPARE(posted->searchType.toInt(), searchByForm);
        QCOMPARE(posted->postData.toString(), QStringLiteral("w=NAKITA&x=1"));
        QCOMPARE(posted->actionUrl.toString(), QStringLiteral("https://amber.example/s"));
        // firstMySiteId + 9 was never given, so the hash holds only the two stored sites; an
        // unknown SearchID is left out rather than refused.
        const QHash<qint64, SearchSite> both = readSearchSites({first, second, firstMySiteId + 9});
        QCOMPARE(both.keys().size(), 2);
        QCOMPARE(both.value(first).actionUrl.toString(), QStringLiteral("https://niche.example/find?q=NAKITA"));
        // A GET site's posted fields come back as a null QVariant, not as an empty string.
        QVERIFY(both.value(first).postData.isNull());

        // The edit starts from the stored copy, so update gets the site's own SearchID and its
        // other fields unchanged.
        MySite renamed = *MySitesStore::find(first);
        renamed.name = QStringLiteral("Niche Portal");
        MySitesStore::update(renamed);
        QCOMPARE(MySitesStore::find(first)->name, QStringLiteral("Niche Portal"));
        renamed.name = QStringLiteral("AMBER");
        // "AMBER" clashes with the stored "amber" in all but case, so update refuses it as add
        // would.
        QVERIFY_THROWS_EXCEPTION(AppError, MySitesStore::update(renamed));

        MySitesStore::remove(second);
        QVERIFY(!GetSearchSite(second));
        // Worked: first was firstMySiteId and the removed second firstMySiteId + 1, so the third
        // gets firstMySiteId + 2 and not the freed number.
        QCOMPARE(MySitesStore::add(getSite(QStringLiteral("Third"), QStringLiteral("http://third.example/NAKITA"))),
                 firstMySiteId + 2);
    }

    // Marked as the user's own, after the maker's sites.
    void showsTheUsersSitesInTheList()
    {
        test::TestEnvironment env;
        // Records any message box; checked at the end to have shown none.
        test::ScriptedPrompt prompt;
        test::createTestCatalogue(env);
        // A maker's site with SearchID 4 puts one catalogue row before the user's.
        test::addSite(4, QStringLiteral("Maker's"), QStringLiteral("http://maker.example/"), 1);
        const qint64 mine =
            MySitesStore::add(getSite(QStringLiteral("Mine"), QStringLiteral("https://mine.example/?q=NAKITA")));

        QTreeWidget list;
        list.setColumnCount(2);
        PopulateBrambleworx(&list);
        QCOMPARE(list.topLevelItemCount(), 2);
        // The user's site is the second item, and its key is built from its SearchID just as a
        // catalogue site's is.
        QCOMPARE(siteKeyOf(list.topLevelItem(1)), siteKey(mine));
        // The address column holds the home address homeOf derived, not the search address with
        // NAKITA.
        QCOMPARE(list.topLevelItem(1)->text(1), QStringLiteral("https://mine.example/"));
        // mineRole and an italic name mark the item as the user's; the maker's site below carries
        // no mineRole.
        QVERIFY(list.topLevelItem(1)->data(0, mineRole).toBool());
        QVERIFY(list.topLevelItem(1)->font(0).italic());
        QVERIFY(!list.topLevelItem(0)->data(0, mineRole).toBool());
        QVERIFY(prompt.shown().isEmpty());
    }

    // Checks that an export read into an empty store gives equal sites, and that importing the
    // same file again replaces by name instead of doubling.
    void exportThenImportGivesTheSameSites()
    {
        QByteArray exported;
        QList<MySite> before;
        {
            test::TestEnvironment env;
            // A non-ASCII name, a quoted known title and percent-encoded form fields must all come
            // through the round trip unchanged.
            MySite niche = getSite(QStringLiteral("Niche ü"), QStringLiteral("https://niche.example/f?q=NAKITA&l=de"));
            niche.knownTitles = QStringList {QStringLiteral("Known \"One\"")};
            MySitesStore::add(niche);
            MySitesStore::add(postSite(QStringLiteral("Amber"), QStringLiteral("https://amber.example/s"),
                                       QStringLiteral("w=NAKITA&t=%C3%BC")));
            before = withoutIds(MySitesStore::all());
            exported = MySitesStore::exportJson();
        }
        test::TestEnvironment env;
        // importJson returns the number of sites read from the file, 2 here on both imports.
        QCOMPARE(MySitesStore::importJson(exported), 2);
        QCOMPARE(withoutIds(MySitesStore::all()), before);
        // Again into the same store: the same names replace, nothing doubles.
        QCOMPARE(MySitesStore::importJson(exported), 2);
        QCOMPARE(withoutIds(MySitesStore::all()), before);
    }

    void refusedImportLeavesTheStoreAsItWas_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        // Wraps a list of site objects in the header a valid export carries.
        const auto file = [](const QByteArray &sites) {
            return QByteArray("{\"format\":\"brambleworx-my-sites\",\"version\":1,\"sites\":[") + sites + "]}";
        };
        // A site that passes every check, placed first in the rows with several sites.
        const QByteArray good = "{\"name\":\"New\",\"method\":\"GET\",\"home\":\"https://new.example/\",\"address\":\"https://new.example/?q=NAKITA\"}";
        // Truncated JSON; the message ends with the JSON parser's own error text.
        QTest::newRow("not JSON") << QByteArray("{\"format\":") << QStringLiteral("The file is not valid JSON: unterminated object.");
        QTest::newRow("other format") << QByteArray("{\"format\":\"bookmarks\",\"version\":1,\"sites\":[]}")
                                      << QStringLiteral("The file is not a list of sites exported by Brambleworx.");
        QTest::newRow("newer version") << QByteArray("{\"format\":\"brambleworx-my-sites\",\"version\":2,\"sites\":[]}")
                                       << QStringLiteral("The file was written by a newer version of Brambleworx.");
        QTest::newRow("no list") << QByteArray("{\"format\":\"brambleworx-my-sites\",\"version\":1}")
                                 << QStringLiteral("The file has no list of sites.");
        // One good site padded with a MiB of spaces, so the file is over the limit although its
        // JSON is valid.
        QTest::newRow("too large") << file(good + QByteArray(1024 * 1024, ' '))
                                   << QStringLiteral("The file is larger than 1 MiB.");
        // The good site first: it must not be kept when a later one is refused.
        QTest::newRow("second without placeholder")
            << file(good + ",{\"name\":\"B\",\"method\":\"GET\",\"home\":\"https://b.example/\",\"address\":\"https://b.example/\"}")
            << QStringLiteral("Site 2 of the file: The search address has no NAKITA to show where the searched words go.");
        QTest::newRow("other scheme")
            << file(good + ",{\"name\":\"B\",\"method\":\"GET\",\"home\":\"file:///etc/\",\"address\":\"file:///etc/NAKITA\"}")
            << QStringLiteral("Site 2 of the file: The site's address must be a web address beginning with http:// or "
                              "https://.");
        // The same site twice: the second clashes with the first from the same file and is
        // numbered as site 2.
        QTest::newRow("same name twice") << file(good + "," + good)
                                         << QStringLiteral("Site 2 of the file: A site named \"New\" is in the list "
                                                           "already; choose another name.");
        // The message names the method, though this site has no addresses either.
        QTest::newRow("bad method") << file(good + ",{\"name\":\"B\",\"method\":\"PUT\"}")
                                    << QStringLiteral("Site 2 of the file: its method must be GET or POST.");
        // A clash with the maker's catalogue site comes without the "Site 2 of the file" prefix
        // the other per-site refusals carry.
        QTest::newRow("a maker's site's name")
            << file(good + ",{\"name\":\"alpha downloads\",\"method\":\"GET\",\"home\":\"https://b.example/\",\"address\":\"https://b.example/NAKITA\"}")
            << QStringLiteral("A site named \"alpha downloads\" is in the list already; choose another name.");
    }

    void refusedImportLeavesTheStoreAsItWas()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        test::TestEnvironment env;
        test::createTestCatalogue(env);
        test::addSite(1, QStringLiteral("Alpha Downloads"), QStringLiteral("http://alpha.example/"), 1);
        // The store holds one site before the import, and its file bytes are kept to show that a
        // refused import writes nothing.
        MySitesStore::add(getSite(QStringLiteral("Kept"), QStringLiteral("https://kept.example/?q=NAKITA")));
        const QByteArray storeBefore = fileBytes(MySitesStore::path());

        try {
            MySitesStore::importJson(json);
            QFAIL("the file was imported");
        } catch (const AppError &error) {
            QCOMPARE(error.description(), message);
        }
        QCOMPARE(fileBytes(MySitesStore::path()), storeBefore);
        // Only "Kept" remains; the good site at the head of a refused file was not added.
        QCOMPARE(MySitesStore::all().size(), 1);
    }
};

QTEST_MAIN(TestMySites)
#include "tst_mysites.moc"
