/*
 * Tests the free rules behind browser tabs. tabCaption fits a page title to exactly 16 characters,
 * cutting it to 13 plus "..." or padding it with spaces, unless the address is the maker's site or
 * the shipped start page. searchTabCaption keeps a site name. progressText turns a progress pair
 * into a percentage or leaves the text unchanged. The address tests, header parsing, the
 * certificate rule and the blank page are each checked against fixed cases, mostly as data-driven
 * rows.
 */
#include "browser/BrowserRules.h"
#include "common/AppPaths.h"
#include "common/MakerAddresses.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QTest>

using namespace bw::browser;

class TestBrowserRules : public QObject
{
    Q_OBJECT

    bw::test::TestEnvironment m_env;

private Q_SLOTS:
    void captionRule_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("caption");

        const QString page = QStringLiteral("http://downloads.test/list?id=3");
        // A 20-character title is cut to its first 13 characters plus "...", which is 16
        // characters in all.
        QTest::newRow("20 characters cut to 13 and ...")
            << QStringLiteral("Twenty characters ab") << page << QStringLiteral("Twenty charac...");
        // One character over 16 is enough to trigger the cut.
        QTest::newRow("17 characters cut") << QStringLiteral("Seventeen chars!!") << page
                                           << QStringLiteral("Seventeen cha...");
        QTest::newRow("16 characters unchanged") << QStringLiteral("Sixteen chars ok") << page
                                                 << QStringLiteral("Sixteen chars ok");
        // Short titles are padded on the right to 16 characters: 10 characters plus 6 spaces.
        QTest::newRow("10 characters padded") << QStringLiteral("Ten chars!") << page
                                              << QStringLiteral("Ten chars!      ");
        QTest::newRow("empty title padded") << QString() << page << QString(16, QLatin1Char(' '));
        // The host is compared without regard to case, and the path and query do not matter. The
        // caption is the whole makerSiteName(), not cut to 16.
        QTest::newRow("maker's site in the address wins, any case")
            << QStringLiteral("Welcome to the maker's start page")
            << QStringLiteral("https://WWW.THORNVALE.EXAMPLE/brambleworx/start.html?GID={X}") << makerSiteName();
        QTest::newRow("maker's site only in the title does not count")
            << QStringLiteral("www.thornvale.example") << page << QStringLiteral("www.thornvale...");
        // The shipped start page stands in for the maker's, whatever its query.
        const QString startPage = QUrl::fromLocalFile(bw::paths::startPage()).toString();
        // The query and fragment after the start page's file address are ignored.
        QTest::newRow("shipped start page") << QStringLiteral("Welcome to Brambleworx")
                                            << startPage + QStringLiteral("?GID={X}#top") << makerSiteName();
        // A different file in the same folder is an ordinary page, so its 22-character title is
        // cut.
        QTest::newRow("another page beside it")
            << QStringLiteral("Welcome to Brambleworx")
            << QUrl::fromLocalFile(QFileInfo(bw::paths::startPage()).path() + QStringLiteral("/other.html")).toString()
            << QStringLiteral("Welcome to Br...");
        // The start page's path served over http does not match, because only the local file
        // address counts. "Welcome" is padded from 7 to 16 characters.
        QTest::newRow("its path on a web server")
            << QStringLiteral("Welcome") << QStringLiteral("http://127.0.0.1:8080") + QUrl(startPage).path()
            << QStringLiteral("Welcome         ");
    }
    void captionRule()
    {
        QFETCH(QString, title);
        QFETCH(QString, location);
        QFETCH(QString, caption);
        QCOMPARE(tabCaption(title, location), caption);
    }

    void searchTabsKeepTheSiteName_data()
    {
        QTest::addColumn<QString>("siteName");
        QTest::addColumn<QString>("caption");
        // Unlike tabCaption, a short site name is not padded, while a long one is cut the same
        // way. An empty name falls back to the page caption passed in, which is returned
        // unchanged.
        QTest::newRow("short name not padded") << QStringLiteral("Files") << QStringLiteral("Files");
        QTest::newRow("16 characters unchanged") << QStringLiteral("Sixteen chars ok") << QStringLiteral("Sixteen chars ok");
        QTest::newRow("long name cut") << QStringLiteral("Download Archive Central") << QStringLiteral("Download Arch...");
        QTest::newRow("site row gone: the page's caption") << QString() << QStringLiteral("Results page    ");
    }
    void searchTabsKeepTheSiteName()
    {
        QFETCH(QString, siteName);
        QFETCH(QString, caption);
        QCOMPARE(searchTabCaption(siteName, QStringLiteral("Results page    ")), caption);
    }

    void progressRule_data()
    {
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("progressMax");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("text"); // null: nothing changes

        // Computed as 30 * 100 / 60 = 50.
        QTest::newRow("30 of 60") << 30 << 60 << QString() << QStringLiteral("50%");
        // A progress of -1 means finished and always gives 100%, even with a maximum of 0.
        QTest::newRow("finished") << -1 << 100 << QStringLiteral("40%") << QStringLiteral("100%");
        QTest::newRow("finished with any maximum") << -1 << 0 << QString() << QStringLiteral("100%");
        // These rows expect no text (nullopt), so the caller keeps what it shows.
        QTest::newRow("progress 0 changes nothing") << 0 << 100 << QStringLiteral("40%") << QString();
        QTest::newRow("maximum 0 changes nothing") << 10 << 0 << QStringLiteral("40%") << QString();
        QTest::newRow("other negative progress changes nothing") << -5 << 100 << QStringLiteral("40%") << QString();
        // Exact halves round to the even neighbour: 12.5 becomes 12 and 37.5 becomes 38.
        QTest::newRow("half rounds down to even") << 1 << 8 << QString() << QStringLiteral("12%");   // 12.5
        QTest::newRow("half rounds up to even") << 3 << 8 << QString() << QStringLiteral("38%");     // 37.5
        QTest::newRow("above half rounds up") << 2 << 3 << QString() << QStringLiteral("67%");       // 66.67
        QTest::newRow("exactly 100") << 60 << 60 << QStringLiteral("90%") << QStringLiteral("100%");
        // Progress past the maximum keeps the previous text. With no previous text, the result is
        // "0%".
        QTest::newRow("above 100 repeats the previous") << 70 << 60 << QStringLiteral("90%") << QStringLiteral("90%");
        QTest::newRow("above 100 without a previous") << 70 << 60 << QString() << QStringLiteral("0%");
        // 2000000000 * 100 does not fit in an int, so the percentage has to be worked out without
        // overflowing.
        QTest::newRow("large numbers do not overflow") << 2000000000 << 2000000000 << QString() << QStringLiteral("100%");
    }
    void progressRule()
    {
        QFETCH(int, progress);
        QFETCH(int, progressMax);
        QFETCH(QString, previous);
        QFETCH(QString, text);
        const std::optional<QString> result = progressText(progress, progressMax, previous);
        QCOMPARE(result.has_value(), !text.isNull());
        if (result)
            QCOMPARE(*result, text);
    }

    void addressTests_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("ftpDownload");
        // Only http and https count as web addresses, in any case. A path without a scheme does
        // not count.
        QTest::newRow("http") << QStringLiteral("http://a.test/") << true << false;
        QTest::newRow("https in capitals") << QStringLiteral("HTTPS://a.test/") << true << false;
        QTest::newRow("file path") << QStringLiteral("/home/user/page.html") << false << false;
        QTest::newRow("file address") << QStringLiteral("file:///etc/passwd") << false << false;
        QTest::newRow("scheme only inside") << QStringLiteral("javascript:'http://a.test/'") << false << false;
        // An ftp download needs both the ftp scheme and an .exe or .zip ending, in any case. The
        // same file over another scheme is not one.
        QTest::newRow("ftp exe") << QStringLiteral("ftp://a.test/setup.EXE") << false << true;
        QTest::newRow("ftp zip") << QStringLiteral("FTP://a.test/pack.zip") << false << true;
        QTest::newRow("ftp other file") << QStringLiteral("ftp://a.test/readme.txt") << false << false;
        QTest::newRow("exe over another scheme") << QStringLiteral("gopher://a.test/setup.exe") << false << false;
    }
    void addressTests()
    {
        QFETCH(QString, address);
        QFETCH(bool, web);
        QFETCH(bool, ftpDownload);
        QCOMPARE(bw::isWebAddress(address), web);
        QCOMPARE(isFtpDownload(address), ftpDownload);
    }

    void headerTextBecomesHeaders()
    {
        const auto lines = headerLines(QStringLiteral(
            "Content-Type: application/x-www-form-urlencoded\r\nX-Empty:\r\nno colon here\r\n: no name\r\n"
            "Referer: http://a.test/x?y=1\nX-Split: a\rX-Second: b\r\n"));
        const QList<std::pair<QByteArray, QByteArray>> expected {
            {"Content-Type", "application/x-www-form-urlencoded"},
            {"X-Empty", ""},
            {"Referer", "http://a.test/x?y=1"},
            {"X-Split", "a"},
            {"X-Second", "b"},
        };
        QCOMPARE(lines, expected);
        QVERIFY(headerLines(QString()).isEmpty());
    }

    // Of the four rows, only alerts on together with an overridable error should give Ask. Every
    // other pair must give some other action.
    void certificateErrorsAreNeverAcceptedUnasked_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("overridable");
        QTest::addColumn<bool>("ask");
        QTest::newRow("alerts off") << true << true << false;
        QTest::newRow("alerts on") << false << true << true;
        QTest::newRow("alerts on, cannot be overridden") << false << false << false;
        QTest::newRow("alerts off, cannot be overridden") << true << false << false;
    }
    void certificateErrorsAreNeverAcceptedUnasked()
    {
        QFETCH(bool, silent);
        QFETCH(bool, overridable);
        QFETCH(bool, ask);
        QCOMPARE(certificateAction(silent, overridable) == CertificateAction::Ask, ask);
    }

    void blankPageNamesTheMaker()
    {
        // The blank page is a data: address. tabCaption gives it makerSiteName(), so the address
        // has to carry the maker's site.
        const QUrl url = blankPageUrl();
        QCOMPARE(url.scheme(), QStringLiteral("data"));
        // The address names the maker's site, so the caption rule captions it with the site name.
        QCOMPARE(tabCaption(QStringLiteral("anything"), url.toString()), makerSiteName());
        const QString html = blankPageHtml();
        // The page's markup is expected on a single line.
        QVERIFY(!html.contains(QLatin1Char('\n')));
        QVERIFY(html.contains(QStringLiteral("<title>%1</title>").arg(makerSiteName())));
        QVERIFY(html.contains(QStringLiteral("By <a href=\"%1\">%2</a>").arg(bw::maker::homePage, makerSiteName())));
    }
};

QTEST_GUILESS_MAIN(TestBrowserRules)
#include "tst_browserrules.moc"
