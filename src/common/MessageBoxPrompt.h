#pragma once

#include "common/Prompt.h"

namespace bw {

// The prompt of the program at the screen: a QMessageBox, or the sign-in dialog,
// over the active window. Texts are shown as plain text.
class MessageBoxPrompt : public Prompt
{
public:
    Answer ask(const QString &text, const QString &caption, Buttons buttons, Icon icon) override;
    std::optional<SignIn> askSignIn(const QString &text, const QString &caption) override;
};

} // namespace bw
