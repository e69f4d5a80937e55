#pragma once

#include "common/Prompt.h"

#include <QList>
#include <QString>

namespace bw::test {

// A prompt that records every message and sign-in question and answers from a
// script. It installs itself for its lifetime. With the script empty, Yes/No
// questions are answered No and sign-ins cancelled.
class ScriptedPrompt : public Prompt
{
public:
    struct Shown
    {
        QString text;
        QString caption;
        Buttons buttons;
        Icon icon;
    };

    ScriptedPrompt();
    ~ScriptedPrompt() override;

    struct SignInAsked
    {
        QString text;
        QString caption;
    };

    void queueAnswer(Answer answer) { m_answers.append(answer); }
    // A sign-in answer: nothing cancels.
    void queueSignIn(const std::optional<SignIn> &answer) { m_signInAnswers.append(answer); }
    const QList<Shown> &shown() const { return m_shown; }
    const QList<SignInAsked> &signInsAsked() const { return m_signInsAsked; }
    void clear() { m_shown.clear(); }

    Answer ask(const QString &text, const QString &caption, Buttons buttons, Icon icon) override;
    std::optional<SignIn> askSignIn(const QString &text, const QString &caption) override;

private:
    QList<Answer> m_answers;
    QList<Shown> m_shown;
    QList<std::optional<SignIn>> m_signInAnswers;
    QList<SignInAsked> m_signInsAsked;
};

} // namespace bw::test
