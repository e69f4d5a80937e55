/*
 * Handles what a headless command writes on standard error, and where every message logged through
 * Qt goes while the command runs. The constructor opens syslog, makes this object the current log
 * and installs onQtMessage. The destructor clears the progress line, restores the previous
 * handler, clears the current log and closes syslog. Every write to standard error happens under
 * one mutex. print erases the progress line, writes its text and redraws the progress line, so
 * progress always stays on the last row.
 */
#include "cli/CommandLog.h"

#include "common/TerminalText.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <cstdio>
#include <sys/ioctl.h>
#include <syslog.h>
#include <unistd.h>

namespace bw::cli {

namespace {

// The one log that takes Qt's messages, and what keeps the threads that log from
// writing into each other's lines.
CommandLog *current = nullptr;
QMutex printing;

void write(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// The columns of the terminal on standard error; 0 when it does not say.
int terminalColumns()
{
    winsize size {};
    // ws_col can itself be 0 when the terminal gives no size, which also means unknown.
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

} // namespace

QStringList journalLines(const char *category, const QString &message)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    // A message without a category is recorded under "default".
    const QString prefix = QString::fromUtf8(category ? category : "default") + QStringLiteral(": ");
    QStringList lines;
    // Lines are split on any line-break style, and blank lines are dropped, so "a\r\n\r\nb" gives
    // two records.
    for (const QString &line : message.split(lineBreak, Qt::SkipEmptyParts)) {
        if (!line.trimmed().isEmpty())
            lines << prefix + terminalText(line);
    }
    return lines;
}

int journalPriority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LOG_DEBUG;
    case QtInfoMsg:
        return LOG_INFO;
    case QtWarningMsg:
        return LOG_WARNING;
    case QtCriticalMsg:
        return LOG_ERR;
    case QtFatalMsg:
        return LOG_CRIT;
    }
    // Reached only for a message type the switch does not list.
    return LOG_NOTICE;
}

CommandLog::CommandLog(QString command, Verbosity verbosity)
    : m_command(std::move(command))
    , m_verbosity(verbosity)
    , m_onTerminal(isatty(STDERR_FILENO) == 1)
{
    openlog("brambleworx", LOG_PID, LOG_USER);
    current = this;
    // The handler that was installed before is kept so the destructor can put it back.
    m_previousHandler = qInstallMessageHandler(onQtMessage);
}

CommandLog::~CommandLog()
{
    endProgress();
    qInstallMessageHandler(m_previousHandler);
    current = nullptr;
    closelog();
}

void CommandLog::tell(const QString &what)
{
    if (m_verbosity != Verbosity::Quiet)
        printOwn(what);
}

void CommandLog::fail(const QString &what)
{
    printOwn(what);
}

void CommandLog::tellLines(const QString &lines)
{
    if (m_verbosity != Verbosity::Quiet)
        print(lines);
}

void CommandLog::progress(const QString &text)
{
    if (!m_onTerminal || m_verbosity == Verbosity::Quiet)
        return;
    const QMutexLocker locked(&printing);
    // A line longer than the terminal would wrap, and the carriage return would
    // then go back to its last row only.
    const int columns = terminalColumns();
    m_progress = terminalText(text);
    // With 80 columns and a 100-character text, the text is cut to 78 characters plus an ellipsis,
    // leaving the last column free. When the width is unknown (0), the text is not cut.
    if (columns > 1 && m_progress.size() >= columns)
        m_progress = m_progress.first(columns - 2) + QChar(u'\u2026');
    drawProgress();
}

void CommandLog::endProgress()
{
    const QMutexLocker locked(&printing);
    if (m_progress.isEmpty())
        return;
    m_progress.clear();
    // The carriage return goes back to the start of the row, and ESC [K erases the row to its end.
    write(QStringLiteral("\r\x1b[K"));
}

void CommandLog::onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    for (const QString &line : journalLines(context.category, message))
        syslog(journalPriority(type), "%s", line.toUtf8().constData());
    // current is null when no log is alive, and then messages reach only the journal.
    if (current && (current->m_verbosity == Verbosity::Verbose || type == QtFatalMsg))
        current->print(terminalLines(qFormatLogMessage(type, context, message)));
}

void CommandLog::printOwn(const QString &what)
{
    print(terminalText(QStringLiteral("brambleworx %1: %2").arg(m_command, what)));
}

void CommandLog::print(const QString &text)
{
    const QMutexLocker locked(&printing);
    // The progress row is erased first only when one is shown, so that the text replaces it
    // instead of being added after it.
    write((m_progress.isEmpty() ? QString() : QStringLiteral("\r\x1b[K")) + text + QLatin1Char('\n'));
    drawProgress();
}

void CommandLog::drawProgress()
{
    if (!m_progress.isEmpty())
        write(QLatin1Char('\r') + m_progress + QStringLiteral("\x1b[K"));
}

} // namespace bw::cli
