#pragma once

#include "common/Prompt.h"

namespace bw {

// The prompt of the program at the screen: a QMessageBox over the active window.
class MessageBoxPrompt : public Prompt
{
public:
    Answer ask(const QString &text, const QString &caption, Buttons buttons, Icon icon) override;
};

} // namespace bw
