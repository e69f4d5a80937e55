// The search-result pages of bench_memory.sh: one listener on each of the loopback
// addresses 127.0.0.2 to 127.0.0.<1 + count>, all on one port, so that every page is
// a site of its own. Every request is written to standard output as its host, so
// that the script can tell when each site has been asked.
//
//   bench_memory_pages PORT [COUNT]     serves until ended (60 sites by default)

#include "ResultPage.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const quint16 port = args.value(1).toUShort();
    const int count = args.size() > 2 ? args.value(2).toInt() : 60;
    if (port == 0 || count < 1 || count > 250) {
        std::fprintf(stderr, "usage: bench_memory_pages PORT [COUNT]\n");
        return 2;
    }

    QHttpServer server;
    server.route(QStringLiteral("/find"), [](const QHttpServerRequest &request) {
        const QString host = request.url().host();
        std::printf("%s\n", qPrintable(host));
        std::fflush(stdout);
        const QString term = request.query().queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        return QHttpServerResponse("text/html; charset=utf-8", resultPage(host, term));
    });
    for (int site = 1; site <= count; ++site) {
        const QHostAddress address(QStringLiteral("127.0.0.%1").arg(site + 1));
        if (server.listen(address, port) != port) {
            std::fprintf(stderr, "cannot listen on %s:%u\n", qPrintable(address.toString()), unsigned(port));
            return 1;
        }
    }
    return app.exec();
}
