/*
 * Drives the main window's own-site commands end to end against a local test server. It covers
 * adding a site from the OpenSearch description a page links to, and adding one from a search just
 * made in a tab, either by address or by a posted form. It also covers adding, editing and
 * removing by hand through the site dialog, and exporting and importing the sites file. Each test
 * builds a Fixture, which opens and shows the window on the default catalogue. Modal dialogs are
 * answered by timers that whenShown arms before the command opening them is triggered. Results are
 * checked in MySitesStore, in the site list rows and in the requests the server receives when a
 * stored site is searched.
 */
#include "browser/TabbedBrowser.h"
#include "catalogue/MySites.h"
#include "catalogue/SearchSite.h"
#include "catalogue/SiteListItem.h"
#include "common/CDialog.h"
#include "common/Clock.h"
#include "search/SearchRequest.h"
#include "search/SearchTerm.h"
#include "settings/RegistryStore.h"
#include "shell/UpdatePrompt.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineView>

using namespace bw;
using namespace bw::shell;
using catalogue::MySite;
using catalogue::MySitesStore;

namespace {

// The word every search in this file sends. searchSite encodes it, and the tests compare what the
// server receives against it, for example kw=Tidy+Notes in a form body.
const QString term = QStringLiteral("Tidy Notes");

// Hands the dialog named so to work once it is the modal dialog in front, unless
// the owner is gone first.
void whenShown(QObject *owner, const QString &name, std::function<void(QWidget *)> work)
{
    // Parented to owner, so the timer and the pending work go away with the window if no dialog
    // has appeared by then.
    auto *poll = new QTimer(owner);
    // The timer itself is the connection's context, so the lambda cannot run once the timer is
    // deleted.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, work] {
        QWidget *modal = QApplication::activeModalWidget();
        // With no modal widget, or one with another name, the check waits for the next tick.
        if (!modal || modal->objectName() != name)
            return;
        // Stopped before work runs, so nested event loops inside work (pressOK, qWait) cannot fire
        // this timer again and run work twice. The timer is deleted later because it is still
        // emitting.
        poll->stop();
        poll->deleteLater();
        work(modal);
    });
    // Polls every 50 ms with no limit, so a dialog that never shows leaves the timer polling until
    // owner is destroyed.
    poll->start(50);
}

void pressOK(QWidget *dialog)
{
    // Clicks cmdOK instead of calling accept, so the dialog's own check on OK runs.
    // addsEditsAndRemovesByHand relies on that check to see the problem text.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
}

QByteArray openSearchDescription(const QByteArray &url)
{
    // Wraps the given Url element in an OpenSearch description whose short name, Niche Portal, is
    // the name addsTheSiteThePageDescribes expects the stored site to get.
    return "<?xml version=\"1.0\"?><OpenSearchDescription xmlns=\"http://a9.com/-/spec/opensearch/1.1/\">"
           "<ShortName>Niche Portal</ShortName>"
        + url + "</OpenSearchDescription>";
}

// A file chooser that answers with one path.
struct ChosenFile : FileChooser
{
    QString path;
    explicit ChosenFile(QString chosen)
        : path(std::move(chosen))
    {
        // Installs itself as the chooser for as long as the object lives, and the destructor
        // uninstalls it. Tests therefore scope one ChosenFile in a block around a single trigger.
        install(this);
    }
    ~ChosenFile() override { install(nullptr); }
    // Every file request gets path, whatever the CDialog asks. Folder requests get an empty
    // string.
    QString chooseFile(const CDialog &) override { return path; }
    QString chooseFolder(const QString &, QWidget *, const QString &) override { return {}; }
};

