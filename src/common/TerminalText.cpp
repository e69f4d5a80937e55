/*
 * Escapes outside text for printing on a terminal, and writes lines to standard error.
 * terminalLines splits the text into lines and passes each to terminalText; the message handler
 * installed here runs Qt's log output through the same path.
 */
#include "common/TerminalText.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace bw {

namespace {

// The characters of Unicode's Bidi_Control property: marks, embeddings,
// overrides and isolates.
bool isBidiControl(char32_t c)
{
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

bool steersTerminal(char32_t c)
{
    // Below 0x20 covers tab, CR and LF, so a single line never breaks; 0x7f to 0x9f covers DEL and
    // the C1 controls.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || isBidiControl(c);
}

QString escape(char32_t c)
{
    return c < 0x100 ? QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'))
                     : QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
}

void printEscaped(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // qFormatLogMessage first applies Qt's message pattern, and the whole formatted line is then
    // escaped.
    printErrorLine(terminalLines(qFormatLogMessage(type, context, message)));
}

} // namespace

void printErrorLine(const QString &line)
{
    // The line is encoded in the local 8-bit encoding and flushed at once, so it is not held
    // behind buffered output.
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

QString terminalText(const QString &text)
{
    QString printed;
    printed.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        // A complete surrogate pair is copied whole. A lone half falls through to the escape
        // branch below.
        if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
            printed += c;
            printed += text.at(++at);
        } else if (c == QLatin1Char('\\')) {
            // Doubling the backslash keeps escapes unambiguous: a literal "\x1b" prints as
            // "\\x1b".
            printed += QStringLiteral("\\\\");
        } else if (c.isSurrogate() || steersTerminal(c.unicode())) {
            printed += escape(c.unicode());
        } else {
            printed += c;
        }
    }
    return printed;
}

QString terminalLines(const QString &text)
{
    // "\r\n" comes first in the alternation so it counts as one break; "a\r\nb" gives "a\nb", not
    // two lines.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    for (QString &line : lines)
        line = terminalText(line);
    return lines.join(QLatin1Char('\n'));
}

void printLogMessagesEscaped()
{
    qInstallMessageHandler(printEscaped);
}

} // namespace bw
