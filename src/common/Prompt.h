#pragma once

#include <QString>

namespace bw {

// Every message box and Yes/No question of the program goes through the installed
// Prompt, so that tests can install a scripted one that records each text and
// caption and answers in turn.
class Prompt
{
public:
    // YesNoDefaultNo: Yes and No with No as the default button.
    enum class Buttons { Ok, YesNo, YesNoDefaultNo };
    enum class Icon { None, Critical, Exclamation };
    enum class Answer { Ok, Yes, No };

    virtual ~Prompt() = default;
    virtual Answer ask(const QString &text, const QString &caption, Buttons buttons, Icon icon) = 0;

    // The installed prompt; a PrintingPrompt while none is. The program installs a
    // QMessageBox one (MessageBoxPrompt) at its start.
    static Prompt &current();
    // Installs the given prompt (not owned); nullptr restores the PrintingPrompt.
    static void install(Prompt *prompt);
};

// Shorthands for the two forms every caller uses.
void showMessage(const QString &text, const QString &caption, Prompt::Icon icon = Prompt::Icon::None);
bool askYesNo(const QString &text, const QString &caption);

} // namespace bw
