/*
 * Keeps the one installed Prompt and routes the shorthand functions through it. Before anything is
 * installed, or after nullptr is installed, a static PrintingPrompt answers.
 */
#include "common/Prompt.h"

#include "common/GuiThread.h"
#include "common/PrintingPrompt.h"

namespace bw {

namespace {
// Not owned: the installer keeps the prompt alive while it is installed.
Prompt *installedPrompt = nullptr;
}

Prompt &Prompt::current()
{
    // Also with a scripted prompt installed, so that tests catch such a call.
    assertOnGuiThread("Prompt::current");
    // Made on first use and kept for the rest of the run.
    static PrintingPrompt printingPrompt;
    return installedPrompt ? *installedPrompt : printingPrompt;
}

void Prompt::install(Prompt *prompt)
{
    installedPrompt = prompt;
}

void showMessage(const QString &text, const QString &caption, Prompt::Icon icon)
{
    // The answer is discarded, since an OK box has only one.
    Prompt::current().ask(text, caption, Prompt::Buttons::Ok, icon);
}

bool askYesNo(const QString &text, const QString &caption)
{
    // Only Yes gives true; No and Ok give false.
    return Prompt::current().ask(text, caption, Prompt::Buttons::YesNo, Prompt::Icon::None)
        == Prompt::Answer::Yes;
}

std::optional<Prompt::SignIn> askSignIn(const QString &text, const QString &caption)
{
    return Prompt::current().askSignIn(text, caption);
}

} // namespace bw
