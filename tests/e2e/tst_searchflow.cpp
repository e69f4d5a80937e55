/*
 * Runs searches over a catalogue of fourteen listed sites, twelve of them checked, going out five
 * at a time. Each request to a "/siteN/..." path is recorded with its arrival time. verifyBatch
 * checks that each press's requests come in list order and carry the term, as a form post or in
 * the query, on a one-second clock. The slots share the window and the batch position, so each
 * starts from where the previous one left off.
 */
#include "SearchFixture.h"

#include "browser/TabbedBrowser.h"
#include "search/BatchSearch.h"
#include "search/frmWaitSearch.h"
#include "settings/frmOptions.h"
#include "shell/frmMain.h"
#include "support/BatchWait.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace bw;
using bw::test::ScriptedPrompt;
using bw::test::TestHttpServer;
using bw::test::TestSite;

namespace {

// The checked sites: fourteen listed minus the two left out.
constexpr int downloadSites = 12;

// The list holds fourteen sites; two stay unchecked, so the checked ones are not
// simply the first twelve positions.
constexpr int listedSites = 14;
bool checkedInTheTest(int id)
{
    // Leaving out 4 and 9 makes the checked ids 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 14.
    return id != 4 && id != 9;
}
// Search by form on even SearchIDs, by address on odd ones.
bool searchedByForm(int id)
{
    return id % 2 == 0;
}

QByteArray resultPage(int id)
{
    return QByteArrayLiteral("<html><head><title>Results of site ") + QByteArray::number(id)
        + QByteArrayLiteral("</title></head><body>results</body></html>");
}

// Form-urlencoded value to text: "+" is a blank, then the percent escapes as UTF-8.
QString formDecoded(const QByteArray &value)
{
    // "+" must become a blank before percent-decoding, so "C%2B%2B+%26+C%23" yields "C++ & C#";
    // decoding first would turn the real pluses into blanks.
    QByteArray plain = value;
    plain.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(plain));
}

QByteArray formValue(const QByteArray &form, const QByteArray &name)
{
    // Returns the first pair's raw value, still encoded, or an empty array when the name is
    // absent.
    for (const QByteArray &pair : form.split('&')) {
        if (pair.startsWith(name + '='))
            return pair.mid(name.size() + 1);
    }
    return {};
}

// One recorded search request: the site id from its path, the milliseconds since m_clock started,
// and the request itself.
struct Arrival
{
    int site;
    qint64 atMs;
    TestHttpServer::Request request;
};

} // namespace

class TestSearchFlow : public QObject
{
    Q_OBJECT

    test::MainWindowFixture m_main;
    QElapsedTimer m_clock;
    QList<Arrival> m_arrivals;

    template<typename T>
    T *child(const QString &name) const
    {
        // A missing control aborts the run instead of going on with a null pointer.
        T *found = m_main.child<T>(name);
        if (!found)
            qFatal("No control %s", qPrintable(name));
        return found;
    }

    QStringList messages() const
    {
        QStringList texts;
        for (const ScriptedPrompt::Shown &shown : m_main.prompt.shown()) {
            // Only Ok boxes with this caption count, so prompts of other kinds don't appear among
            // the messages.
            if (shown.caption == QStringLiteral("Brambleworx") && shown.buttons == Prompt::Buttons::Ok)
                texts.append(shown.text);
        }
        return texts;
    }

    // Presses Search and waits for the batch to go out; whileRunning runs once the
    // wait dialog is up.
    void pressSearch(const std::function<void(search::frmWaitSearch &)> &whileRunning = {})
    {
        if (whileRunning) {
            // Queued on the window, it runs when the event loop next turns; it checks that the
            // wait dialog exists and is modal before handing it to whileRunning.
            QTimer::singleShot(0, m_main.window.get(), [this, whileRunning] {
                auto *wait = m_main.window->findChild<search::frmWaitSearch *>(QStringLiteral("frmWaitSearch"));
                QVERIFY(wait);
                QVERIFY(wait->isModal());
                whileRunning(*wait);
            });
        }
        child<QPushButton>(QStringLiteral("cmdSearch"))->setFocus();
        child<QPushButton>(QStringLiteral("cmdSearch"))->click();
        QVERIFY(test::waitForBatchSent(*m_main.window));
    }

    // The site ids of the arrivals from index from onwards, so one press's requests can be
    // compared alone.
    QList<int> arrivedSites(qsizetype from) const
    {
        QList<int> sites;
        for (qsizetype index = from; index < m_arrivals.size(); ++index)
            sites.append(m_arrivals[index].site);
        return sites;
    }

