// Start-up seen from outside, under an X server: the time from starting a process
// to the moment its window is mapped, taken from the server's MapNotify events.
//
// Floor: bench_startup_floor, a bare Qt program showing one QWebEngineView on the
// shipped start page, from process start to its window mapped.
// Figure: the real program on a fresh program folder with the shipped catalogue,
// from process start to the main window mapped, minus the splash's own three
// seconds. The splash's time on screen and the gap between the splash going and
// the main window coming are printed beside it.
//
// Floor and figure run in turn, three times each after one unrecorded warm-up of
// both, every run with a fresh home, runtime and settings folder.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_startup

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {

constexpr qint64 splashMs = 3000;
constexpr int runs = 3;
constexpr int waitLimitMs = 60000;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// What the X server says about top-level windows coming and going.
class WindowWatch
{
public:
    enum class Kind { Splash, Normal, Other };
    struct Event
    {
        qint64 ms;
        bool mapped;
        Kind kind;
    };

    WindowWatch()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_windowType = atom(m_connection, "_NET_WM_WINDOW_TYPE");
        m_splashType = atom(m_connection, "_NET_WM_WINDOW_TYPE_SPLASH");
        m_normalType = atom(m_connection, "_NET_WM_WINDOW_TYPE_NORMAL");
        m_pidAtom = atom(m_connection, "_NET_WM_PID");
        xcb_flush(m_connection);
    }
    ~WindowWatch() { xcb_disconnect(m_connection); }

    bool ok() const { return !xcb_connection_has_error(m_connection); }

    // The next map or unmap of a top-level window of process pid, at most until
    // deadlineMs of clock.
    std::optional<Event> next(const QElapsedTimer &clock, qint64 pid, qint64 deadlineMs)
    {
        while (clock.elapsed() < deadlineMs) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event) {
                pollfd fd {xcb_get_file_descriptor(m_connection), POLLIN, 0};
                poll(&fd, 1, int(std::max<qint64>(1, deadlineMs - clock.elapsed())));
                continue;
            }
            const qint64 at = clock.elapsed();
            const uint8_t type = event->response_type & 0x7f;
            std::optional<Event> seen;
            if (type == XCB_MAP_NOTIFY) {
                const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
                if (cardinal(window, m_pidAtom) == pid) {
                    const Kind kind = kindOf(window);
                    m_kinds.append({window, kind});
                    seen = Event {at, true, kind};
                }
            } else if (type == XCB_UNMAP_NOTIFY) {
                const xcb_window_t window = reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window;
                for (const auto &[known, kind] : std::as_const(m_kinds)) {
                    if (known == window)
                        seen = Event {at, false, kind};
                }
            }
            free(event);
            if (seen)
                return seen;
        }
        return std::nullopt;
    }

    void forgetWindows() { m_kinds.clear(); }

private:
    qint64 cardinal(xcb_window_t window, xcb_atom_t property)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        qint64 value = -1;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            value = *static_cast<uint32_t *>(xcb_get_property_value(reply));
        free(reply);
        return value;
    }

    Kind kindOf(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_windowType, XCB_ATOM_ATOM, 0, 8), nullptr);
        Kind kind = Kind::Other;
        if (reply) {
            const auto *types = static_cast<xcb_atom_t *>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
            // The first type is the one the program wants; the others are fallbacks.
            if (count > 0 && types[0] == m_splashType)
                kind = Kind::Splash;
            else if (count > 0 && types[0] == m_normalType)
                kind = Kind::Normal;
        }
        free(reply);
        return kind;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_windowType = XCB_ATOM_NONE;
    xcb_atom_t m_splashType = XCB_ATOM_NONE;
    xcb_atom_t m_normalType = XCB_ATOM_NONE;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    QList<std::pair<xcb_window_t, Kind>> m_kinds;
};

