/*
 * Checks how a site to search is made from outside input. readOpenSearch turns an OpenSearch
 * description into a site with a name, search type, action address, post data and search address,
 * or refuses it with a readable reason. addressTemplate turns the address of a search made in a
 * tab into a template by putting the NAKITA placeholder where the searched word was.
 * siteFromSearch does the same for a posted form's fields. The description() helper wraps the Url
 * elements under test in a minimal valid document.
 */
#include "search/OpenSearch.h"
#include "search/SearchTemplate.h"

#include <QTest>

using namespace bw;
using namespace bw::search;

namespace {

// Inserts `urls` as raw XML inside the namespaced root, after a ShortName that defaults to "Niche
// Portal". Callers must therefore write & as &amp; themselves.
QByteArray description(const QByteArray &urls, const QByteArray &name = "Niche Portal")
{
    return "<?xml version=\"1.0\"?>\n"
           "<OpenSearchDescription xmlns=\"http://a9.com/-/spec/opensearch/1.1/\">\n"
           "<ShortName>"
        + name + "</ShortName>\n" + urls + "\n</OpenSearchDescription>\n";
}

} // namespace

class TestSiteFromSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the text/html Url is used, even when another type comes first. {searchTerms} becomes
    // NAKITA, {inputEncoding} becomes UTF-8, and an optional parameter such as {startPage?}
    // becomes empty. The expected searchType is 1 for GET and 0 for POST, and the method is
    // matched in any case.
    void readsTheWebPageSearchOfADescription_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("searchType");
        QTest::addColumn<QString>("actionUrl");
        QTest::addColumn<QString>("postData");

        QTest::newRow("GET, other types first")
            << description("<Url type=\"application/x-suggestions+json\" template=\"https://niche.example/s?{searchTerms}\"/>"
                           "<Url type=\"text/html\" template=\"https://niche.example/find?q={searchTerms}&amp;"
                           "ie={inputEncoding}&amp;p={startPage?}\"/>")
            << 1 << QStringLiteral("https://niche.example/find?q=NAKITA&ie=UTF-8&p=") << QString();
        // GET Params are appended to the template as a query, with a blank encoded as %20 and &
        // encoded as %26.
        QTest::newRow("GET with Params") << description("<Url type=\"text/html\" method=\"get\" "
                                                        "template=\"http://niche.example:8080/find\">"
                                                        "<Param name=\"q\" value=\"{searchTerms}\"/>"
                                                        "<Param name=\"kind\" value=\"app &amp; game\"/></Url>")
                                         << 1 << QStringLiteral("http://niche.example:8080/find?q=NAKITA&kind=app%20%26%20game")
                                         << QString();
        // POST Params become the post data instead, while the action address stays bare.
        QTest::newRow("POST with Params")
            << description("<Url type=\"text/html\" method=\"POST\" template=\"https://niche.example/search.php\">"
                           "<Param name=\"term\" value=\"{searchTerms}\"/><Param name=\"lang\" value=\"{language}\"/>"
                           "</Url>")
            << 0 << QStringLiteral("https://niche.example/search.php") << QStringLiteral("term=NAKITA&lang=%2A");
        // Params prefixed with the parameters-extension namespace are read like plain ones.
        QTest::newRow("Params of another namespace")
            << description("<Url xmlns:p=\"http://a9.com/-/spec/opensearch/extensions/parameters/1.0/\" "
                           "type=\"text/html\" p:method=\"post\" method=\"post\" template=\"https://niche.example/s\">"
                           "<p:Param name=\"q\" value=\"{searchTerms}\"/></Url>")
            << 0 << QStringLiteral("https://niche.example/s") << QStringLiteral("q=NAKITA");
    }

    void readsTheWebPageSearchOfADescription()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, searchType);
        QFETCH(QString, actionUrl);
        QFETCH(QString, postData);
        const OpenSearchSite read = readOpenSearch(xml);
        QVERIFY2(read.site, qPrintable(read.problem));
        QCOMPARE(read.site->name, QStringLiteral("Niche Portal"));
        QCOMPARE(read.site->searchType, searchType);
        QCOMPARE(read.site->actionUrl, actionUrl);
        QCOMPARE(read.site->postData, postData);
        // The search address must be just the scheme and host plus a slash. Splitting on '/' gives
        // "https:", "" and the host as sections 0 to 2, so the rebuilt value equals it only when
        // there is no path.
        QCOMPARE(read.site->searchUrl.section(QLatin1Char('/'), 0, 2) + QLatin1Char('/'), read.site->searchUrl);
    }

    // Each row pins the exact refusal text. Malformed XML carries the parser's message and line.
    // Any declared document type is refused, here one with nested entities. The 1 MiB of padding
    // pushes the file over the size limit. Only http and https addresses, GET and POST methods,
    // and known or optional parameters are accepted. The term must land somewhere, either in the
    // address or, for POST, in a field.
    void refusesAnUnusableDescriptionWithItsReason_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("The file is not an OpenSearch description.");
        QTest::newRow("other document") << QByteArray("<html><body>hi</body></html>")
                                        << QStringLiteral("The file is not an OpenSearch description.");
        // Chopping the last 10 bytes cuts into the closing root tag, so the parser reports a
        // premature end.
        QTest::newRow("cut short") << description("<Url type=\"text/html\" template=\"https://n.example/?q={searchTerms}\"/>")
                                          .chopped(10)
                                   << QStringLiteral("The description is not well-formed XML: Premature end of "
                                                     "document. (line 5).");
        QTest::newRow("document type with entities")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                          "<OpenSearchDescription><ShortName>&b;</ShortName></OpenSearchDescription>")
            << QStringLiteral("The description declares a document type, which Brambleworx does not read.");
        QTest::newRow("too large") << description(QByteArray(1024 * 1024, ' '))
                                   << QStringLiteral("The description is larger than 1 MiB.");
        QTest::newRow("no web page search")
            << description("<Url type=\"application/rss+xml\" template=\"https://n.example/?q={searchTerms}\"/>")
            << QStringLiteral("The description has no search address for web pages (text/html).");
        QTest::newRow("other scheme") << description("<Url type=\"text/html\" template=\"ftp://n.example/{searchTerms}\"/>")
                                      << QStringLiteral("The description's search address is not an http or https "
                                                        "address.");
        QTest::newRow("script scheme")
            << description("<Url type=\"text/html\" template=\"javascript:alert('{searchTerms}')\"/>")
            << QStringLiteral("The description's search address is not an http or https address.");
        QTest::newRow("required unknown parameter")
            << description("<Url type=\"text/html\" template=\"https://n.example/?q={searchTerms}&amp;k={apiKey}\"/>")
            << QStringLiteral("The description's search address needs {apiKey}, which Brambleworx cannot fill.");
        QTest::newRow("unclosed parameter")
            << description("<Url type=\"text/html\" template=\"https://n.example/?q={searchTerms\"/>")
            << QStringLiteral("The description's search address has a { without its }.");
        QTest::newRow("no search terms")
            << description("<Url type=\"text/html\" template=\"https://n.example/latest\"/>")
            << QStringLiteral("The description has no usable search address: The search address has no NAKITA to "
                              "show where the searched words go.");
        QTest::newRow("POST without a term field")
            << description("<Url type=\"text/html\" method=\"post\" template=\"https://n.example/?q={searchTerms}\">"
                           "<Param name=\"x\" value=\"1\"/></Url>")
            << QStringLiteral("The description has no usable search address: The form's fields have no NAKITA to "
                              "show where the searched words go.");
        QTest::newRow("other method")
            << description("<Url type=\"text/html\" method=\"PUT\" template=\"https://n.example/?q={searchTerms}\"/>")
            << QStringLiteral("The description's search uses the method PUT; only GET and POST are used.");
    }

    // A refusal must leave no site, and the problem must match word for word.
    void refusesAnUnusableDescriptionWithItsReason()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, problem);
        const OpenSearchSite read = readOpenSearch(xml);
        QVERIFY(!read.site);
        QCOMPARE(read.problem, problem);
    }

    // The word is matched in any case, in a query value spelled with + or %20, or inside a path
    // segment, and it may be only part of a value. The fragment is dropped. Host and parameter
    // names are left alone even when they contain the word. A word that is absent or blank gives
    // no template.
    void makesTheTemplateOfASearchMadeInATab_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected"); // empty: the word is not there
        QTest::newRow("query value") << QStringLiteral("https://n.example/find?lang=en&q=Tidy+Notes&page=1#top")
                                     << QStringLiteral("tidy notes")
                                     << QStringLiteral("https://n.example/find?lang=en&q=NAKITA&page=1");
        QTest::newRow("percent-encoded, part of a value")
            << QStringLiteral("https://n.example/s?q=title%3ATidy%20Notes") << QStringLiteral("Tidy Notes")
            << QStringLiteral("https://n.example/s?q=title%3ANAKITA");
        QTest::newRow("path segment") << QStringLiteral("https://n.example/search/tidynotes/?sort=new")
                                      << QStringLiteral("TidyNotes")
                                      << QStringLiteral("https://n.example/search/NAKITA/?sort=new");
        QTest::newRow("host and names untouched") << QStringLiteral("https://tidy.example/?tidy=1&q=tidy")
                                                  << QStringLiteral("tidy")
                                                  << QStringLiteral("https://tidy.example/?tidy=1&q=NAKITA");
        QTest::newRow("not in the address") << QStringLiteral("https://n.example/find?q=other")
                                            << QStringLiteral("Tidy") << QString();
        QTest::newRow("empty word") << QStringLiteral("https://n.example/find?q=other") << QStringLiteral(" ")
                                    << QString();
    }

    void makesTheTemplateOfASearchMadeInATab()
    {
        QFETCH(QString, address);
        QFETCH(QString, word);
        QFETCH(QString, expected);
        const std::optional<QString> made = addressTemplate(address, word);
        QCOMPARE(made.value_or(QString()), expected);
    }

    // For a posted form, only the field whose value matches the term gets NAKITA, and the other
    // fields stay as sent. The action address is kept, and the search address becomes the origin
    // with a slash. A term in no field refuses the site and quotes the term in the problem.
    void makesTheSiteOfAPostedForm()
    {
        const SiteFromSearch posted = siteFromSearch(QStringLiteral("Niche"), QStringLiteral("https://n.example/s.php"),
                                                     QStringLiteral("Tidy Notes"),
                                                     QStringLiteral("cat=all&kw=tidy+notes&go=Search"));
        QVERIFY(posted.site);
        QCOMPARE(posted.site->searchType, catalogue::searchByForm);
        QCOMPARE(posted.site->postData, QStringLiteral("cat=all&kw=NAKITA&go=Search"));
        QCOMPARE(posted.site->actionUrl, QStringLiteral("https://n.example/s.php"));
        QCOMPARE(posted.site->searchUrl, QStringLiteral("https://n.example/"));

        const SiteFromSearch missing = siteFromSearch(QStringLiteral("Niche"), QStringLiteral("https://n.example/s.php"),
                                                      QStringLiteral("Tidy"), QStringLiteral("kw=other"));
        QVERIFY(!missing.site);
        QCOMPARE(missing.problem, QStringLiteral("\"Tidy\" is not among the fields of the form."));
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestSiteFromSearch)
#include "tst_sitefromsearch.moc"
