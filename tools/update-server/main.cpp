// The reference update server: answers the program's three update requests from a
// server-side catalogue folder and serves its pictures. See --help and
// packaging/brambleworx-update-server.8.
//
// Port 0 takes any free port; the address it listens on is printed on one line.
// It runs until SIGTERM or SIGINT.

#include "CatalogueFolder.h"
#include "ServerLimits.h"
#include "UpdateHttpServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>

using namespace bw::updateserver;

namespace {

// What the command line asked for, once parse() has checked it; its limits start as the
// ServerLimits defaults and are overwritten only when every value has passed.
struct Settings
{
    QString catalogue;
    QHostAddress address;
    quint16 port = 0;
    QString publicUrl;
    ServerLimits limits;
};

// A whole number of at least `least`, or nothing.
std::optional<quint64> number(const QString &text, quint64 least)
{
    // toULongLong reads base 10 and sets ok false on an empty or non-numeric text, so "abc" gives
    // nothing, while "0" gives 0 when `least` is 0 and nothing when it is 1.
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    return ok && value >= least ? std::optional(value) : std::nullopt;
}

// Returns the settings, or nothing with `problem` holding the first check that failed; only one
// problem is reported even when several values are bad.
std::optional<Settings> parse(QCoreApplication &app, QString &problem)
{
    // The defaults are passed as the options' fallback texts, so an option left out goes through
    // number() and the range checks like one typed in.
    const ServerLimits defaults;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Brambleworx reference update server: answers the program's update requests from a catalogue folder.\n"
        "Runs until SIGTERM or SIGINT. Refused connections, refused requests and cut clients are not logged."));
    parser.addHelpOption();
    // Returns the option so that its value can be read after process(); an empty fallback leaves
    // it without a default, as for --catalogue and --public-url.
    const auto option = [&parser](const QString &name, const QString &description, const QString &value,
                                  const QString &fallback = {}) {
        QCommandLineOption added(name, description, value, fallback);
        parser.addOption(added);
        return added;
    };
    const auto catalogue = option(QStringLiteral("catalogue"), QStringLiteral("Server-side catalogue folder (required)."),
                                  QStringLiteral("folder"));
    const auto address = option(QStringLiteral("address"), QStringLiteral("Address to listen on."),
                                QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const auto port = option(QStringLiteral("port"), QStringLiteral("Port to listen on; 0 for any free port."),
                             QStringLiteral("port"), QStringLiteral("8080"));
    const auto publicUrl = option(QStringLiteral("public-url"),
                                  QStringLiteral("How clients reach this server (default: http://address:port)."),
                                  QStringLiteral("url"));
    const auto connections = option(
        QStringLiteral("max-connections"),
        QStringLiteral("Open connections in all; kept below the open-file limit. Past it a new one is closed at once."),
        QStringLiteral("n"), QString::number(defaults.connections));
    const auto perClient = option(QStringLiteral("max-connections-per-client"),
                                  QStringLiteral("Open connections from one address; 0 for no cap (a reverse proxy in "
                                                 "front, whose address every connection has)."),
                                  QStringLiteral("n"), QString::number(defaults.connectionsPerClient));
    const auto requestTimeout = option(
        QStringLiteral("request-timeout"),
        QStringLiteral("Seconds a client has to send a whole request, head and body, from when it connects."),
        QStringLiteral("seconds"), QString::number(defaults.requestTimeout));
    const auto idleTimeout = option(
        QStringLiteral("idle-timeout"),
        QStringLiteral("Seconds a connection may stay open without traffic; also the time for the next request on "
                       "a kept-alive connection."),
        QStringLiteral("seconds"), QString::number(defaults.idleTimeout));
    const auto connectionTimeout = option(
        QStringLiteral("connection-timeout"),
        QStringLiteral("Seconds a connection may stay open in all, however busy; a client that reads its reply "
                       "slowly is cut when it is up."),
        QStringLiteral("seconds"), QString::number(defaults.connectionTimeout));
    const auto maxBody = option(QStringLiteral("max-body"),
                                QStringLiteral("Largest request body in bytes; a larger one is answered 413 unread. "
                                               "Request heads over 16384 bytes are answered 431."),
                                QStringLiteral("bytes"), QString::number(defaults.maxBody));
    // QCommandLineParser::process prints help or an unknown-option error and ends the program
    // itself, so the checks below see only options it accepted.
    parser.process(app);

    Settings settings;
    settings.catalogue = parser.value(catalogue);
    settings.address = QHostAddress(parser.value(address));
    // Port, per-client cap and body size may be 0 (any free port, no per-address cap, no body);
    // the caps and time-outs must be at least 1.
    const std::optional<quint64> portNumber = number(parser.value(port), 0);
    const std::optional<quint64> connectionCount = number(parser.value(connections), 1);
    const std::optional<quint64> perClientCount = number(parser.value(perClient), 0);
    const std::optional<quint64> requestSeconds = number(parser.value(requestTimeout), 1);
    const std::optional<quint64> idleSeconds = number(parser.value(idleTimeout), 1);
    const std::optional<quint64> connectionSeconds = number(parser.value(connectionTimeout), 1);
    const std::optional<quint64> bodyBytes = number(parser.value(maxBody), 0);
    if (settings.catalogue.isEmpty())
        problem = QStringLiteral("--catalogue is required");
    else if (!QFileInfo(settings.catalogue).isDir())
        problem = QStringLiteral("the catalogue folder %1 does not exist").arg(settings.catalogue);
    else if (settings.address.isNull())
        problem = QStringLiteral("--address is not an IP address");
    else if (!portNumber || *portNumber > 65535)
        problem = QStringLiteral("--port is not a port number");
    else if (!connectionCount || *connectionCount > 1000000 || !perClientCount || *perClientCount > 1000000)
        problem = QStringLiteral("the connection caps must be whole numbers up to 1000000");
    else if (!requestSeconds || *requestSeconds > 3600 || !idleSeconds || *idleSeconds > 3600 || !connectionSeconds
             || *connectionSeconds > 3600)
        problem = QStringLiteral("the time-outs must be whole seconds from 1 to 3600");
    else if (!bodyBytes)
        problem = QStringLiteral("--max-body is not a number of bytes");
    if (!problem.isEmpty())
        return std::nullopt;

    // Every optional dereferenced here was checked above, since any empty one set `problem` and
    // returned.
    settings.port = quint16(*portNumber);
    settings.publicUrl = parser.value(publicUrl);
    settings.limits.connections = unsigned(*connectionCount);
    settings.limits.connectionsPerClient = unsigned(*perClientCount);
    settings.limits.requestTimeout = unsigned(*requestSeconds);
    settings.limits.idleTimeout = unsigned(*idleSeconds);
    settings.limits.connectionTimeout = unsigned(*connectionSeconds);
    settings.limits.maxBody = *bodyBytes;
    return settings;
}

} // namespace

