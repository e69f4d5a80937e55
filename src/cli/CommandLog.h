#pragma once

#include "cli/Verbosity.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace bw::cli {

// The journal's records for a message logged through Qt: one a line of the
// message, each "category: line", its controls escaped (see terminalText), so that
// no page can forge a record.
QStringList journalLines(const char *category, const QString &message);

// The syslog priority of a message logged through Qt.
int journalPriority(QtMsgType type);

// What a headless command says on standard error, and where what others say goes,
// for as long as it lives (one at a time):
// - the command's own lines, "brambleworx --check: what", as its verbosity allows;
// - a progress line that updates in place, on a terminal only;
// - every message logged through Qt (the browser engine's diagnostics, the pages'
//   console messages and content-security warnings, under their categories) to
//   the system journal through syslog(3), and to standard error only when verbose.
// Everything printed has its controls escaped: names, titles and messages come from
// outside.
class CommandLog
{
public:
    // command: the option that started it, "--check".
    CommandLog(QString command, Verbosity verbosity);
    ~CommandLog();
    CommandLog(const CommandLog &) = delete;
    CommandLog &operator=(const CommandLog &) = delete;

    // One of the command's lines; not with Quiet.
    void tell(const QString &what);
    // An error of the command's; whatever the verbosity.
    void fail(const QString &what);
    // Lines as they are, already escaped, without the command's name; not with Quiet.
    void tellLines(const QString &lines);
    // Replaces the progress line, on a terminal and not with Quiet; the command's
    // lines are printed above it.
    void progress(const QString &text);
    // Takes the progress line away.
    void endProgress();

private:
    static void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);
    // "brambleworx <command>: what", escaped.
    void printOwn(const QString &what);
    // Prints the text, a line or more, above the progress line.
    void print(const QString &text);
    void drawProgress();

    QString m_command;
    Verbosity m_verbosity;
    bool m_onTerminal;
    QString m_progress;
    QtMessageHandler m_previousHandler;
};

} // namespace bw::cli
