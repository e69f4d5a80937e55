// A real batch of 60 sites, "Search All Selected Sites", against pages on a local
// server: the span from the first site's tab to the last against the ideal of
// 59 s (one site a second), and the longest stall of the event loop meanwhile,
// taken from how late a 10 ms timer on the window's thread fires.
//
//   QT_QPA_PLATFORM=offscreen bench_dispatch     three batches

#include "SearchFixture.h"
#include "browser/TabbedBrowser.h"
#include "search/SearchParamList.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace bw;

namespace {

constexpr int siteCount = 60;
constexpr int tickMs = 10;

struct Figures
{
    double spanSeconds = 0;
    double longestStallMs = 0;
};

Figures runBatch(const test::TestHttpServer &server)
{
    QList<test::TestSite> sites;
    for (int id = 1; id <= siteCount; ++id) {
        sites.append({id, QStringLiteral("Site %1").arg(id), {}, 1, {},
                      server.url(QStringLiteral("/find?site=%1&q=NAKITA").arg(id)).toString()});
    }
    test::writeCatalogue(sites);
    test::SearchWindow window;
    window.options.AllowAllSearch = true;
    window.populate();
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        qWarning("The window did not become active");
    window.txtSearch->setText(QStringLiteral("Editor"));
    window.cmdSelectAll->click();
    window.cmbSearchParam->setCurrentIndex(window.cmbSearchParam->findData(search::searchAllEntry));
    window.cmdSearch->setFocus();

    Figures figures;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 firstTab = -1;
    qint64 lastTab = -1;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(tickMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        figures.longestStallMs = std::max(figures.longestStallMs, double(now - lastTick - tickMs));
        lastTick = now;
        const int searchTabs = window.tabs().TabStrip1()->count() - 1;
        if (searchTabs >= 1 && firstTab < 0)
            firstTab = now;
        if (searchTabs == siteCount && lastTab < 0)
            lastTab = now;
    });
    clock.start();
    ticker.start();
    window.cmdSearch->click(); // returns when the batch is over
    ticker.stop();
    if (firstTab < 0 || lastTab < 0)
        qFatal("the batch opened %d tabs", int(window.tabs().TabStrip1()->count() - 1));
    figures.spanSeconds = (lastTab - firstTab) / 1e3;
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The engine's sandbox refuses to run as root.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The tests' catalogue writer reads the schema from the source tree.
    if (qEnvironmentVariableIsEmpty("BW_SOURCE_DIR"))
        qputenv("BW_SOURCE_DIR", BW_SOURCE_DIR);
    QApplication app(argc, argv);
    test::TestEnvironment env;
    test::ScriptedPrompt prompt;
    test::TestHttpServer server;
    server.setPage(QStringLiteral("/find"), "<html><head><title>Results</title></head><body>Results</body></html>");

    const double ideal = siteCount - 1;
    for (int run = 1; run <= 3; ++run) {
        const Figures figures = runBatch(server);
        std::printf("run %d: %d sites dispatched in %.2f s, ideal %.0f s, ratio %.3f; longest event-loop stall "
                    "%.0f ms\n",
                    run, siteCount, figures.spanSeconds, ideal, figures.spanSeconds / ideal, figures.longestStallMs);
        std::fflush(stdout);
    }
    return 0;
}