int main(int argc, char *argv[])
{
    // Made before parse(), whose process() reads the arguments through it.
    QCoreApplication app(argc, argv);
    QString problem;
    std::optional<Settings> settings = parse(app, problem);
    if (!settings) {
        std::fprintf(stderr, "brambleworx-update-server: %s (see --help)\n", qPrintable(problem));
        // Exit status 2 for a bad command line, 1 for a failure to listen or start below.
        return 2;
    }

    rlimit files {};
    getrlimit(RLIMIT_NOFILE, &files);
    // Lowers the cap to the soft open-file limit less the reserved descriptors: a soft limit of
    // 1024 with 1000 wanted gives min(1000, 960) = 960.
    settings->limits.connections = connectionCapFor(settings->limits.connections, files.rlim_cur);

    // The server's threads inherit this mask, so the signals reach only the wait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a client that has already closed then fails with an error in its thread instead
    // of ending the whole process.
    std::signal(SIGPIPE, SIG_IGN);

    // Made once the port is known, and ended after the server that reads it.
    std::optional<CatalogueFolder> catalogue;
    UpdateHttpServer server(settings->limits);
    // Bound before the catalogue is made, so that with port 0 the port actually taken goes into
    // the default public URL.
    const quint16 port = server.listen(settings->address, settings->port);
    if (port == 0) {
        std::fprintf(stderr, "brambleworx-update-server: cannot listen on %s port %u: %s\n",
                     qPrintable(settings->address.toString()), settings->port, std::strerror(errno));
        // errno still holds the reason from whichever socket call in listen() failed.
        return 1;
    }
    const QString host = settings->address.protocol() == QAbstractSocket::IPv6Protocol
        ? QLatin1Char('[') + settings->address.toString() + QLatin1Char(']')
        : settings->address.toString();
    const QString publicUrl =
        settings->publicUrl.isEmpty() ? QStringLiteral("http://%1:%2").arg(host).arg(port) : settings->publicUrl;
    // The catalogue reports what it refuses through this callback, on stderr with the program's
    // prefix.
    catalogue.emplace(settings->catalogue, publicUrl, [](const QString &refusal) {
        std::fprintf(stderr, "brambleworx-update-server: %s\n", qPrintable(refusal));
    });
    // Read now, so that what it refuses is said at the start.
    catalogue->current();
    // Hands the listening socket to the library; from here requests are answered on its threads
    // while this one only waits.
    if (!server.start(*catalogue)) {
        std::fprintf(stderr, "brambleworx-update-server: cannot start the HTTP server\n");
        return 1;
    }

    // Flushed at once because stdout to a pipe is fully buffered, and a caller that asked for port
    // 0 needs this line to learn the port.
    std::printf("Listening on %s\n", qPrintable(publicUrl));
    std::fflush(stdout);
    const ServerLimits &limits = settings->limits;
    // The limits go to stderr so that stdout carries only the one listening line.
    std::fprintf(stderr,
                 "Limits: %u connections, %u per client, request within %u s, idle %u s, connection %u s, "
                 "body %llu bytes, head %zu bytes\n",
                 limits.connections, limits.connectionsPerClient, limits.requestTimeout, limits.idleTimeout,
                 limits.connectionTimeout,
                 static_cast<unsigned long long>(limits.maxBody), ServerLimits::maxHead);
    int received = 0;
    // Blocks until SIGTERM or SIGINT, which stay pending for this call because every thread has
    // them blocked; on return the server stops its watchdog and daemon before the catalogue is
    // destroyed.
    sigwait(&stopSignals, &received);
    return 0;
}
