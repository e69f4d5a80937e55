/*
 * Stands in for the program's prompt while a test runs; construction installs it and destruction
 * installs nothing. Every question is logged before its answer is taken from the queue.
 */
#include "support/ScriptedPrompt.h"

namespace bw::test {

ScriptedPrompt::ScriptedPrompt()
{
    Prompt::install(this);
}

ScriptedPrompt::~ScriptedPrompt()
{
    Prompt::install(nullptr);
}

Prompt::Answer ScriptedPrompt::ask(const QString &text, const QString &caption, Buttons buttons, Icon icon)
{
    m_shown.append({text, caption, buttons, icon});
    // Ok-only messages are answered Ok without taking a queued answer, so the queue only needs
    // answers for real questions.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return m_answers.isEmpty() ? Answer::No : m_answers.takeFirst();
}

std::optional<Prompt::SignIn> ScriptedPrompt::askSignIn(const QString &text, const QString &caption)
{
    m_signInsAsked.append({text, caption});
    return m_signInAnswers.isEmpty() ? std::nullopt : m_signInAnswers.takeFirst();
}

} // namespace bw::test