    // The requests of one press: the sites in list order, each request as the site
    // expects it, a second apart on the batch's clock.
    void verifyBatch(qsizetype from, const QList<int> &sites, const QString &term)
    {
        // Waits up to 10 s for exactly this press's sites, in order, with nothing extra.
        QTRY_COMPARE_WITH_TIMEOUT(arrivedSites(from), sites, 10000);
        for (int index = 0; index < sites.size(); ++index) {
            const Arrival &arrival = m_arrivals[from + index];
            const TestHttpServer::Request &request = arrival.request;
            const int id = arrival.site;
            // Every search request carries the form header, as handed to the browser.
            QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
            if (searchedByForm(id)) {
                QCOMPARE(request.method, QByteArray("POST"));
                QCOMPARE(request.path, QStringLiteral("/site%1/results").arg(id));
                QCOMPARE(formValue(request.body, "site"), QByteArray::number(id));
                QCOMPARE(formDecoded(formValue(request.body, "keywords")), term);
            } else {
                QCOMPARE(request.method, QByteArray("GET"));
                QCOMPARE(request.path, QStringLiteral("/site%1/search").arg(id));
                QCOMPARE(request.query.queryItemValue(QStringLiteral("lang")), QStringLiteral("en"));
                // Fully encoded, an "&" in the term stays "%26" and cannot split the pair in
                // formValue.
                const QByteArray query = request.query.toString(QUrl::FullyEncoded).toUtf8();
                QCOMPARE(formDecoded(formValue(query, "q")), term);
            }
            if (index > 0) {
                // The sites go out on a one-second clock from the batch start: a late
                // request shortens the gap to the next, but never brings it forward.
                const qint64 sinceFirst = arrival.atMs - m_arrivals[from].atMs;
                const qint64 gap = arrival.atMs - m_arrivals[from + index - 1].atMs;
                // For example, the third site (index 2) must arrive at least 1600 ms after the
                // first; the 400 ms of slack allows for measuring arrivals late.
                QVERIFY2(sinceFirst >= index * 1000 - 400,
                         qPrintable(QStringLiteral("site %1 after %2 ms").arg(index + 1).arg(sinceFirst)));
                // However late one request is, the next follows within five seconds.
                QVERIFY2(gap <= 5000, qPrintable(QStringLiteral("gap of %1 ms").arg(gap)));
            }
        }
    }

    QStringList searchTabCaptions(int firstTab) const
    {
        const QTabBar *tabs = m_main.window->tabbedBrowser()->TabStrip1();
        QStringList captions;
        // firstTab counts from one, so the strip index is one less.
        for (int index = firstTab - 1; index < tabs->count(); ++index)
            captions.append(tabs->tabText(index).trimmed());
        return captions;
    }

