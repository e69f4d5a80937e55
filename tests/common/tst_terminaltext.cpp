#include "common/PrintingPrompt.h"
#include "common/TerminalText.h"

#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using namespace bw;

namespace {

// Inserts one UTF-16 code unit, such as a NUL, a C1 control or a lone surrogate, that a literal
// cannot carry cleanly.
QString withChar(const QString &before, char16_t c, const QString &after)
{
    return before + QChar(c) + after;
}

} // namespace

class TestTerminalText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        QTest::newRow("plain words") << u"Cafe Notes 2.1 (x64) %1 %2"_qs << u"Cafe Notes 2.1 (x64) %1 %2"_qs;
        // The no-break space and soft hyphen pass through unescaped.
        QTest::newRow("letters beyond ASCII") << u"Caf\u00e9 \u2014 \u65e5\u672c \U0001F600 \u00a0\u00ad"_qs
                                              << u"Caf\u00e9 \u2014 \u65e5\u672c \U0001F600 \u00a0\u00ad"_qs;
        QTest::newRow("terminal title") << u"a\x1b]0;owned\x07z"_qs << u"a\\x1b]0;owned\\x07z"_qs;
        QTest::newRow("clear screen") << u"\x1b[2J\x1b[H"_qs << u"\\x1b[2J\\x1b[H"_qs;
        // terminalText escapes line breaks and tabs like any other control character; only
        // terminalLines keeps breaks.
        QTest::newRow("line breaks and tabs") << u"one\ntwo\r\tthree"_qs << u"one\\x0atwo\\x0d\\x09three"_qs;
        QTest::newRow("nul") << withChar(u"a"_qs, 0, u"b"_qs) << u"a\\x00b"_qs;
        QTest::newRow("delete") << u"a\x7f"_qs << u"a\\x7f"_qs;
        QTest::newRow("C1 controls") << withChar(withChar(u"a"_qs, 0x9b, u"31m"_qs), 0x85, u""_qs)
                                     << u"a\\x9b31m\\x85"_qs;
        QTest::newRow("right-to-left override") << u"invoice\u202Egnp.exe"_qs << u"invoice\\u202egnp.exe"_qs;
        QTest::newRow("isolates and marks") << u"\u2066a\u2069\u200e\u200f\u061c\u202a\u202d"_qs
                                            << u"\\u2066a\\u2069\\u200e\\u200f\\u061c\\u202a\\u202d"_qs;
        // Each backslash is doubled so that a real escape can always be told apart from text.
        QTest::newRow("a backslash") << u"C:\\Program Files"_qs << u"C:\\\\Program Files"_qs;
        // Text that only looks like an escape comes out with its backslash doubled, "\\x1b",
        // unlike a real ESC.
        QTest::newRow("an escape's look-alike") << u"\\x1b"_qs << u"\\\\x1b"_qs;
        // 0xd800 followed by 'b' is no pair, and 0xdc00 stands alone at the end, so each is
        // escaped on its own.
        QTest::newRow("half a surrogate pair") << withChar(u"a"_qs, 0xd800, u"b"_qs) + QChar(0xdc00)
                                               << u"a\\ud800b\\udc00"_qs;
        // A null string comes back empty.
        QTest::newRow("empty") << QString() << QString();
    }
    void escapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        QCOMPARE(terminalText(text), printed);
    }

    void linesStayLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        // CRLF counts as one break, not two: "\r\n" gives a single "\n".
        QTest::newRow("each kind of break") << u"one\r\ntwo\nthree\rfour"_qs << u"one\ntwo\nthree\nfour"_qs;
        // Escaping still applies inside each line, including the trailing backslash.
        QTest::newRow("escaped within a line") << u"Remove \"\x1b[31mx\" from your sites?\n\\"_qs
                                               << u"Remove \"\\x1b[31mx\" from your sites?\n\\\\"_qs;
        // Empty lines and a final line break are kept.
        QTest::newRow("an empty line") << u"one\n\ntwo\n"_qs << u"one\n\ntwo\n"_qs;
    }
    void linesStayLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        QCOMPARE(terminalLines(text), printed);
    }

    // A message for nobody at the screen goes to standard error, each line escaped.
    void thePrintingPromptEscapesEachLine()
    {
        QTemporaryFile printed;
        QVERIFY(printed.open());
        // Flushing first keeps earlier buffered error output out of the file.
        std::fflush(stderr);
        const int standardError = ::dup(STDERR_FILENO);
        ::dup2(printed.handle(), STDERR_FILENO);
        // The caption comes first with ": ", the CRLF becomes one "\n", and the output ends with a
        // line break.
        PrintingPrompt().ask(u"Remove \"\x1b]0;owned\x07 \u202e\" from your sites?\r\nIt is gone for good."_qs,
                             u"Brambleworx"_qs, Prompt::Buttons::YesNo, Prompt::Icon::None);
        ::dup2(standardError, STDERR_FILENO);
        ::close(standardError);
        QVERIFY(printed.seek(0)); // the shared offset is past what was printed
        QCOMPARE(QString::fromUtf8(printed.readAll()),
                 u"Brambleworx: Remove \"\\x1b]0;owned\\x07 \\u202e\" from your sites?\nIt is gone for good.\n"_qs);
    }
};

// No application object is made, since nothing here needs one.
QTEST_APPLESS_MAIN(TestTerminalText)
#include "tst_terminaltext.moc"
