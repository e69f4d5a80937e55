#include "cli/HeadlessCommand.h"

#include "browser/EngineSandbox.h"
#include "cli/CheckArguments.h"
#include "cli/EngineFlags.h"
#include "common/AppPaths.h"
#include "common/OutputFile.h"
#include "search/OffscreenPages.h"
#include "search/Searching.h"

#include <QGuiApplication>
#include <QLockFile>
#include <QProcessEnvironment>
#include <QWebEngineProfile>

#include <memory>
#include <vector>

#include <unistd.h>

namespace bw::cli {

namespace {

const char *const engineFlagsVariable = "QTWEBENGINE_CHROMIUM_FLAGS";

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int at = 0; at < argc; ++at)
        arguments << QString::fromLocal8Bit(argv[at]);
    return arguments;
}

// Arguments in the form the application object takes, kept for as long as it lives.
class ArgumentVector
{
public:
    explicit ArgumentVector(const QStringList &arguments)
    {
        for (const QString &argument : arguments)
            m_bytes << argument.toLocal8Bit();
        for (QByteArray &bytes : m_bytes)
            m_pointers.push_back(bytes.data());
        m_pointers.push_back(nullptr);
        count = int(m_bytes.size());
    }

    int count = 0;
    char **values() { return m_pointers.data(); }

private:
    QByteArrayList m_bytes;
    std::vector<char *> m_pointers;
};

} // namespace

HeadlessCommand::HeadlessCommand(const QString &name, Verbosity verbosity, Engine engine)
    : m_verbosity(verbosity)
    , m_engine(engine)
    , m_log(name, verbosity)
{
}

HeadlessCommand::~HeadlessCommand() = default;

int HeadlessCommand::run(int argc, char **argv)
{
    QStringList arguments = argumentsOf(argc, argv);
    if (m_engine == Engine::Offscreen) {
        if (browser::engineRefusesRoot(geteuid(), QProcessEnvironment::systemEnvironment(), arguments)) {
            m_log.fail(browser::rootRefusalText());
            return SomeError;
        }
        if (m_verbosity != Verbosity::Verbose) {
            EngineFlags flags {arguments, std::nullopt};
            if (qEnvironmentVariableIsSet(engineFlagsVariable))
                flags.variable = qEnvironmentVariable(engineFlagsVariable);
            flags = quietEngineLog(flags);
            arguments = flags.arguments;
            if (flags.variable)
                qputenv(engineFlagsVariable, flags.variable->toLocal8Bit());
        }
        // No display is needed: the pages are never shown.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    ArgumentVector vector(arguments);
    // The browser engine needs a QGuiApplication: under a bare QCoreApplication its
    // start crashes.
    const std::unique_ptr<QCoreApplication> application = m_engine == Engine::Offscreen
        ? std::make_unique<QGuiApplication>(vector.count, vector.values())
        : std::make_unique<QCoreApplication>(vector.count, vector.values());
    QCoreApplication::setApplicationName(QStringLiteral("brambleworx"));
    if (const std::optional<int> status = prepare())
        return *status;

    // The window's lock is left alone: a command may run beside the window. A
    // running command holds results.db open and writes to it; the next one waits.
    QLockFile lock(paths::inRuntimeFolder(QStringLiteral("brambleworx-check.lock")));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError) {
        m_log.tell(QStringLiteral("another check is running; waiting for it to finish"));
        lock.lock();
    }

    // What the command's runs share: one that asked a host to wait is heard by all.
    search::Searching searching;
    if (m_engine == Engine::None)
        return work(searching, nullptr);
    QWebEngineProfile profile; // off the record: a check leaves no cookies behind
    search::OffscreenPages pages(&profile);
    return work(searching, &pages);
}

bool HeadlessCommand::writeOutput(const QString &named, const QByteArray &bytes)
{
    const QString why = bw::writeOutput(named, bytes);
    if (!why.isEmpty())
        m_log.fail(QStringLiteral("could not write %1: %2").arg(outputName(named), why));
    return why.isEmpty();
}

} // namespace bw::cli
