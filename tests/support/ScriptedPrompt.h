#pragma once

#include "common/Prompt.h"

#include <QList>
#include <QString>

namespace bw::test {

// A prompt that records every message and answers from a script. It installs
// itself for its lifetime. With the script empty, Yes/No questions are answered No.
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

    void queueAnswer(Answer answer) { m_answers.append(answer); }
    const QList<Shown> &shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

    Answer ask(const QString &text, const QString &caption, Buttons buttons, Icon icon) override;

private:
    QList<Answer> m_answers;
    QList<Shown> m_shown;
};

} // namespace bw::test
