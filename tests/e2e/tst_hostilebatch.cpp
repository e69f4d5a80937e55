#include "SearchFixture.h"

#include "browser/BrowserTab.h"
#include "browser/TabbedBrowser.h"
#include "search/BatchSearch.h"
#include "shell/frmMain.h"
#include "support/BatchWait.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace bw;
using bw::test::TestHttpServer;
using bw::test::TestSite;

namespace {

// Result pages that each misbehave in their own way, in the order the batch visits them.
enum class Trouble {
    PopupLoop,
    Download,
    DialogLoop,
    OddType,
    NeverLoads,
    Plain,
};
const QList<Trouble> troubles {Trouble::PopupLoop, Trouble::DialogLoop, Trouble::Download,
                               Trouble::NeverLoads, Trouble::OddType,   Trouble::Plain};

TestHttpServer::Reply replyFor(Trouble trouble)
{
    TestHttpServer::Reply reply;
    reply.body = "<html><head><title>Results</title></head><body>results</body></html>";
    switch (trouble) {
    case Trouble::PopupLoop:
        reply.body = "<html><head><title>Results</title></head><body><script>"
                     "for (let i = 0; i < 50; ++i) window.open('/popup?n=' + i);"
                     "setInterval(() => window.open('/popup'), 20);"
                     "</script></body></html>";
        break;
    case Trouble::Download:
        reply.contentType = "application/octet-stream";
        reply.headers = {{"Content-Disposition", "attachment; filename=\"setup.exe\""}};
        reply.body = QByteArray(256 * 1024, 'x');
        break;
    case Trouble::DialogLoop:
        reply.body = "<html><head><title>Results</title></head><body><script>"
                     "for (let i = 0; i < 100; ++i) { alert('Again ' + i); confirm('Sure?'); }"
                     "</script></body></html>";
        break;
    case Trouble::OddType:
        reply.contentType = "image/png";
        reply.body = QByteArray(3 * 1024 * 1024, '\x7f');
        break;
    case Trouble::NeverLoads:
        reply.stall = true;
        break;
    case Trouble::Plain:
        break;
    }
    return reply;
}

} // namespace

// A whole batch in the real window over pages that open pop-ups in a loop, download
// a file, raise dialogs in a loop, answer with an odd type and size, or never finish
// loading: every site is asked for, each gets its tab, no pop-up gets through and the
// window keeps handling events throughout.
class TestHostileBatch : public QObject
{
    Q_OBJECT

    test::MainWindowFixture m_main;
    // The site that never answers is a host of its own, as it would be in a
    // catalogue: the others are not held back by it.
    TestHttpServer m_silentHost {QHostAddress(QStringLiteral("127.0.0.2"))};

    QSet<int> sitesSearched() const
    {
        QSet<int> searched;
        for (const TestHttpServer *server : {&m_main.server, &m_silentHost}) {
            for (const TestHttpServer::Request &request : server->requestsFor(QStringLiteral("/find")))
                searched.insert(request.query.queryItemValue(QStringLiteral("site")).toInt());
        }
        return searched;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const auto reply = [](const TestHttpServer::Request &request) {
            return replyFor(troubles.value(request.query.queryItemValue(QStringLiteral("site")).toInt() - 1));
        };
        m_main.server.setHandler(QStringLiteral("/find"), reply);
        m_silentHost.setHandler(QStringLiteral("/find"), reply);
        m_main.server.setPage(QStringLiteral("/popup"), "<html><head><title>Pop-up</title></head></html>");
        QList<TestSite> sites;
        for (int id = 1; id <= troubles.size(); ++id) {
            const TestHttpServer &host = troubles.at(id - 1) == Trouble::NeverLoads ? m_silentHost : m_main.server;
            sites.append({id, QStringLiteral("Site %1").arg(id), m_main.server.url(QStringLiteral("/")).toString(), 1,
                          {}, host.url(QStringLiteral("/find?site=%1&q=NAKITA").arg(id)).toString()});
        }
        test::writeCatalogue(sites);
        shell::frmMain &window = m_main.open();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void everySiteIsSearchedAndTheWindowKeepsRunning()
    {
        QVERIFY(m_main.control<QAction>(QStringLiteral("mnuPopUpStopper"))->isChecked());
        auto *list = m_main.control<QTreeWidget>(QStringLiteral("lstvSearch"));
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            list->topLevelItem(row)->setCheckState(0, Qt::Checked);
        auto *batchList = m_main.control<QComboBox>(QStringLiteral("cmbSearchParam"));
        batchList->setCurrentIndex(batchList->findText(QStringLiteral("Search All Selected Sites")));
        QVERIFY(batchList->currentIndex() >= 0);
        m_main.control<QLineEdit>(QStringLiteral("txtSearch"))->setText(QStringLiteral("Editor"));
        const int tabsBefore = m_main.tabs().TabStrip1()->count();

        // A call queued as each search tab opens runs while the batch is still going
        // only if the window goes on handling its events between the sites.
        int handledDuringBatch = 0;
        connect(&m_main.tabs(), &browser::TabbedBrowser::tabOpened, this, [this, &handledDuringBatch] {
            QTimer::singleShot(0, this, [this, &handledDuringBatch] {
                if (m_main.tabs().batchRunning())
                    ++handledDuringBatch;
            });
        });
        m_main.control<QPushButton>(QStringLiteral("cmdSearch"))->setFocus();
        m_main.control<QPushButton>(QStringLiteral("cmdSearch"))->click();
        QVERIFY(test::waitForBatchSent(*m_main.window));
        disconnect(&m_main.tabs(), &browser::TabbedBrowser::tabOpened, this, nullptr);

        QVERIFY(!m_main.tabs().batchRunning());
        QCOMPARE(handledDuringBatch, int(troubles.size()));
        QCOMPARE(sitesSearched().size(), troubles.size());
        QCOMPARE(m_main.tabs().TabStrip1()->count(), tabsBefore + int(troubles.size()));
        QVERIFY(m_main.server.requestsFor(QStringLiteral("/popup")).isEmpty());
        QStringList texts;
        for (const test::ScriptedPrompt::Shown &shown : m_main.prompt.shown())
            texts.append(shown.text);
        QVERIFY(texts.contains(search::allSearchedMessage));
    }
};

QTEST_MAIN(TestHostileBatch)
#include "tst_hostilebatch.moc"
