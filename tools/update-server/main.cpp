// The reference update server: answers the program's three update requests from a
// server-side catalogue folder and serves its pictures.
//
//   brambleworx-update-server --catalogue <folder> [--address 127.0.0.1] [--port 8080]
//                             [--public-url http://host:port]
//
// Port 0 takes any free port; the address it listens on is printed on one line.

#include "ServerCatalogue.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QMimeDatabase>

#include <cstdio>

using bw::updateserver::ServerCatalogue;

namespace {

QHttpServerResponse textReply(const QString &text)
{
    return QHttpServerResponse("text/plain; charset=utf-8", text.toUtf8());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Brambleworx reference update server"));
    parser.addHelpOption();
    const QCommandLineOption catalogueOption(QStringLiteral("catalogue"), QStringLiteral("Server-side catalogue folder."),
                                             QStringLiteral("folder"));
    const QCommandLineOption addressOption(QStringLiteral("address"), QStringLiteral("Address to listen on."),
                                           QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on; 0 for any."),
                                        QStringLiteral("port"), QStringLiteral("8080"));
    const QCommandLineOption publicOption(QStringLiteral("public-url"),
                                          QStringLiteral("How clients reach this server (default: http://address:port)."),
                                          QStringLiteral("url"));
    parser.addOptions({catalogueOption, addressOption, portOption, publicOption});
    parser.process(app);

    const QHostAddress address(parser.value(addressOption));
    bool portOk = false;
    const quint16 port = parser.value(portOption).toUShort(&portOk);
    if (!parser.isSet(catalogueOption) || address.isNull() || !portOk) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return 2;
    }

    QHttpServer server;
    const quint16 listening = server.listen(address, port);
    if (listening == 0) {
        std::fprintf(stderr, "Cannot listen on %s:%u\n", qPrintable(address.toString()), port);
        return 1;
    }
    const QString publicUrl = parser.isSet(publicOption)
        ? parser.value(publicOption)
        : QStringLiteral("http://%1:%2").arg(address.toString()).arg(listening);
    const ServerCatalogue catalogue(parser.value(catalogueOption), publicUrl);

    server.route(ServerCatalogue::sitesPath, QHttpServerRequest::Method::Post,
                 [&catalogue](const QHttpServerRequest &request) { return textReply(catalogue.sitesReply(request.query())); });
    server.route(ServerCatalogue::databasePath, QHttpServerRequest::Method::Post, [&catalogue](const QHttpServerRequest &request) {
        return textReply(catalogue.databaseReply(request.query()));
    });
    server.route(ServerCatalogue::imagesPath, QHttpServerRequest::Method::Post,
                 [&catalogue](const QHttpServerRequest &request) { return textReply(catalogue.imagesReply(request.query())); });
    server.route(ServerCatalogue::thankYouPath, [] {
        return QHttpServerResponse("text/html; charset=utf-8",
                                   "<html><body><h1>Thank you for keeping Brambleworx up to date.</h1></body></html>");
    });
    server.route(ServerCatalogue::picturesPath + QStringLiteral("<arg>"), [&catalogue](const QString &file) {
        const std::optional<QByteArray> picture = catalogue.picture(file);
        if (!picture)
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
        return QHttpServerResponse(QMimeDatabase().mimeTypeForData(*picture).name().toUtf8(), *picture);
    });

    std::printf("Listening on %s\n", qPrintable(publicUrl));
    std::fflush(stdout);
    return app.exec();
}
