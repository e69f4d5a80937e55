/*
 * Opens a pseudo-terminal in raw mode and hands its slave end to a child as standard error. Bytes
 * from the master end collect in m_written whenever the event loop's notifier fires, and written()
 * drains once more for bytes not yet noticed.
 */
#include "support/PseudoTerminal.h"

#include <QProcess>
#include <QSocketNotifier>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace bw::test {

PseudoTerminal::PseudoTerminal()
    : m_master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC))
{
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        qFatal("no pseudo-terminal");
    m_slave = ::open(ptsname(m_master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw {};
    if (m_slave < 0 || tcgetattr(m_slave, &raw) != 0)
        qFatal("no pseudo-terminal");
    // Raw mode turns off echo and newline translation, so bytes arrive exactly as the child wrote
    // them.
    cfmakeraw(&raw);
    tcsetattr(m_slave, TCSANOW, &raw);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_arrivals = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    QObject::connect(m_arrivals.get(), &QSocketNotifier::activated, m_arrivals.get(), [this] { gather(); });
}

PseudoTerminal::~PseudoTerminal()
{
    // The notifier goes before its descriptor is closed.
    m_arrivals.reset();
    ::close(m_slave);
    ::close(m_master);
}

void PseudoTerminal::becomeStandardErrorOf(QProcess &process)
{
    const int slave = m_slave;
    // The descriptor is copied by value because the modifier runs in the child after the fork,
    // making it the child's descriptor 2.
    process.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
}

QByteArray PseudoTerminal::written()
{
    gather();
    return m_written;
}

void PseudoTerminal::gather()
{
    char bytes[4096];
    ssize_t size = 0;
    // The master is non-blocking, so the loop ends once nothing is left to read.
    while ((size = ::read(m_master, bytes, sizeof bytes)) > 0)
        m_written.append(bytes, size);
}

} // namespace bw::test
