// `brambleworx --import-csv` of a shard CSV of about 100 MB, as a child process on
// a fresh program folder: its time and its peak memory against the file's size,
// beside the floor: the same program importing a shard of one line, which holds
// what the program takes before any file. Peak memory is the kernel's high-water
// mark of the process's resident set (from wait4), and its PSS sampled every 20 ms.
//
//   bench_import [RUNS] [MB]     three runs of a 100 MB file by default

#include "ProcessMemory.h"
#include "results/ResultsExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

extern char **environ;

using namespace bw;

namespace {

constexpr int sitesPerTitle = 5000;

// Shards as checks write them: titles after each other, each over the same sites,
// with the addresses, titles, reasons and evidence result pages give.
qint64 writeShard(const QString &path, qint64 bytes, int &titles)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    const QDateTime morning(QDate(2025, 3, 1), QTime(7, 30, 0));
    qint64 lines = 0;
    for (titles = 0; titles == 0 || file.size() < bytes; ++titles) {
        results::RunRecord run;
        run.term = QStringLiteral("Product Title %1").arg(titles);
        const int sites = bytes > 0 ? sitesPerTitle : 1;
        for (int site = 1; site <= sites; ++site) {
            const QString host = QStringLiteral("downloads-%1.example.org").arg(site);
            verdicts::PageVerdict page;
            page.verdict = site % 3 == 0 ? verdicts::Verdict::Listed : verdicts::Verdict::NotListed;
            page.matches = site % 3 == 0 ? 2 : 0;
            page.httpStatus = 200;
            page.address = QStringLiteral("https://%1/search?q=Product+Title+%2").arg(host).arg(titles);
            page.title = QStringLiteral("Search results for \u201cProduct Title %1\u201d \u2013 Downloads %2").arg(titles).arg(site);
            page.checked = morning.addSecs(site);
            page.reason = site % 3 == 0 ? QStringLiteral("result link") : QStringLiteral("no-results text");
            page.evidence = site % 3 == 0
                ? QStringLiteral("Product Title %1 3.2 \u2014 https://%2/software/product-title-%1/").arg(titles).arg(host)
                : QStringLiteral("Sorry, nothing matched your search");
            run.results << results::SiteResult {site, QStringLiteral("Downloads %1").arg(site), page};
        }
        QByteArray csv = results::resultsCsv({run}, true);
        if (titles > 0)
            csv = csv.mid(csv.indexOf('\n') + 1);
        file.write(csv);
        lines += sites;
    }
    return lines;
}

struct Import
{
    int status = -1;
    double seconds = 0;
    qint64 peakRssKiB = 0;
    qint64 peakPssKiB = 0;
};

Import import(const QString &file)
{
    // A program folder, settings and lock of its own for each import.
    QTemporaryDir home;
    qputenv("BRAMBLEWORX_HOME", QFile::encodeName(home.filePath(QStringLiteral("home"))));
    qputenv("BRAMBLEWORX_CONFIG", QFile::encodeName(home.filePath(QStringLiteral("settings.json"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    QDir(home.path()).mkdir(QStringLiteral("home"));
    const QByteArray program = BW_BINARY_DIR "/brambleworx";
    const QByteArray name = QFile::encodeName(file);
    char *arguments[] = {const_cast<char *>(program.constData()), const_cast<char *>("--import-csv"),
                         const_cast<char *>(name.constData()), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t child = 0;
    if (posix_spawn(&child, program.constData(), &quiet, nullptr, arguments, environ) != 0)
        qFatal("cannot start %s", program.constData());
    PeakMemory memory(child);
    Import outcome;
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    outcome.seconds = clock.nsecsElapsed() / 1e9;
    outcome.peakPssKiB = memory.stop();
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.peakRssKiB = usage.ru_maxrss;
    posix_spawn_file_actions_destroy(&quiet);
    return outcome;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const qint64 megabytes = argc > 2 ? std::max(1, atoi(argv[2])) : 100;

    QTemporaryDir folder;
    const QString big = folder.filePath(QStringLiteral("shard-big.csv"));
    const QString small = folder.filePath(QStringLiteral("shard-small.csv"));
    int titles = 0;
    const qint64 lines = writeShard(big, megabytes * 1024 * 1024, titles);
    int one = 0;
    writeShard(small, 0, one);
    const double fileMiB = QFile(big).size() / 1048576.0;
    std::printf("shard %.1f MiB: %lld lines, %d titles over %d sites\n", fileMiB, static_cast<long long>(lines), titles,
                sitesPerTitle);
    for (int run = 1; run <= runs; ++run) {
        const Import floor = import(small);
        const Import whole = import(big);
        if (floor.status != 0 || whole.status != 0)
            qFatal("an import failed: %d, %d", floor.status, whole.status);
        std::printf("run %d: imported in %.1f s (%.0f lines/s); peak RSS %lld MiB, %lld over the floor's %lld MiB "
                    "(%.0f%% of the file); peak PSS sampled %lld MiB\n",
                    run, whole.seconds, lines / whole.seconds, static_cast<long long>(whole.peakRssKiB / 1024),
                    static_cast<long long>((whole.peakRssKiB - floor.peakRssKiB) / 1024),
                    static_cast<long long>(floor.peakRssKiB / 1024),
                    100.0 * (whole.peakRssKiB - floor.peakRssKiB) / 1024 / fileMiB,
                    static_cast<long long>(whole.peakPssKiB / 1024));
    }
    return 0;
}