    static QStringList namesOf(const QList<int> &sites)
    {
        QStringList names;
        // Zero-padded to two digits, so 7 becomes "Download Site 07".
        for (const int id : sites)
            names.append(QStringLiteral("Download Site %1").arg(id, 2, 10, QLatin1Char('0')));
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QList<TestSite> sites;
        for (int id = 1; id <= listedSites; ++id) {
            const QString base = QStringLiteral("/site%1/").arg(id);
            if (searchedByForm(id)) {
                m_main.server.setPage(base + QStringLiteral("results"), resultPage(id));
                // Form sites post "keywords=NAKITA&site=<id>" to their results page; verifyBatch
                // expects the term in keywords and the id in site.
                sites.append({id, namesOf({id}).first(), m_main.server.url(base).toString(), 0,
                              QStringLiteral("keywords=NAKITA&site=%1").arg(id),
                              m_main.server.url(base + QStringLiteral("results")).toString()});
            } else {
                m_main.server.setPage(base + QStringLiteral("search"), resultPage(id));
                sites.append({id, namesOf({id}).first(), m_main.server.url(base).toString(), 1, {},
                              m_main.server.url(base + QStringLiteral("search?q=NAKITA&lang=en")).toString()});
            }
        }
        test::writeCatalogue(sites);

        m_clock.start();
        connect(&m_main.server, &TestHttpServer::requestReceived, this, [this](const QString &path) {
            const QStringList parts = path.split(QLatin1Char('/'));
            // "/site3/search" splits into "", "site3" and "search": three parts, and mid(4) of the
            // second gives 3; other paths such as "/" are not recorded.
            if (parts.size() == 3 && parts[1].startsWith(QStringLiteral("site")))
                m_arrivals.append({parts[1].mid(4).toInt(), m_clock.elapsed(), m_main.server.requests().last()});
        });

        shell::frmMain &window = m_main.open();
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    void threePressesCoverTwelveSitesInBatchesOfFive()
    {
        auto *list = child<QTreeWidget>(QStringLiteral("lstvSearch"));
        QCOMPARE(list->topLevelItemCount(), listedSites);
        QList<int> checked;
        for (int id = 1; id <= listedSites; ++id) {
            if (checkedInTheTest(id)) {
                list->topLevelItem(id - 1)->setCheckState(0, Qt::Checked);
                checked.append(id);
            }
        }
        QCOMPARE(checked.size(), downloadSites);
        auto *batchList = child<QComboBox>(QStringLiteral("cmbSearchParam"));
        batchList->setCurrentIndex(batchList->findText(QStringLiteral("Search 5 sites at a time")));
        auto *term = child<QLineEdit>(QStringLiteral("txtSearch"));
        // The one-based number of the first tab the searches will add.
        const int firstSearchTab = m_main.window->tabbedBrowser()->TabStrip1()->count() + 1;

        // "+", "&" and "#" must all survive encoding, in the form body as in the query.
        term->setText(QStringLiteral("C++ & C#"));
        pressSearch();
        // The first batch of five is ids 1, 2, 3, 5 and 6.
        verifyBatch(0, checked.mid(0, 5), QStringLiteral("C++ & C#"));
        QVERIFY(messages().isEmpty());

        // A new term between two batches goes to the next sites only.
        term->setText(QStringLiteral("café"));
        pressSearch();
        // Ids 7, 8, 10, 11 and 12, searched with the new term.
        verifyBatch(5, checked.mid(5, 5), QStringLiteral("café"));
        QVERIFY(messages().isEmpty());

        term->setText(QStringLiteral("C++ & C#"));
        pressSearch();
        // Only 13 and 14 remain, and after them the all-searched message comes up.
        verifyBatch(10, checked.mid(10, 2), QStringLiteral("C++ & C#"));
        QCOMPARE(messages(), QStringList {search::allSearchedMessage});

        // One tab per checked site, in list order, after the tabs already present.
        QTRY_COMPARE(searchTabCaptions(firstSearchTab), namesOf(checked));
    }

    void cancelStopsTheBatchAndCountsTheRestAsCovered()
    {
        m_main.prompt.clear();
        // This slot's requests start at this arrival index.
        const qsizetype first = m_arrivals.size();
        const int tabsBefore = m_main.window->tabbedBrowser()->TabStrip1()->count();
        bool dialogShown = false;
        // The previous slot finished the round, so this press starts again from site 1.
        pressSearch([&dialogShown](search::frmWaitSearch &wait) {
            dialogShown = wait.isVisible();
            connect(wait.pbSites(), &QProgressBar::valueChanged, &wait, [&wait](int sent) {
                // Cancel is clicked once the progress bar reaches 2, queued so that the value
                // change finishes first.
                if (sent == 2) {
                    QTimer::singleShot(0, &wait, [&wait] {
                        // Saves a screenshot when BW_SCREENSHOT names a path.
                        if (qEnvironmentVariableIsSet("BW_SCREENSHOT"))
                            QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("BW_SCREENSHOT"));
                        wait.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
                    });
                }
            });
        });
        QVERIFY(dialogShown);
        // Pressed in the pause after the second site: the third is already on its way.
        verifyBatch(first, {1, 2, 3}, QStringLiteral("C++ & C#"));
        // Three sites reached, three new tabs.
        QCOMPARE(m_main.window->tabbedBrowser()->TabStrip1()->count(), tabsBefore + 3);
        QVERIFY(messages().isEmpty());

        pressSearch();
        // The cancelled batch was 1, 2, 3, 5 and 6; its unsent 5 and 6 count as covered, so the
        // next batch starts at 7.
        verifyBatch(first + 3, {7, 8, 10, 11, 12}, QStringLiteral("C++ & C#"));
        QVERIFY(messages().isEmpty());
    }

    void optionsDialogReachesTheTabs()
    {
        browser::TabbedBrowser *tabs = m_main.window->tabbedBrowser();
        // A first start opens new windows by default.
        QVERIFY(tabs->newWindow()); // the first start's default
        // Runs once the options dialog's modal loop turns: it picks option 0 of the new-window
        // choice and option 1 of the closing-tab choice, then saves.
        QTimer::singleShot(0, m_main.window.get(), [this] {
            auto *dialog = m_main.window->findChild<settings::frmOptions *>(QStringLiteral("frmOptions"));
            QVERIFY(dialog);
            dialog->findChild<QRadioButton *>(QStringLiteral("optNewWindow_0"))->setChecked(true);
            dialog->findChild<QRadioButton *>(QStringLiteral("optWhenClosingTab_1"))->setChecked(true);
            dialog->findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
        });
        child<QAction>(QStringLiteral("mnuOptions"))->trigger();
        // The saved choices reach both the tabbed browser and the window's own options.
        QVERIFY(!tabs->newWindow());
        QVERIFY(tabs->whenClosingTab());
        QVERIFY(!m_main.window->options().NewWindow);
    }
};

QTEST_MAIN(TestSearchFlow)
#include "tst_searchflow.moc"
