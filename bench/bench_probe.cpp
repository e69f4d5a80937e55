// The page probe on a 5 MB result page served on 127.0.0.1 to a real off-screen
// page, with the probe's real timings: the time from the start of the load to the
// final verdict, and the peak memory (PSS) of the whole process tree (this program
// and the engine's renderer, GPU and utility processes) meanwhile, sampled every
// 20 ms. Two pages: the product's card after every other result (listed as soon as
// it is read), and the same page without it (not listed once the page is quiet).
//
//   bench_probe [RUNS]     three runs by default

#include "BrowserBench.h"
#include "ProcessMemory.h"
#include "search/PageProbe.h"
#include "search/PageScript.h"
#include "support/TestHttpServer.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <tuple>

using namespace bw;

namespace {

const QString term = QStringLiteral("Café Notes");

// A portal's result page of about 5 MB: a banner and navigation, then cards with a
// title link, a description and a download link, and a footer.
QByteArray resultPage(bool withProduct)
{
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Search - Downloads</title></head><body>"
                      "<header><a href=\"/\">Downloads</a><nav><a href=\"/windows\">Windows</a> <a href=\"/mac\">Mac</a>"
                      "</nav></header><main><h1>Results</h1>";
    const QByteArray description = " A handy tool that keeps your work in order, with tabs, search, export to many "
                                   "formats, themes, plug-ins and a portable mode for running from a stick.";
    for (int i = 0; html.size() < 5 * 1024 * 1024; ++i) {
        const QByteArray n = QByteArray::number(i);
        html += "<div class=\"result\"><h3 class=\"title\"><a href=\"/software/tool-" + n + "/\">Tool " + n
            + "</a></h3><p>" + description + "</p><a href=\"/get/" + n + "\">Download</a></div>";
    }
    if (withProduct)
        html += "<div class=\"result\"><h3 class=\"title\"><a href=\"/software/cafe-notes/\">Caf\xc3\xa9 Notes 3.2</a>"
                "</h3><p>Notes for cafés.</p><a href=\"/get/cafe-notes\">Download</a></div>";
    return html + "</main><footer><a href=\"/about\">About</a></footer></body></html>";
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

struct Outcome
{
    verdicts::PageVerdict verdict;
    qint64 ms = 0;
    qint64 peakKiB = 0;
    qint64 readMs = 0;     // one more run of the page script on the loaded page
    qint64 answerBytes = 0; // and the size of its answer
};

// Times one read of the page's facts, as the probe makes it: piece after piece
// until the script answers with the facts.
std::pair<qint64, qint64> timedRead(QWebEnginePage &page)
{
    QEventLoop loop;
    qint64 bytes = 0;
    QElapsedTimer clock;
    clock.start();
    std::function<void(search::ReadStep)> piece = [&](search::ReadStep step) {
        page.runJavaScript(search::pageFactsScript({}, step), QWebEngineScript::ApplicationWorld,
                           [&](const QVariant &answer) {
                               if (answer.typeId() != QMetaType::QString)
                                   return piece(search::ReadStep::Resume);
                               bytes = answer.toString().toUtf8().size();
                               loop.quit();
                           });
    };
    piece(search::ReadStep::Start);
    loop.exec();
    return {clock.elapsed(), bytes};
}

Outcome probe(QWebEngineProfile &profile, const QUrl &address)
{
    QWebEnginePage page(&profile);
    search::PageProbe probe(&page, term, {});
    QEventLoop loop;
    QObject::connect(&probe, &search::PageProbe::finished, &loop, &QEventLoop::quit);
    PeakMemory memory(getpid());
    QElapsedTimer clock;
    clock.start();
    page.load(address);
    loop.exec();
    Outcome outcome {probe.verdict(), clock.elapsed(), 0};
    outcome.peakKiB = memory.stop();
    std::tie(outcome.readMs, outcome.answerBytes) = timedRead(page);
    return outcome;
}

} // namespace

int main(int argc, char **argv)
{
    prepareBrowserBench();
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    test::TestHttpServer server;
    const QByteArray listed = resultPage(true);
    const QByteArray unlisted = resultPage(false);
    server.setPage(QStringLiteral("/listed/search"), listed);
    server.setPage(QStringLiteral("/unlisted/search"), unlisted);
    server.setPage(QStringLiteral("/blank"), "<title>Blank</title>");
    QWebEngineProfile profile;

    // The engine's processes started, so that the baseline holds them.
    probe(profile, server.url(QStringLiteral("/blank")));
    const qint64 baseline = treePssKiB(getpid());
    std::printf("result page %.1f MB (%lld results); process tree at rest %lld MiB PSS\n", listed.size() / 1048576.0,
                static_cast<long long>(listed.count("class=\"result\"")), static_cast<long long>(baseline / 1024));
    for (int run = 1; run <= runs; ++run) {
        for (const char *kind : {"listed", "unlisted"}) {
            const Outcome outcome = probe(profile, server.url(QStringLiteral("/%1/search?q=Caf%C3%A9+Notes").arg(QLatin1String(kind))));
            std::printf("run %d, %-8s: %s (%s) in %lld ms; tree peak %lld MiB PSS (+%lld over rest); "
                        "a read %lld ms, %.1f MB; load %s\n", run,
                        kind, qPrintable(verdicts::verdictName(outcome.verdict.verdict)), qPrintable(outcome.verdict.reason),
                        static_cast<long long>(outcome.ms), static_cast<long long>(outcome.peakKiB / 1024),
                        static_cast<long long>((outcome.peakKiB - baseline) / 1024),
                        static_cast<long long>(outcome.readMs), outcome.answerBytes / 1048576.0, loadAverage().constData());
        }
    }
    return 0;
}
