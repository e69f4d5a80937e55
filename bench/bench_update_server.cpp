// The reference update server under 20 clients at once, each asking for the full
// catalogue of 10,000 sites again and again, against the floor: Python's static
// file server (python3 -m http.server) serving a file of the same bytes to the same
// client. Each client is a thread with libcurl, from its own loopback address, on a
// new connection for every request, as the program's update client does.
// Then the server's memory while 900 clients ask for the full catalogue and read
// none of it.
//
//   bench_update_server [rounds]       3 rounds by default, fresh servers in each

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// writeCatalogue writes one row for each id from 1 to this count; the five-digit padding of names
// keeps every name the same length up to 99999.
constexpr int sites = 10000;
constexpr int clients = 20;
// Each load run makes 20 × 50 = 1,000 requests, and its percentiles are taken over all of them.
constexpr int requestsPerClient = 50;
constexpr int silentClients = 900;
// Both date-times in the query are 1 January 1900 at 00:00. The same path serves curl's requests
// and the raw request that the silent clients send.
const QByteArray fullCatalogue = "/brambleworx2/update_db.asp?MO1=1&DA1=1&YE1=1900&HO1=0&MI1=0"
                                 "&MO2=1&DA2=1&YE2=1900&HO2=0&MI2=0";

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A short write is as fatal as a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

void writeCatalogue(const QString &folder)
{
    writeFile(folder + QStringLiteral("/server.ini"), "[program]\nversion=1.0.0\n");
    QByteArray rows = "SearchID\tSearchName\tSearchURL\tSearchType\tPostData\tActionURL\tLastUpdate\n";
    for (int id = 1; id <= sites; ++id) {
        const QByteArray number = QByteArray::number(id).rightJustified(5, '0');
        rows += QByteArray::number(id) + "\tSite " + number + "\tsite" + number + ".example\t1\t\thttps://www.site"
            + number + ".example/?q=NAKITA\t2024-0" + QByteArray::number(1 + id % 9)
            + "-1" + QByteArray::number(id % 10) + " 10:" + QByteArray::number(10 + id % 50) + ":00\n";
    }
    writeFile(folder + QStringLiteral("/sites.tsv"), rows);
    // The one deleted id, 20001, lies outside the ids 1–10,000 that sites.tsv holds.
    writeFile(folder + QStringLiteral("/deleted.tsv"), "SearchID\tDeletedAt\n20001\t2024-03-01 00:00:00\n");
}

// A child process that announces its address on a line of its output.
class Server
{
public:
    Server(const QString &program, const QStringList &arguments, const QString &pattern)
    {
        // Python logs every request there: a pipe nobody reads would stop it.
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(program, arguments);
        const QRegularExpression announced(pattern);
        QElapsedTimer waited;
        waited.start();
        while (m_port == 0 && waited.elapsed() < 10000) {
            // With no whole line buffered, this waits up to a second for more output; continue
            // goes back to the ten-second check, so a silent child cannot hold the loop past its
            // bound.
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(1000))
                continue;
            const QRegularExpressionMatch match = announced.match(QString::fromUtf8(m_process.readLine()));
            if (match.hasMatch())
                m_port = match.captured(1).toUShort();
        }
        if (m_port == 0)
            qFatal("%s did not start", qPrintable(program));
    }
    ~Server()
    {
        // Killing rather than asking the server to stop keeps the teardown short; waiting then
        // lets the next round's server start on a clean process table.
        m_process.kill();
        m_process.waitForFinished();
    }
    quint16 port() const { return m_port; }
    // VmHWM is the process's peak resident set size in kB. It is a high-water mark over the whole
    // life of the process, so a later reading also covers every load before it.
    long peakMemoryKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        status.open(QIODevice::ReadOnly);
        const QRegularExpression peak(QStringLiteral("^VmHWM:\\s+(\\d+) kB$"), QRegularExpression::MultilineOption);
        return peak.match(QString::fromLatin1(status.readAll())).captured(1).toLong();
    }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// curl write callback that only counts bytes into the size_t at total. Returning size × count
// tells curl the data was taken, so the transfer goes on.
size_t countBytes(char *, size_t size, size_t count, void *total)
{
    *static_cast<size_t *>(total) += size * count;
    return size * count;
}

struct Load
{
    double repliesPerSecond = 0;
    double p50 = 0;
    double p99 = 0;
    int failed = 0;
};

