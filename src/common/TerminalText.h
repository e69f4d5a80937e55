#pragma once

#include <QString>

namespace bw {

// Text from outside the program (site names, terms, addresses, reasons, evidence)
// as the program prints it on a terminal: every character that would steer the
// terminal rather than show (C0 and C1 controls, DEL, the bidirectional controls
// that reorder what follows, half a surrogate pair) is written as an escape, \xhh
// below U+0100 and \uhhhh above, and a backslash as \\, so that a printed text
// reads back as exactly the text it was. Line breaks and tabs are controls too:
// one text prints as one line.
QString terminalText(const QString &text);

// Text of several lines, each written as terminalText writes it, the line breaks
// (\n, \r\n or \r) kept as \n.
QString terminalLines(const QString &text);

// Writes the line to standard error as it stands, with a line break, at once. The
// caller escapes outside text in it first.
void printErrorLine(const QString &line);

// From now on, every message logged through Qt goes to standard error as
// terminalLines writes it: the pages' console messages are among them.
void printLogMessagesEscaped();

} // namespace bw
