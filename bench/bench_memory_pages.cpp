// The search-result pages of bench_memory.sh: one listener on each of the loopback
// addresses 127.0.0.2 to 127.0.0.<1 + count>, all on one port, so that every page is
// a site of its own. Every request is written to standard output as its host, so
// that the script can tell when each site has been asked.
//
//   bench_memory_pages PORT [COUNT]     serves until ended (60 sites by default)

#include <QCoreApplication>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>

#include <cstdio>

namespace {

// A result page of a download site for one title: a header, a search box, twenty
// listed programs, a footer, and a script that ticks once a second, as the counters
// and rotating banners of such sites do.
QByteArray resultPage(const QString &host, const QString &term)
{
    QByteArray rows;
    for (int row = 1; row <= 20; ++row) {
        rows += QStringLiteral("<li class=\"hit\"><a href=\"/program/%1\">%2 %1</a> <span class=\"ver\">v%1.0.%3</span>"
                               "<p>%2 %1 is a small program for everyday work: notes, lists and files, with "
                               "a clear window and quick keys. Free to try.</p><span class=\"size\">%4 MB</span></li>\n")
                    .arg(row)
                    .arg(row == 1 ? term.toHtmlEscaped() : QStringLiteral("Other Tool"))
                    .arg(row * 7 % 10)
                    .arg(row * 3 % 40 + 1)
                    .toUtf8();
    }
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Search results for " + term.toHtmlEscaped().toUtf8()
        + " - " + host.toUtf8()
        + "</title><style>body{font-family:sans-serif;margin:0}header,footer{background:#246;color:#fff;padding:8px}"
          "li.hit{margin:6px 0;padding:6px;border-bottom:1px solid #ccc}.ver,.size{color:#666;font-size:small}"
          "</style></head><body><header><h1>"
        + host.toUtf8()
        + " downloads</h1><form action=\"/find\"><input name=\"q\"><button>Search</button></form></header>"
          "<main><h2>Results</h2><ol>\n"
        + rows
        + "</ol></main><footer>Updated <span id=\"clock\"></span></footer><script>"
          "setInterval(function(){document.getElementById('clock').textContent=new Date().toLocaleTimeString();},1000);"
          "</script></body></html>";
}

} // namespace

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
