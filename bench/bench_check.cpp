// The headless check of 3 titles over 60 sites, each on a loopback host of its own
// (127.0.0.2 to 127.0.0.61), served the result page of a real download site after
// the time a real site takes to answer (500 ms unless given): with --parallel 1
// (one page at a time) and with --parallel 4. For each it
// prints the span from the first request to the end of the check, and the peak
// memory (PSS) of the check's process tree, sampled every 20 ms. The ideal for
// --parallel 4 is computed from the page time of the one-page-at-a-time check: the
// 180 pages over 4 at once, and never less than a host's own three requests a
// second apart. It also counts the requests that came to a host less than a
// second after the one before (there should be none).
//
//   bench_check [RUNS] [ANSWER_MS]     three runs, 500 ms by default

#include "BrowserBench.h"
#include "ProcessMemory.h"
#include "ResultPage.h"
#include "SearchFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace bw;

namespace {

constexpr int siteCount = 60;
const QStringList titles {QStringLiteral("Cafe Notes"), QStringLiteral("Grain Mill"), QStringLiteral("Harbor Map")};

struct Outcome
{
    int exitCode = -1;
    qint64 spanMs = 0;   // first request to the end of the check
    qint64 peakKiB = 0;  // of the check's process tree
    int tooSoon = 0;     // requests less than a second after the one before to the same host
};

Outcome runCheck(int parallel, const QString &runtime, std::vector<std::unique_ptr<test::TestHttpServer>> &hosts)
{
    for (const auto &host : hosts)
        host->clearRequests();
    QStringList sites;
    for (int id = 1; id <= siteCount; ++id)
        sites << QString::number(id);
    QStringList arguments {QStringLiteral("--check"), titles.at(0)};
    for (const QString &title : titles.mid(1))
        arguments << QStringLiteral("--title") << title;
    arguments << QStringLiteral("--sites") << sites.join(QLatin1Char(',')) << QStringLiteral("--parallel")
              << QString::number(parallel) << QStringLiteral("--csv") << QStringLiteral("/dev/null");

    QProcess check;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    check.setProcessEnvironment(environment);
    check.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop ended;
    QObject::connect(&check, &QProcess::finished, &ended, &QEventLoop::quit);
    check.start(test::TestEnvironment::buildPath(QStringLiteral("brambleworx")), arguments);
    if (!check.waitForStarted())
        return {};
    PeakMemory memory(pid_t(check.processId()));
    ended.exec();
    Outcome outcome;
    outcome.peakKiB = memory.stop();
    const qint64 end = QDateTime::currentMSecsSinceEpoch();
    outcome.exitCode = check.exitStatus() == QProcess::NormalExit ? check.exitCode() : -1;
    qint64 first = end;
    for (const auto &host : hosts) {
        QList<test::TestHttpServer::Request> asked = host->requests();
        std::sort(asked.begin(), asked.end(), [](const auto &a, const auto &b) { return a.receivedMs < b.receivedMs; });
        for (qsizetype at = 0; at < asked.size(); ++at) {
            first = std::min(first, asked.at(at).receivedMs);
            if (at > 0 && asked.at(at).receivedMs - asked.at(at - 1).receivedMs < 1000)
                ++outcome.tooSoon;
        }
    }
    outcome.spanMs = end - first;
    return outcome;
}

} // namespace

int main(int argc, char *argv[])
{
    prepareBrowserBench();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const int answerMs = argc > 2 ? std::max(0, QString::fromLocal8Bit(argv[2]).toInt()) : 500;
    if (qEnvironmentVariableIsEmpty("BW_BINARY_DIR"))
        qputenv("BW_BINARY_DIR", BW_BINARY_DIR);

    test::TestEnvironment environment;
    QTemporaryDir runtime;
    std::vector<std::unique_ptr<test::TestHttpServer>> hosts;
    QList<test::TestSite> sites;
    for (int id = 1; id <= siteCount; ++id) {
        const QString address = QStringLiteral("127.0.0.%1").arg(id + 1);
        auto host = std::make_unique<test::TestHttpServer>(QHostAddress(address));
        host->setHandler(QStringLiteral("/find"), [address, answerMs](const test::TestHttpServer::Request &request) {
            test::TestHttpServer::Reply reply;
            reply.delayMs = answerMs;
            reply.body = resultPage(address, request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded)
                                                 .replace(QLatin1Char('+'), QLatin1Char(' ')));
            return reply;
        });
        sites.append({id, QStringLiteral("Site %1").arg(id), host->url(QStringLiteral("/")).toString(), 1, {},
                      host->url(QStringLiteral("/find?q=NAKITA")).toString()});
        hosts.push_back(std::move(host));
    }
    test::writeCatalogue(sites);

    const int pages = siteCount * int(titles.size());
    std::printf("%d titles over %d sites on %d loopback hosts: %d pages, each answered after %d ms\n",
                int(titles.size()), siteCount, siteCount, pages, answerMs);
    for (int run = 1; run <= runs; ++run) {
        const Outcome one = runCheck(1, runtime.path(), hosts);
        const Outcome four = runCheck(4, runtime.path(), hosts);
        const double pageMs = double(one.spanMs) / pages;
        const double ideal = std::max(pages * pageMs / 4, (titles.size() - 1) * 1000.0 + pageMs);
        std::printf("run %d: --parallel 1: %.1f s (exit %d, page time %.0f ms), peak %lld MiB PSS; "
                    "--parallel 4: %.1f s (exit %d), ideal %.1f s, ratio %.2f, %.1fx faster, peak %lld MiB PSS "
                    "(%.2fx); requests less than 1 s apart to one host: %d and %d\n",
                    run, one.spanMs / 1000.0, one.exitCode, pageMs, one.peakKiB / 1024, four.spanMs / 1000.0,
                    four.exitCode, ideal / 1000.0, four.spanMs / ideal, double(one.spanMs) / four.spanMs,
                    four.peakKiB / 1024, double(four.peakKiB) / one.peakKiB, one.tooSoon, four.tooSoon);
        std::fflush(stdout);
    }
    return 0;
}
