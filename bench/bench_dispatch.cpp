// A real batch of 60 sites, "Search All Selected Sites", against pages on a local
// server: the span from the click on Search to the last site's tab against the
// ideal of 59 s (one site a second, the first at once), and the longest stall of the event loop meanwhile,
// taken from how late a 10 ms timer on the window's thread fires. Each stall is split by the kernel's account
// of the window's thread (/proc/thread-self/schedstat): running, ready but waiting for a core (a loaded
// machine), and blocked (waiting on a lock, a disk or a peer). Only running is work of the program's own.
//
//   QT_QPA_PLATFORM=offscreen bench_dispatch     three batches

#include "BrowserBench.h"
#include "SearchFixture.h"
#include "browser/TabbedBrowser.h"
#include "catalogue/Connection.h"
#include "search/SearchParamList.h"
#include "support/BatchWait.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace bw;

namespace {

constexpr int siteCount = 60;
constexpr int tickMs = 10;

// Milliseconds the calling thread has spent running and waiting for a core.
struct ThreadTimes
{
    double runningMs = 0;
    double queuedMs = 0;
};

ThreadTimes threadTimes()
{
    ThreadTimes times;
    if (std::FILE *file = std::fopen("/proc/thread-self/schedstat", "r")) {
        unsigned long long running = 0;
        unsigned long long queued = 0;
        if (std::fscanf(file, "%llu %llu", &running, &queued) == 2)
            times = {double(running) / 1e6, double(queued) / 1e6};
        std::fclose(file);
    }
    return times;
}

struct Stall
{
    double ms = 0;
    double runningMs = 0;
    double queuedMs = 0;
    double blockedMs() const { return std::max(0.0, ms + tickMs - runningMs - queuedMs); }
};

struct Figures
{
    double spanSeconds = 0; // from the click on Search to the last site's tab
    Stall longest;
    double mostRunningMs = 0; // the most the thread ran between two ticks
    int stallsAbove100Ms = 0;
    int ofThemWhileATabOpened = 0; // the tab count changed during the stall
    int ofThemRunning = 0;         // the thread ran over 100 ms of it
};

Figures runBatch(const test::TestHttpServer &server)
{
    QList<test::TestSite> sites;
    for (int id = 1; id <= siteCount; ++id) {
        sites.append({id, QStringLiteral("Site %1").arg(id), {}, 1, {},
                      server.url(QStringLiteral("/find?site=%1&q=NAKITA").arg(id)).toString()});
    }
    QFile::remove(catalogue::cataloguePath());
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
    ThreadTimes lastTimes = threadTimes();
    int lastTabs = window.tabs().TabStrip1()->count();
    qint64 lastTab = -1;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(tickMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const ThreadTimes times = threadTimes();
        const Stall stall {double(now - lastTick - tickMs), times.runningMs - lastTimes.runningMs,
                           times.queuedMs - lastTimes.queuedMs};
        if (stall.ms > figures.longest.ms)
            figures.longest = stall;
        figures.mostRunningMs = std::max(figures.mostRunningMs, stall.runningMs);
        const int tabs = window.tabs().TabStrip1()->count();
        if (stall.ms > 100) {
            ++figures.stallsAbove100Ms;
            if (tabs != lastTabs)
                ++figures.ofThemWhileATabOpened;
            if (stall.runningMs > 100)
                ++figures.ofThemRunning;
        }
        lastTick = now;
        lastTimes = times;
        lastTabs = tabs;
        if (window.tabs().TabStrip1()->count() - 1 == siteCount && lastTab < 0)
            lastTab = now;
    });
    clock.start();
    ticker.start();
    window.cmdSearch->click();
    if (!test::waitForBatchSent(window, 300000))
        qFatal("the batch was not sent");
    ticker.stop();
    if (lastTab < 0)
        qFatal("the batch opened %d tabs", int(window.tabs().TabStrip1()->count() - 1));
    figures.spanSeconds = lastTab / 1e3;
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    prepareBrowserBench();
    QApplication app(argc, argv);
    test::TestEnvironment env;
    test::ScriptedPrompt prompt;
    test::TestHttpServer server;
    server.setPage(QStringLiteral("/find"), "<html><head><title>Results</title></head><body>Results</body></html>");

    const double ideal = siteCount - 1;
    for (int run = 1; run <= 3; ++run) {
        const Figures figures = runBatch(server);
        const Stall &longest = figures.longest;
        std::printf("run %d: %d sites dispatched in %.2f s, ideal %.0f s, ratio %.3f; longest event-loop stall "
                    "%.0f ms (thread running %.0f, waiting for a core %.0f, blocked %.0f); most running between "
                    "two ticks %.0f ms; stalls above 100 ms: %d (%d while a tab opened, %d running over 100 ms)\n",
                    run, siteCount, figures.spanSeconds, ideal, figures.spanSeconds / ideal, longest.ms,
                    longest.runningMs, longest.queuedMs, longest.blockedMs(), figures.mostRunningMs,
                    figures.stallsAbove100Ms, figures.ofThemWhileATabOpened, figures.ofThemRunning);
        std::fflush(stdout);
    }
    return 0;
}
