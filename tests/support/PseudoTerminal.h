#pragma once

#include <QByteArray>

#include <memory>

class QProcess;
class QSocketNotifier;

namespace bw::test {

// A pseudo-terminal that a child process takes as its standard error, so that the
// child prints what it prints only on a terminal. The bytes arrive as written (no
// line discipline) and are gathered while the test's event loop runs.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // Before the process starts.
    void becomeStandardErrorOf(QProcess &process);
    // Everything written to it so far.
    QByteArray written();

private:
    void gather();

    int m_master = -1;
    int m_slave = -1;
    QByteArray m_written;
    std::unique_ptr<QSocketNotifier> m_arrivals;
};

} // namespace bw::test
