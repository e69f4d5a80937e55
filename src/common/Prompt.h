#pragma once

#include <QString>

#include <optional>

namespace bw {

// Every message box, Yes/No question and sign-in question of the program goes
// through the installed Prompt, so that tests can install a scripted one that
// records each text and caption and answers in turn. Texts are plain text, shown
// as they are: they quote names, titles and addresses from outside.
class Prompt
{
public:
    // YesNoDefaultNo: Yes and No with No as the default button.
    enum class Buttons { Ok, YesNo, YesNoDefaultNo };
    enum class Icon { None, Critical, Exclamation };
    enum class Answer { Ok, Yes, No };

    // What the user typed to sign in.
    struct SignIn
    {
        QString userName;
        QString password;
    };

    virtual ~Prompt() = default;
    virtual Answer ask(const QString &text, const QString &caption, Buttons buttons, Icon icon) = 0;
    // Asks for a user name and password; nothing when the user cancels.
    virtual std::optional<SignIn> askSignIn(const QString &text, const QString &caption) = 0;

    // The installed prompt; a PrintingPrompt while none is. The program installs a
    // QMessageBox one (MessageBoxPrompt) at its start.
    static Prompt &current();
    // Installs the given prompt (not owned); nullptr restores the PrintingPrompt.
    static void install(Prompt *prompt);
};

// Shorthands for the two forms every caller uses.
void showMessage(const QString &text, const QString &caption, Prompt::Icon icon = Prompt::Icon::None);
bool askYesNo(const QString &text, const QString &caption);
std::optional<Prompt::SignIn> askSignIn(const QString &text, const QString &caption);

} // namespace bw