// A fresh home, runtime and settings folder, and the process started in it as the
// leader of its own process group, so that ending it ends the browser engine's
// helper processes too.
class Run
{
public:
    Run(const QString &program, const QStringList &arguments, const QString &catalogue)
    {
        const QString home = m_folder.filePath(QStringLiteral("home"));
        const QString runtime = m_folder.filePath(QStringLiteral("runtime"));
        const QString programFolder = m_folder.filePath(QStringLiteral("program"));
        for (const QString &folder : {home, runtime, programFolder})
            QDir().mkpath(folder);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!catalogue.isEmpty()) {
            const QString copy = programFolder + QStringLiteral("/cSearch.vqd");
            QFile::copy(catalogue, copy);
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        }

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("BRAMBLEWORX_HOME"), programFolder);
        environment.insert(QStringLiteral("BRAMBLEWORX_CONFIG"), m_folder.filePath(QStringLiteral("settings.json")));
        // The update question on first start goes to standard error and is answered at once.
        environment.insert(QStringLiteral("BRAMBLEWORX_PROMPTS"), QStringLiteral("stderr"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (geteuid() == 0)
            environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));

        m_process.setProcessEnvironment(environment);
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(m_folder.filePath(QStringLiteral("stderr.txt")));
        m_process.setChildProcessModifier([] { setpgid(0, 0); });
    }

    ~Run()
    {
        const qint64 group = m_process.processId();
        if (group <= 0)
            return;
        ::kill(pid_t(-group), SIGTERM);
        if (!m_process.waitForFinished(5000))
            ::kill(pid_t(-group), SIGKILL);
        m_process.waitForFinished(5000);
        // Helpers that outlived their parent belong to the same group.
        ::kill(pid_t(-group), SIGKILL);
    }

    qint64 start()
    {
        m_process.start();
        return m_process.waitForStarted() ? m_process.processId() : -1;
    }

    QString errors() const
    {
        QFile file(m_folder.filePath(QStringLiteral("stderr.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
};

struct Figure
{
    qint64 windowMs = -1;       // process start to the main window (the floor's window) mapped
    qint64 splashShownMs = -1;  // process start to the splash mapped
    qint64 splashGoneMs = -1;   // process start to the splash unmapped
};

Figure measure(WindowWatch &watch, Run &run, bool withSplash)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 pid = run.start();
    Figure figure;
    if (pid <= 0)
        return figure;
    while (const auto event = watch.next(clock, pid, waitLimitMs)) {
        if (event->kind == WindowWatch::Kind::Splash) {
            (event->mapped ? figure.splashShownMs : figure.splashGoneMs) = event->ms;
        } else if (event->kind == WindowWatch::Kind::Normal && event->mapped) {
            figure.windowMs = event->ms;
            break;
        }
    }
    watch.forgetWindows();
    if (figure.windowMs < 0 || (withSplash && figure.splashShownMs < 0))
        std::fprintf(stderr, "No window seen. Standard error of the run:\n%s\n", qPrintable(run.errors()));
    return figure;
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readLine().split(' ').value(0).toDouble() : -1;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    WindowWatch watch;
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !watch.ok()) {
        std::fprintf(stderr, "Needs an X server: xvfb-run -a -s \"-screen 0 1920x1080x24\" %s\n", argv[0]);
        return 2;
    }
    const QString build = QStringLiteral(BW_BINARY_DIR);
    const QString program = build + QStringLiteral("/brambleworx");
    const QString catalogue = build + QStringLiteral("/share/brambleworx/cSearch.vqd");
    const QString floorProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup_floor");
    const QStringList floorArguments {build + QStringLiteral("/help/start.html")};

    std::printf("run  load  floor ms  program ms  splash on ms  before splash ms  after splash ms  figure ms  ratio\n");
    QList<double> floors, figures, ratios;
    for (int i = 0; i <= runs; ++i) {
        const double load = loadAverage();
        Figure floor;
        {
            Run run(floorProgram, floorArguments, QString());
            floor = measure(watch, run, false);
        }
        Figure real;
        {
            Run run(program, {}, catalogue);
            real = measure(watch, run, true);
        }
        if (floor.windowMs < 0 || real.windowMs < 0 || real.splashShownMs < 0 || real.splashGoneMs < 0)
            return 1;
        const double figure = double(real.windowMs - splashMs);
        const double ratio = figure / double(floor.windowMs);
        if (i == 0) {
            std::printf("warm-up, not counted\n");
            continue;
        }
        std::printf("%3d  %4.1f  %8lld  %10lld  %12lld  %16lld  %15lld  %9.0f  %5.2f\n", i, load,
                    static_cast<long long>(floor.windowMs), static_cast<long long>(real.windowMs),
                    static_cast<long long>(real.splashGoneMs - real.splashShownMs),
                    static_cast<long long>(real.splashShownMs),
                    static_cast<long long>(real.windowMs - real.splashGoneMs), figure, ratio);
        std::fflush(stdout);
        floors.append(double(floor.windowMs));
        figures.append(figure);
        ratios.append(ratio);
    }
    std::printf("median: floor %.0f ms, figure %.0f ms (start to main window minus the splash's %lld ms), "
                "ratio %.2f (target at most 1.50)\n",
                median(floors), median(figures), static_cast<long long>(splashMs), median(ratios));
    return 0;
}
