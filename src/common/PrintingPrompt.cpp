#include "common/PrintingPrompt.h"

#include "common/TerminalText.h"

#include <cstdio>

namespace bw {

namespace {

void print(const QString &text, const QString &caption)
{
    const QByteArray line = (terminalLines(caption + QStringLiteral(": ") + text) + QLatin1Char('\n')).toLocal8Bit();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}

} // namespace

Prompt::Answer PrintingPrompt::ask(const QString &text, const QString &caption, Buttons buttons, Icon icon)
{
    Q_UNUSED(icon)
    print(text, caption);
    return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

std::optional<Prompt::SignIn> PrintingPrompt::askSignIn(const QString &text, const QString &caption)
{
    print(text, caption);
    return std::nullopt;
}

} // namespace bw
