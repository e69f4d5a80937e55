#pragma once

#include "common/Prompt.h"

namespace bw {

// A prompt for runs without anyone at the screen (scripted starts, tests of the
// whole program, programs without widgets): every message goes to standard error
// as "caption: text" (controls escaped, see terminalLines), OK boxes are answered
// OK, questions No and sign-ins cancelled.
class PrintingPrompt : public Prompt
{
public:
    Answer ask(const QString &text, const QString &caption, Buttons buttons, Icon icon) override;
    std::optional<SignIn> askSignIn(const QString &text, const QString &caption) override;
};

} // namespace bw
