// Filling the site list at start-up against the floor: reading the same rows
// through the same kind of connection. The fill counts everything the window does
// with the list before it is usable: the rows become items, half of the sites get
// their saved ticks back, the ticks are counted, the batch list is built and the
// first batch is chosen. Then the costs of Select All, a sort and UnSelect All.
//
//   bench_sitelist [SIZE...]     three runs per catalogue size

#include "catalogue/Connection.h"
#include "catalogue/SiteList.h"
#include "catalogue/SiteListRows.h"
#include "search/SearchPanel.h"
#include "settings/SettingsTable.h"
#include "settings/UserOptions.h"
#include "settings/WindowSettings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <ctime>

using namespace bw;

namespace {

double cpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// Wall-clock and processor time of a step; the processor time stays meaningful on
// a machine that is busy with other work.
struct Timing
{
    double wall = 0;
    double cpu = 0;
};

template<typename Step>
Timing timingOf(Step step)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuSeconds();
    step();
    return {timer.nsecsElapsed() / 1e9, cpuSeconds() - cpu};
}

QString schema()
{
    QFile file(QStringLiteral(BW_SOURCE_DIR "/data/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("data/schema.sql not found");
    return QString::fromUtf8(file.readAll());
}

// count sites, every tenth retired; every other site ticked in the settings.
void writeCatalogue(int count)
{
    QFile::remove(catalogue::cataloguePath());
    catalogue::createCatalogue(catalogue::cataloguePath(), catalogue::cataloguePassword(), schema());
    catalogue::Connection connection;
    catalogue::Transaction transaction(connection);
    catalogue::Statement insert = connection.prepare(
        QStringLiteral("INSERT INTO tblSearch (SearchID, SearchName, SearchURL, SearchType) VALUES (?, ?, ?, ?)"));
    QStringList ticked;
    for (int id = 1; id <= count; ++id) {
        insert.bindAll({id, QStringLiteral("Site number %1").arg(id), QStringLiteral("http://site%1.example/").arg(id),
                        id % 10 == 0 ? 2 : 1});
        insert.run();
        insert.reset();
        if (id % 2 == 0)
            ticked.append(QString::number(id));
    }
    transaction.commit();
    settings::save(settings::setting::lstvSelected, ticked);
}

Timing floorTime()
{
    return timingOf([] {
        catalogue::SiteListRows rows;
        int read = 0;
        while (rows.next())
            ++read;
        if (read == 0)
            qFatal("no rows read");
    });
}

// The search controls of the main window on a plain window, without browser tabs.
struct Window
{
    Window()
    {
        list->setHeaderLabels({QStringLiteral("Site Name"), QStringLiteral("Search URL")});
        search::SearchControls controls;
        controls.window = &window;
        controls.lstvSearch = list;
        controls.txtSearch = text;
        controls.cmdSearch = new QPushButton(&window);
        controls.cmbSearchParam = new QComboBox(&window);
        controls.cmdSelectAll = new QPushButton(&window);
        controls.cmdUnselectAll = new QPushButton(&window);
        controls.googleButton = new QAction(&window);
        controls.sitesCheckedPanel = new QLabel(&window);
        panel = std::make_unique<search::SearchPanel>(controls, options, &window);
    }

    QWidget window;
    QTreeWidget *list = new QTreeWidget(&window);
    QLineEdit *text = new QLineEdit(&window);
    settings::UserOptions options;
    std::unique_ptr<search::SearchPanel> panel;
};

// The catalogue sizes: those given on the command line, or 1,000, 10,000 and 100,000.
QList<int> countsFrom(int argc, char *argv[])
{
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(QByteArray(argv[i]).toInt());
    return counts.isEmpty() ? QList<int> {1000, 10000, 100000} : counts;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("BRAMBLEWORX_HOME", home.path().toLocal8Bit());
    qputenv("BRAMBLEWORX_CONFIG", home.filePath(QStringLiteral("settings.json")).toLocal8Bit());

    for (const int count : countsFrom(argc, argv)) {
        writeCatalogue(count);
        for (int run = 1; run <= 3; ++run) {
            const Timing floor = floorTime();
            Window window;
            const Timing fill = timingOf([&] {
                catalogue::PopulateBrambleworx(window.list);
                settings::LoadWindowSettings(window.panel->windowSettings());
                window.panel->restoreSearchParam();
                window.panel->batchSearch().Next_Set_Search();
            });
            if (window.panel->siteList().lngSitesChecked() != count / 2)
                qFatal("%d sites checked, %d expected", window.panel->siteList().lngSitesChecked(), count / 2);
            const Timing selectAll = timingOf([&] { window.panel->siteList().cmdSelectAll_Click(); });
            const Timing sort = timingOf([&] { window.panel->siteList().ColumnClick(1); });
            const Timing unselectAll = timingOf([&] { window.panel->siteList().cmdUnselectAll_Click(); });
            std::printf("%6d sites run %d: fill %7.1f ms (%5.1f us/site; cpu %7.1f ms), floor %6.1f ms (%4.1f us/site; "
                        "cpu %6.1f ms), beyond floor %7.1f ms (cpu %7.1f ms), ratio %5.2f | select all %6.1f ms, "
                        "sort %6.1f ms, unselect all %6.1f ms\n",
                        count, run, fill.wall * 1e3, fill.wall / count * 1e6, fill.cpu * 1e3, floor.wall * 1e3,
                        floor.wall / count * 1e6, floor.cpu * 1e3, (fill.wall - floor.wall) * 1e3,
                        (fill.cpu - floor.cpu) * 1e3, fill.wall / floor.wall, selectAll.wall * 1e3, sort.wall * 1e3,
                        unselectAll.wall * 1e3);
            std::fflush(stdout);
        }
    }
    return 0;
}
