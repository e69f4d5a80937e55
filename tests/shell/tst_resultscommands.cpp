#include "browser/BrowserPage.h"
#include "browser/BrowserTab.h"
#include "browser/TabbedBrowser.h"
#include "common/Clock.h"
#include "results/ResultsStore.h"
#include "settings/RegistryStore.h"
#include "shell/UpdatePrompt.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QGuiApplication>
#include <QTabBar>
#include <QTest>
#include <QWebEngineView>

using namespace bw;
using namespace bw::results;
using namespace bw::verdicts;

namespace {

const QString term = QStringLiteral("Tidy Notes");
const QDateTime firstRun(QDate(2025, 3, 3), QTime(9, 30, 0));

// Three weekly runs of the term over six sites, with their answers changing.
QList<qint64> recordThreeRuns()
{
    const QStringList sites {QStringLiteral("Download Hub"), QStringLiteral("SoftPortal"), QStringLiteral("AppCatalog"),
                             QStringLiteral("FileForge"),    QStringLiteral("ToolShelf"),  QStringLiteral("Freeware Corner")};
    using enum Verdict;
    const QList<QList<Verdict>> runs {
        {Listed, NotListed, NotListed, Blocked, NotListed, Error},
        {Listed, Listed, NotListed, Blocked, Listed, NotListed},
        {Listed, Listed, Listed, Listed, NotListed, Blocked},
    };
    ResultsStore store;
    QList<qint64> ids;
    for (qsizetype week = 0; week < runs.size(); ++week) {
        Clock::set(firstRun.addDays(7 * week));
        ids.append(store.runFor(term));
        for (qsizetype i = 0; i < sites.size(); ++i) {
            const QString address = QStringLiteral("https://site%1.example/search?q=Tidy+Notes").arg(i + 1);
            const Verdict verdict = runs[week][i];
            store.record(ids.last(), {i + 1, sites[i], {verdict, verdict == Listed ? 1 : 0, 200, address, sites[i],
                                                        {}, Clock::now(), {}}});
        }
        Clock::set(firstRun.addDays(7 * week).addSecs(90));
        store.finishRun(ids.last(), false);
    }
    Clock::set({});
    return ids;
}

} // namespace

class TestResultsCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The window's report of the last run draws how the title's answer moved over
    // its runs; the engine lays the chart out as a picture. Under X, when
    // BW_SCREENSHOTS names a folder, the report is the help document's picture
    // results-history.png (scripts/help-screenshots.sh).
    void reportShowsHowTheAnswerMoved()
    {
        test::MainWindowFixture f;
        f.env.installDefaultCatalogue();
        registry::SaveSetting(QStringLiteral("MyLastUpdate"), shell::lastUpdateText(Clock::today()));
        const QList<qint64> runs = recordThreeRuns();
        f.open();
        f.window->resize(1000, 1000);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

        const int tabsBefore = f.tabs().TabStrip1()->count();
        f.control<QAction>(QStringLiteral("mnuResultsReport"))->trigger();
        QCOMPARE(f.tabs().TabStrip1()->count(), tabsBefore + 1);
        browser::BrowserTab *report = f.tabs().tab(tabsBefore + 1);
        QVERIFY(report);

        // Each run's group as laid out: its run, its listed count, and whether it takes room.
        const QString script = QStringLiteral(
            "Array.from(document.querySelectorAll('svg g.run')).map(g => [g.dataset.run, g.dataset.listed, "
            "g.getBBox().height > 0].join(' ')).join(', ')");
        const QString expected = QStringLiteral("%1 1 true, %2 3 true, %3 4 true").arg(runs[0]).arg(runs[1]).arg(runs[2]);
        // Answers still pending when the page goes away arrive then: they must not
        // write into this function's frame.
        const auto drawn = std::make_shared<QString>();
        QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                report->page()->runJavaScript(script, [drawn](const QVariant &value) { *drawn = value.toString(); });
                return *drawn;
            }(),
            expected, 20000);

        const QString folder = qEnvironmentVariable("BW_SCREENSHOTS");
        if (folder.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        QTest::qWait(500);
        QVERIFY(report->view()->grab().save(folder + QStringLiteral("/results-history.png")));
    }
};

QTEST_MAIN(TestResultsCommands)
#include "tst_resultscommands.moc"
