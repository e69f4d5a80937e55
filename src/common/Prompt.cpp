#include "common/Prompt.h"

#include "common/PrintingPrompt.h"

namespace bw {

namespace {
Prompt *installedPrompt = nullptr;
}

Prompt &Prompt::current()
{
    static PrintingPrompt printingPrompt;
    return installedPrompt ? *installedPrompt : printingPrompt;
}

void Prompt::install(Prompt *prompt)
{
    installedPrompt = prompt;
}

void showMessage(const QString &text, const QString &caption, Prompt::Icon icon)
{
    Prompt::current().ask(text, caption, Prompt::Buttons::Ok, icon);
}

bool askYesNo(const QString &text, const QString &caption)
{
    return Prompt::current().ask(text, caption, Prompt::Buttons::YesNo, Prompt::Icon::None)
        == Prompt::Answer::Yes;
}

} // namespace bw
