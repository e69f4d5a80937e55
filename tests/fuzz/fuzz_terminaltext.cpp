// libFuzzer target: any bytes, read as UTF-8 and as UTF-16 (where half a surrogate
// pair can stand alone), printed for the terminal by the program's own escaping.
// Crashes, sanitizer reports and broken invariants are findings. The invariants:
// - what is printed holds no control, no bidirectional control and no half of a
//   surrogate pair, and its UTF-8 bytes hold no C0 or C1 control and no DEL;
// - every backslash printed starts an escape, and undoing the escapes gives the
//   text back: two texts never print alike;
// - a text without controls and backslashes is printed as it is;
// - printed as lines, a text has as many lines as it had, each escaped alike.

#include "common/TerminalText.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

using namespace bw;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

QChar charAt(const QString &text, qsizetype at)
{
    return at < text.size() ? text.at(at) : QChar();
}

bool isBidiControl(char32_t c)
{
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

bool mustBeEscaped(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || isBidiControl(c) || (c >= 0xd800 && c <= 0xdfff);
}

// The text a printed one stands for; nothing when a backslash starts no escape.
std::optional<QString> unescaped(const QString &printed)
{
    QString text;
    for (qsizetype at = 0; at < printed.size(); ++at) {
        if (printed.at(at) != QLatin1Char('\\')) {
            text += printed.at(at);
            continue;
        }
        const QChar kind = charAt(printed, at + 1);
        if (kind == QLatin1Char('\\')) {
            text += kind;
            ++at;
            continue;
        }
        const int digits = kind == QLatin1Char('x') ? 2 : kind == QLatin1Char('u') ? 4 : 0;
        const QString hex = printed.mid(at + 2, digits);
        bool isNumber = false;
        const uint code = hex.toUInt(&isNumber, 16);
        if (digits == 0 || hex.size() != digits || !isNumber || hex != hex.toLower() || !mustBeEscaped(code)
            || (digits == 4) != (code >= 0x100))
            return std::nullopt;
        text += QChar(char16_t(code));
        at += 1 + digits;
    }
    return text;
}

// Neither a backslash nor anything to escape; a whole surrogate pair is a character.
bool isPlain(const QString &text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c.isHighSurrogate() && charAt(text, at + 1).isLowSurrogate())
            ++at;
        else if (c == QLatin1Char('\\') || mustBeEscaped(c.unicode()))
            return false;
    }
    return true;
}

void checkPrinted(const QString &text)
{
    const QString printed = terminalText(text);
    for (qsizetype at = 0; at < printed.size(); ++at) {
        const QChar c = printed.at(at);
        if (c.isHighSurrogate() && charAt(printed, at + 1).isLowSurrogate()) {
            ++at;
            continue;
        }
        require(!mustBeEscaped(c.unicode()));
    }
    const QByteArray bytes = printed.toUtf8();
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        const auto byte = static_cast<unsigned char>(bytes.at(at));
        require(byte >= 0x20 && byte != 0x7f);
        // C1 controls are C2 80 to C2 9F in UTF-8.
        require(!(byte == 0xc2 && at + 1 < bytes.size() && static_cast<unsigned char>(bytes.at(at + 1)) < 0xa0));
    }
    const std::optional<QString> back = unescaped(printed);
    require(back && *back == text);
    if (isPlain(text))
        require(printed == text);

    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineBreak);
    const QStringList printedLines = terminalLines(text).split(QLatin1Char('\n'));
    require(printedLines.size() == lines.size());
    for (qsizetype at = 0; at < lines.size(); ++at)
        require(printedLines.at(at) == terminalText(lines.at(at)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    checkPrinted(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    QString wide(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(wide.data(), data, size / 2 * 2);
    checkPrinted(wide);
    return 0;
}
