// The program's side of bench_memory.sh: the real main window on a catalogue of the
// sites bench_memory_pages serves, one batch "Search All Selected Sites" over all of
// them, then waiting until every verdict is in and the tabs have settled. It then
// prints "READY" and its process id and keeps running, with its tabs, until the
// stop file appears, so that the script can measure its process tree.
//
//   bench_memory_driver PORT COUNT STOPFILE [--live-tabs]
//
// --live-tabs keeps every tab active, as the program did before tabs in the back
// were frozen and discarded: the figure to compare with.

#include "BrowserBench.h"
#include "SearchFixture.h"
#include "browser/BrowserPage.h"
#include "browser/BrowserTab.h"
#include "browser/TabLifecycle.h"
#include "browser/TabbedBrowser.h"
#include "catalogue/ProgramState.h"
#include "search/SearchParamList.h"
#include "settings/RegistryStore.h"
#include "shell/frmMain.h"
#include "support/BatchWait.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWebEngineProfile>

#include <cstdio>
#include <limits>

using namespace bw;

namespace {

// After the last verdict: time for the last changes of state to take effect and for
// the renderers given up to end.
constexpr int settleMs = 10000;

bool verdictsIn(const browser::TabbedBrowser &tabs, int count)
{
    if (tabs.TabStrip1()->count() != count + 1)
        return false;
    for (int position = 1; position <= count + 1; ++position) {
        const browser::BrowserTab *tab = tabs.tab(position);
        if (tab->awaitingVerdict() || tab->page()->isLoading())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    prepareBrowserBench();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int port = args.value(1).toInt();
    const int count = args.value(2).toInt();
    const QString stopFile = args.value(3);
    if (port <= 0 || count < 1 || stopFile.isEmpty()) {
        std::fprintf(stderr, "usage: bench_memory_driver PORT COUNT STOPFILE [--live-tabs]\n");
        return 2;
    }

    test::TestEnvironment env;
    test::ScriptedPrompt prompt;
    test::TestHttpServer startServer;
    startServer.setPage(QStringLiteral("/start.html"), "<html><head><title>Start</title></head><body>Start</body></html>");
    registry::SaveSetting(QStringLiteral("StartPage"), startServer.url(QStringLiteral("/start.html?GID=")).toString());
    registry::SaveSetting(QStringLiteral("AllowAllSearch"), QStringLiteral("1"));
    catalogue::setUserGUID(QStringLiteral("{0F8E3A52-7C1D-4B6E-9A20-5D44C3B1E7F9}"));
    QList<test::TestSite> sites;
    for (int id = 1; id <= count; ++id) {
        const QString host = QStringLiteral("http://127.0.0.%1:%2").arg(id + 1).arg(port);
        sites.append({id, QStringLiteral("Site %1").arg(id), host + QLatin1Char('/'), 1, {},
                      host + QStringLiteral("/find?q=NAKITA")});
    }
    test::writeCatalogue(sites);

    // A profile on disk, as the program's own.
    QWebEngineProfile profile(QStringLiteral("BenchMemory"));
    profile.setPersistentStoragePath(env.path(QStringLiteral("profile")));
    profile.setCachePath(env.path(QStringLiteral("cache")));
    {
        shell::frmMain window(QString(), &profile);
        browser::TabbedBrowser &tabs = *window.tabbedBrowser();
        if (args.contains(QStringLiteral("--live-tabs"))) {
            browser::TabLifecyclePolicy live;
            live.freezeAfter = live.discardAfter = std::chrono::hours(24 * 365);
            live.liveBackgroundTabs = std::numeric_limits<int>::max();
            tabs.lifecycle().setPolicy(live);
        }
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("The window did not become active");
        window.findChild<QLineEdit *>(QStringLiteral("txtSearch"))->setText(QStringLiteral("Editor"));
        window.findChild<QPushButton *>(QStringLiteral("cmdSelectAll"))->click();
        auto *batch = window.findChild<QComboBox *>(QStringLiteral("cmbSearchParam"));
        batch->setCurrentIndex(batch->findData(search::searchAllEntry));
        auto *search = window.findChild<QPushButton *>(QStringLiteral("cmdSearch"));
        search->setFocus();
        search->click();
        if (!test::waitForBatchSent(window, 300000))
            qFatal("The batch was not sent");

        if (!QTest::qWaitFor([&] { return verdictsIn(tabs, count); }, 300000))
            qFatal("Not every verdict came in");
        QTest::qWait(settleMs);
        std::printf("READY %lld\n", static_cast<long long>(QCoreApplication::applicationPid()));
        std::fflush(stdout);

        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &app, [&] {
            if (QFile::exists(stopFile))
                app.quit();
        });
        poll.start(200);
        app.exec();
    }
    return 0;
}