// A shown main window on the default catalogue, with today stored as the last update.
struct Fixture : test::MainWindowFixture
{
    Fixture()
    {
        env.installDefaultCatalogue();
        // Saved before open() so the window reads today's date as its last update when it starts.
        registry::SaveSetting(QStringLiteral("MyLastUpdate"), lastUpdateText(Clock::today()));
        open();
        window->show();
        // Tests that click widgets or grab the screen need the window exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // The trigger call runs the action's handler. The checks that tests make right after it rely
    // on modal dialogs having run and closed inside it.
    void trigger(const QString &entry) { control<QAction>(entry)->trigger(); }

    // Shows the page in the front tab, until its title is there.
    void showInFront(const QString &pathAndQuery, const QString &title)
    {
        tabs().Browse_To_URL(server.url(pathAndQuery).toString(), browser::TabTarget::First);
        // The address is awaited first and then the title, so the title is compared only for the
        // requested page, not a title left from the previous one. Each wait allows 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(tabs().frontBrowser()->url(), server.url(pathAndQuery), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(tabs().frontBrowser()->title(), title, 20000);
    }

    // "Add this site's search" on the front tab; the searched word is given when
    // asked, and the proposed site is accepted as the dialog shows it.
    void addThisSitesSearch(const QString &word = QString())
    {
        // The count is taken first, so the wait below ends when exactly one site has been added,
        // whatever earlier steps stored.
        const qsizetype before = MySitesStore::all().size();
        // Not asked when the page names its description: then it fails the test.
        whenShown(window.get(), QStringLiteral("dlgSearchedWord"), [word](QWidget *ask) {
            // A null word, the default, means the page should name its description, so being asked
            // is a failure. The dialog is rejected before QFAIL so its modal loop ends; QFAIL only
            // returns from this lambda.
            if (word.isNull()) {
                static_cast<QInputDialog *>(ask)->reject();
                QFAIL("the searched word was asked for");
            }
            // Any non-null word, even an empty one, is typed in and accepted.
            static_cast<QInputDialog *>(ask)->setTextValue(word);
            static_cast<QInputDialog *>(ask)->accept();
        });
        // Each timer looks only for its own dialog name, so the order in which the two dialogs
        // appear does not matter.
        whenShown(window.get(), QStringLiteral("frmMySite"), pressOK);
        trigger(QStringLiteral("mnuAddThisSitesSearch"));
        // Polled for up to 20 s, which also covers an add that completes after the trigger
        // returns.
        QTRY_COMPARE_WITH_TIMEOUT(MySitesStore::all().size(), before + 1, 20000);
        // Any prompt means the add went wrong. The first prompt's text becomes the failure
        // message, and value(0) gives an empty default when there is none.
        QVERIFY2(prompt.shown().isEmpty(), qPrintable(prompt.shown().value(0).text));
    }

    // The site's own search request for the term, sent from a new tab as a batch
    // sends it; the request the server receives.
    test::TestHttpServer::Request searchSite(const MySite &site, const QString &path)
    {
        // Looks up the catalogue record behind the stored site and builds the request for the
        // encoded term.
        const std::optional<catalogue::SearchSite> record = catalogue::GetSearchSite(site.searchId);
        const std::optional<search::SearchRequest> request =
            record ? search::searchRequest(*record, search::encodeSearchTerm(term)) : std::nullopt;
        // qFatal instead of QFAIL because this method must return a Request, so a missing record
        // or request ends the whole run.
        if (!request)
            qFatal("no search request for the site");
        // Cleared so the request found below comes from this search and not from an earlier load
        // of the same path.
        server.clearRequests();
        tabs().Browse_To_URL(request->address, browser::TabTarget::NewSearch, false, site.name, request->postData,
                             search::searchRequestHeaders);
        // qWaitFor keeps the event loop running so the tab can load. The first request recorded
        // for path is the one returned.
        if (!QTest::qWaitFor([&] { return !server.requestsFor(path).isEmpty(); }, 20000))
            qFatal("the site was not searched");
        return server.requestsFor(path).first();
    }

    // Returns the top-level row whose site key matches searchId, or null when none does. Tests use
    // it both to find a site and to show that it is gone.
    QTreeWidgetItem *listItem(qint64 searchId) const
    {
        const QTreeWidget *list = window->lstvSearch();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            if (catalogue::siteKeyOf(list->topLevelItem(row)) == catalogue::siteKey(searchId))
                return list->topLevelItem(row);
        }
        return nullptr;
    }
};

} // namespace

class TestMySitesCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One description with a GET template and an optional start page, and one that posts
    // searchTerms with a fixed cat value. The %1 in each is replaced by the server's origin in the
    // test.
    void addsTheSiteThePageDescribes_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QString>("searchedPath");
        QTest::newRow("GET") << QByteArray("<Url type=\"text/html\" template=\"%1/find?q={searchTerms}&amp;p={startPage?}\"/>")
                             << QStringLiteral("/find");
        QTest::newRow("POST") << QByteArray("<Url type=\"text/html\" method=\"post\" template=\"%1/post.php\">"
                                            "<Param name=\"kw\" value=\"{searchTerms}\"/>"
                                            "<Param name=\"cat\" value=\"apps\"/></Url>")
                              << QStringLiteral("/post.php");
    }

    // The page names its description; the site it describes is proposed, stored,
    // listed as the user's own and searched as the description says.
    void addsTheSiteThePageDescribes()
    {
        QFETCH(QByteArray, url);
        QFETCH(QString, searchedPath);
        Fixture f;
        // The server's root address as bytes. Putting it in place of %1 makes the description
        // point back at this server.
        const QByteArray origin = f.server.url(QString()).toString().toUtf8();
        f.server.setPage(QStringLiteral("/osd.xml"), openSearchDescription(QByteArray(url).replace("%1", origin)),
                         "application/opensearchdescription+xml");
        // The home page's search link names /osd.xml, so the command can find the description
        // without asking for a word.
        f.server.setPage(QStringLiteral("/home"),
                         "<html><head><title>Niche home</title><link rel=\"search\" "
                         "type=\"application/opensearchdescription+xml\" href=\"/osd.xml\" title=\"Niche\"></head>"
                         "<body>Welcome</body></html>");
        f.showInFront(QStringLiteral("/home"), QStringLiteral("Niche home"));

        f.addThisSitesSearch();
        const MySite site = MySitesStore::all().first();
        QCOMPARE(site.name, QStringLiteral("Niche Portal"));
        // The stored home is the origin with a trailing slash, not the template's path.
        QCOMPARE(site.searchUrl, QString::fromUtf8(origin) + QLatin1Char('/'));
        QTreeWidgetItem *item = f.listItem(site.searchId);
        QVERIFY(item);
        // mineRole marks the row as one of the user's own sites.
        QVERIFY(item->data(0, catalogue::mineRole).toBool());

        const test::TestHttpServer::Request searched = f.searchSite(site, searchedPath);
        // For GET the term comes back in q. The + is turned into a space by hand because
        // QUrlQuery's FullyDecoded leaves + as it is.
        if (searchedPath == QLatin1String("/find")) {
            QCOMPARE(searched.method, QByteArray("GET"));
            QCOMPARE(searched.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).replace('+', ' '), term);
        } else {
            QCOMPARE(searched.method, QByteArray("POST"));
            // For POST both params arrive in the description's order, with the term form-encoded
            // and the fixed cat value kept.
            QCOMPARE(searched.body, QByteArray("kw=Tidy+Notes&cat=apps"));
        }
        QVERIFY(f.prompt.shown().isEmpty());
    }

    // No description: the word the user searched is asked for and its place in the
    // tab's address, or in the form the page posts, becomes the placeholder.
    void addsTheSearchJustMadeInATab()
    {
        Fixture f;
        f.server.setPage(QStringLiteral("/results"), "<html><head><title>Results at Niche</title></head>"
                                                     "<body>2 results</body></html>");
        // The term sits in q beside another parameter and a fragment.
        f.showInFront(QStringLiteral("/results?lang=en&q=Tidy+Notes#list"), QStringLiteral("Results at Niche"));
        // The given word differs in case from Tidy+Notes in the address and is still found there.
        f.addThisSitesSearch(QStringLiteral("tidy notes"));
        const MySite byAddress = MySitesStore::all().first();
        QCOMPARE(byAddress.name, QStringLiteral("Results at Niche"));
        QCOMPARE(byAddress.searchType, catalogue::searchByAddress);
        // The word's place in the address becomes NAKITA. lang stays, and the #list fragment is
        // dropped.
        QCOMPARE(byAddress.actionUrl, f.server.url(QStringLiteral("/results?lang=en&q=NAKITA")).toString());
        // Searching puts the term back where NAKITA was, so the query matches the original without
        // its fragment.
        QCOMPARE(f.searchSite(byAddress, QStringLiteral("/results")).query.query(), QStringLiteral("lang=en&q=Tidy+Notes"));

        // A form that posts: the result page keeps the word in its search box.
        f.server.setHandler(QStringLiteral("/post.php"), [](const test::TestHttpServer::Request &request) {
            // Decodes kw from the posted body, changing + to spaces first, and echoes it into the
            // result form's kw box, so the result page holds the searched word.
            QString word = QString::fromUtf8(request.body).replace(QLatin1Char('+'), QLatin1Char(' '));
            word = QUrlQuery(word).queryItemValue(QStringLiteral("kw"), QUrl::FullyDecoded);
            // The result form also has an unchecked checkbox and a named submit button, and the
            // stored post data below leaves both out.
            return test::TestHttpServer::Reply {200, "text/html; charset=utf-8",
                                                "<html><head><title>Amber search</title></head><body>"
                                                "<form method=\"post\" action=\"/post.php\">"
                                                "<input name=\"kw\" value=\"" + word.toHtmlEscaped().toUtf8() + "\">"
                                                "<input type=\"checkbox\" name=\"free\" value=\"1\">"
                                                "<select name=\"cat\"><option>all</option></select>"
                                                "<input type=\"submit\" name=\"go\" value=\"Search\"></form></body></html>",
                                                {}};
        });
        f.server.setPage(QStringLiteral("/amber"), "<html><head><title>Amber form</title></head><body><form id=\"f\" method=\"post\" action=\"/post.php\">"
                                                   "<input name=\"kw\"><select name=\"cat\"><option>all</option>"
                                                   "</select></form></body></html>");
        f.showInFront(QStringLiteral("/amber"), QStringLiteral("Amber form"));
        // Fills kw and submits the form as a user would, which loads the result page into the tab.
        f.tabs().frontBrowser()->page()->runJavaScript(
            QStringLiteral("document.forms[0].kw.value = 'Tidy Notes'; document.forms[0].submit();"));
        QTRY_COMPARE_WITH_TIMEOUT(f.tabs().frontBrowser()->title(), QStringLiteral("Amber search"), 20000);

        f.addThisSitesSearch(term);
        const QList<MySite> sites = MySitesStore::all();
        // Two sites are stored by now, both named from page titles. The one named after the result
        // page is the form site, whichever end of the list it is at.
        const MySite byForm = sites.first().name == QLatin1String("Amber search") ? sites.first() : sites.last();
        QCOMPARE(byForm.searchType, catalogue::searchByForm);
        QCOMPARE(byForm.actionUrl, f.server.url(QStringLiteral("/post.php")).toString());
        // kw becomes NAKITA and cat keeps its selected option. For example, a resubmit of Tidy
        // Notes sends kw=Tidy+Notes&cat=all.
        QCOMPARE(byForm.postData, QStringLiteral("kw=NAKITA&cat=all"));
        QCOMPARE(f.searchSite(byForm, QStringLiteral("/post.php")).body, QByteArray("kw=Tidy+Notes&cat=all"));
        QVERIFY(f.prompt.shown().isEmpty());
    }

    // The dialog names what is wrong and stays open; edit and remove act on the
    // site chosen in the list.
    void addsEditsAndRemovesByHand()
    {
        Fixture f;
        // On the first OK the address lacks NAKITA, so the dialog must show the problem and stay
        // open. On the second OK NAKITA is in place and the dialog closes.
        whenShown(f.window.get(), QStringLiteral("frmMySite"), [](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(QStringLiteral("Niche"));
            auto *address = dialog->findChild<QLineEdit *>(QStringLiteral("txtAddress"));
            address->setText(QStringLiteral("https://niche.example/find?q="));
            pressOK(dialog);
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lblProblem"))->text(),
                     QStringLiteral("The search address has no NAKITA to show where the searched words go."));
            QVERIFY(dialog->isVisible());
            address->setText(QStringLiteral("https://niche.example/find?q=NAKITA"));
            pressOK(dialog);
        });
        f.trigger(QStringLiteral("mnuAddMySite"));
        // Checked right after the trigger because the dialog ran modally inside it.
        QCOMPARE(MySitesStore::all().size(), 1);
        const qint64 id = MySitesStore::all().first().searchId;
        QTreeWidgetItem *item = f.listItem(id);
        QVERIFY(item);
        QCOMPARE(item->text(1), QStringLiteral("https://niche.example/"));

        // A maker's site is not the user's to edit.
        f.window->lstvSearch()->setCurrentItem(f.window->lstvSearch()->topLevelItem(0));
        // Row 0 is a catalogue site, so edit refuses with a prompt that the fixture records, and
        // no dialog opens.
        f.trigger(QStringLiteral("mnuEditMySite"));
        QCOMPARE(f.prompt.shown().size(), 1);
        QCOMPARE(f.prompt.shown().first().text, QStringLiteral("Choose one of your own sites in the site list first."));

        // Checked before the edit so the check can be seen to survive the list being filled again.
        item->setCheckState(0, Qt::Checked);
        f.window->lstvSearch()->setCurrentItem(item);
        whenShown(f.window.get(), QStringLiteral("frmMySite"), [](QWidget *dialog) {
            // Index 1 of cmbMethod turns the site into a form search, with NAKITA in the form
            // fields instead of the address.
            dialog->findChild<QComboBox *>(QStringLiteral("cmbMethod"))->setCurrentIndex(1);
            dialog->findChild<QLineEdit *>(QStringLiteral("txtAddress"))->setText(QStringLiteral("https://niche.example/s"));
            dialog->findChild<QLineEdit *>(QStringLiteral("txtFormFields"))->setText(QStringLiteral("q=NAKITA"));
            pressOK(dialog);
        });
        f.trigger(QStringLiteral("mnuEditMySite"));
        QCOMPARE(MySitesStore::find(id)->postData, QStringLiteral("q=NAKITA"));
        QCOMPARE(MySitesStore::find(id)->searchType, catalogue::searchByForm);
        QCOMPARE(f.listItem(id)->checkState(0), Qt::Checked); // kept through the refill

        f.window->lstvSearch()->setCurrentItem(f.listItem(id));
        // Removal asks for confirmation, and the queued Yes answers it.
        f.prompt.queueAnswer(Prompt::Answer::Yes);
        f.trigger(QStringLiteral("mnuRemoveMySite"));
        QVERIFY(MySitesStore::all().isEmpty());
        // The site is gone from both the store and the list.
        QVERIFY(!f.listItem(id));
    }

    // Export writes exactly exportJson(), import adds the sites back, and a failed write or a
    // rejected file is reported with its reason.
    void exportsAndImportsTheFile()
    {
        Fixture f;
        MySite site;
        site.name = QStringLiteral("Niche");
        site.searchUrl = QStringLiteral("https://niche.example/");
        site.actionUrl = QStringLiteral("https://niche.example/?q=NAKITA");
        // Stored directly in the store, not through a command.
        MySitesStore::add(site);
        const QString exported = f.env.path(QStringLiteral("mine.json"));
        {
            ChosenFile chosen(exported);
            f.trigger(QStringLiteral("mnuExportMySites"));
        }
        QFile file(exported);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), MySitesStore::exportJson());
        // A write that fails is told with the file and the system's reason.
        {
            // Writes to /dev/full fail for lack of space. The message names the path and the
            // system's error text.
            ChosenFile chosen(QStringLiteral("/dev/full"));
            f.trigger(QStringLiteral("mnuExportMySites"));
        }
        QCOMPARE(f.prompt.shown().last().text,
                 QStringLiteral("Your sites could not be written to /dev/full: No space left on device."));

        // Removed so that the import adds the site back and reports one site.
        MySitesStore::remove(MySitesStore::all().first().searchId);
        {
            ChosenFile chosen(exported);
            f.trigger(QStringLiteral("mnuImportMySites"));
        }
        QCOMPARE(f.prompt.shown().last().text, QStringLiteral("1 site imported."));
        QCOMPARE(MySitesStore::all().size(), 1);
        QVERIFY(f.listItem(MySitesStore::all().first().searchId));

        QFile broken(f.env.path(QStringLiteral("broken.json")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // A well-formed file whose address has no NAKITA. The site check rejects it, and the
        // message says which site of the file failed, counting from 1.
        broken.write("{\"format\":\"brambleworx-my-sites\",\"version\":1,\"sites\":[{\"name\":\"X\",\"method\":\"GET\","
                     "\"home\":\"https://x.example/\",\"address\":\"https://x.example/\"}]}");
        broken.close();
        {
            ChosenFile chosen(broken.fileName());
            f.trigger(QStringLiteral("mnuImportMySites"));
        }
        QCOMPARE(f.prompt.shown().last().text,
                 QStringLiteral("Nothing was imported: Site 1 of the file: The search address has no NAKITA to show "
                                "where the searched words go."));
        // The failing file added nothing, so only the earlier site is there.
        QCOMPARE(MySitesStore::all().size(), 1);
    }

    // The help document's picture of the dialog over the site list, one of the
    // user's sites in it: made under a virtual X display when BW_SCREENSHOTS names
    // the folder to write it to (scripts/help-screenshots.sh).
    void screenshotForTheHelp()
    {
        const QString folder = qEnvironmentVariable("BW_SCREENSHOTS");
        // Grabbing the screen needs a real X display, so the test runs only when a folder is named
        // and the platform is xcb.
        if (folder.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("made on request, under X");
        Fixture f;
        MySite mine;
        mine.name = QStringLiteral("Niche Portal");
        mine.searchUrl = QStringLiteral("https://niche.example/");
        mine.actionUrl = QStringLiteral("https://niche.example/find?q=NAKITA");
        MySitesStore::add(mine);
        // Reloaded so the list shows the site just added to the store.
        f.window->reloadSiteList();
        f.window->lstvSearch()->scrollToBottom();
        f.window->lstvSearch()->setCurrentItem(f.listItem(MySitesStore::all().first().searchId));
        bool saved = false;
        // Captures by reference because the dialog runs inside the trigger below, so f and saved
        // still exist when the work writes to them.
        whenShown(f.window.get(), QStringLiteral("frmMySite"), [&](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(QStringLiteral("Regional Registry"));
            dialog->findChild<QLineEdit *>(QStringLiteral("txtAddress"))
                ->setText(QStringLiteral("https://registry.example/search?q="));
            // The address lacks NAKITA, so OK shows the problem and the dialog stays open for the
            // picture.
            pressOK(dialog);
            // Beside the list, so both are seen.
            const QWidget *list = f.window->lstvSearch();
            // Placed 8 px to the right of the list's top-right corner.
            dialog->move(list->mapToGlobal(QPoint(list->width() + 8, 0)));
            QTest::qWait(500);
            // The grabbed area is the union of the window's and the dialog's frames, in screen
            // coordinates.
            const QRect shown = f.window->frameGeometry().united(dialog->frameGeometry());
            saved = dialog->screen()
                        ->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height())
                        .save(folder + QStringLiteral("/my-site.png"));
            // Rejected so nothing is stored and the modal loop, and with it the trigger, returns.
            static_cast<QDialog *>(dialog)->reject();
        });
        f.trigger(QStringLiteral("mnuAddMySite"));
        // saved is true only if the dialog showed and the PNG was written.
        QVERIFY(saved);
    }
};

QTEST_MAIN(TestMySitesCommands)
#include "tst_mysitescommands.moc"
