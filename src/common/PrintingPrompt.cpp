/*
 * Answers every prompt without a user by printing it to standard error and returning a fixed
 * answer.
 */
#include "common/PrintingPrompt.h"

#include "common/TerminalText.h"

namespace bw {

namespace {

void print(const QString &text, const QString &caption)
{
    // Caption and text are joined before escaping, so control characters in either are escaped and
    // each line break starts a new escaped line.
    printErrorLine(terminalLines(caption + QStringLiteral(": ") + text));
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
    // A sign-in is always cancelled.
    return std::nullopt;
}

} // namespace bw