// Every client asks its requests one after another; a reply counts when it came
// whole with status 200.
Load load(const QByteArray &url, bool post, size_t replySize)
{
    // Each thread pushes only into its own vector, so the threads never touch one container
    // together; the vectors are merged after the joins.
    std::vector<std::vector<double>> latencies(clients);
    std::atomic<int> failed = 0;
    QElapsedTimer wall;
    wall.start();
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; ++client) {
        threads.emplace_back([&, client] {
            const QByteArray from = "host!127.0.2." + QByteArray::number(client + 1);
            for (int request = 0; request < requestsPerClient; ++request) {
                CURL *curl = curl_easy_init();
                size_t received = 0;
                curl_easy_setopt(curl, CURLOPT_URL, url.constData());
                curl_easy_setopt(curl, CURLOPT_INTERFACE, from.constData());
                // Closing each connection after its transfer makes every request open a new one.
                curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
                curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, countBytes);
                curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
                if (post)
                    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "GID={0F8FAD5B-D9CB-469F-A165-70867728950E}");
                QElapsedTimer timer;
                timer.start();
                const CURLcode result = curl_easy_perform(curl);
                // The latency is recorded before the result is checked, so failed requests also
                // count in the percentiles and in replies/s.
                latencies[std::size_t(client)].push_back(timer.nsecsElapsed() / 1e6);
                long status = 0;
                curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
                // A reply fails on a curl error, on any status but 200, or on a byte count other
                // than the size that fetch got.
                if (result != CURLE_OK || status != 200 || received != replySize)
                    ++failed;
                curl_easy_cleanup(curl);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const double seconds = wall.nsecsElapsed() / 1e9;
    std::vector<double> all;
    for (const std::vector<double> &some : latencies)
        all.insert(all.end(), some.begin(), some.end());
    std::sort(all.begin(), all.end());
    // With 1,000 sorted latencies, p50 is element 500 and p99 is element 990.
    return {all.size() / seconds, all[all.size() / 2], all[all.size() * 99 / 100], failed};
}

// The full reply, read once.
QByteArray fetch(const QByteArray &url)
{
    QByteArray reply;
    CURL *curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // The reply got here sets the expected size for every load request, and in round 1 it becomes
    // the file the static server sends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "GID=x");
    // The unary plus turns the captureless lambda into a plain function pointer, which is what the
    // variadic curl_easy_setopt must be given.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char *data, size_t size, size_t count, void *target) {
        static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
        return size * count;
    });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return reply;
}

// Clients that ask for the full catalogue and never read the reply, 15 from each
// address so that the cap per client lets them in.
long memoryWithSilentClients(const Server &server)
{
    // Content-Length 5 is the length of "GID=x". After sending, the sockets are never read.
    const QByteArray request = "POST " + fullCatalogue + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nGID=x";
    std::vector<int> sockets;
    for (int i = 0; i < silentClients; ++i) {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, QByteArray("127.0.3." + QByteArray::number(1 + i / 15)).constData(), &address.sin_addr);
        ::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
        // The same sockaddr is reused for the destination: port and address are overwritten after
        // the bind.
        address.sin_port = htons(server.port());
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        // The request goes out only on a connected socket; MSG_NOSIGNAL keeps a closed peer from
        // raising SIGPIPE.
        if (::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            ::send(socket, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL);
        sockets.push_back(socket);
    }
    // Two seconds give the server time to take in all 900 requests before its peak is read.
    QThread::sleep(2);
    const long peak = server.peakMemoryKiB();
    for (const int socket : sockets)
        ::close(socket);
    return peak;
}

void print(const char *name, const Load &load, long memoryKiB)
{
    std::printf("  %-28s %8.1f replies/s   p50 %7.1f ms   p99 %7.1f ms   peak %6.1f MB%s\n", name,
                load.repliesPerSecond, load.p50, load.p99, memoryKiB / 1024.0,
                load.failed ? qPrintable(QStringLiteral("   %1 FAILED").arg(load.failed)) : "");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A count that does not parse gives 0 from atoi, and max raises it to one round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    rlimit files {};
    getrlimit(RLIMIT_NOFILE, &files);
    // Raises the soft limit on open files to 4096, or to the hard limit if that is lower, so that
    // the 900 silent sockets fit.
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
    setrlimit(RLIMIT_NOFILE, &files);

    QTemporaryDir catalogue;
    QTemporaryDir staticFolder;
    writeCatalogue(catalogue.path());
    // Just-written files are read again for every request for a second.
    QThread::msleep(1500);
    // The update server is looked for one folder above the benchmark's own binary.
    const QString serverProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/../brambleworx-update-server");

    std::printf("%d clients at once, %d full replies each, %d sites\n", clients, requestsPerClient, sites);
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d\n", round);
        long silentPeak = 0;
        {
            const Server server(serverProgram,
                                {QStringLiteral("--catalogue"), catalogue.path(), QStringLiteral("--port"), QStringLiteral("0")},
                                QStringLiteral("Listening on http://127.0.0.1:(\\d+)"));
            const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.port()) + fullCatalogue;
            // In round 1 the reply is written out, so that the static floor serves the same bytes
            // in every round.
            const QByteArray reply = fetch(url);
            if (round == 1) {
                std::printf("reply of %.2f MB\n", reply.size() / 1e6);
                writeFile(staticFolder.filePath(QStringLiteral("full.txt")), reply);
            }
            print("update server", load(url, true, std::size_t(reply.size())), server.peakMemoryKiB());
            silentPeak = memoryWithSilentClients(server);
        }
        {
            // With -u Python's output is unbuffered, so the line with "port" reaches the pipe
            // while the server runs.
            const Server floor(QStringLiteral("python3"),
                               {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                                QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                                staticFolder.path()},
                               QStringLiteral("port (\\d+)"));
            const QByteArray url = "http://127.0.0.1:" + QByteArray::number(floor.port()) + "/full.txt";
            // The floor is asked with GET, and its expected size is the size of the file on disk.
            print("static floor (python3)", load(url, false, std::size_t(QFile(staticFolder.filePath(QStringLiteral("full.txt"))).size())),
                  floor.peakMemoryKiB());
        }
        // The silent-client peak is printed only after both servers of the round have been
        // stopped.
        std::printf("  update server with %d clients that read nothing: peak %.1f MB\n", silentClients, silentPeak / 1024.0);
    }
    curl_global_cleanup();
    return 0;
}
