#include "common/Prompt.h"

#include "common/GuiThread.h"

#include <QApplication>
#include <QMessageBox>

namespace bw {

namespace {
Prompt *installedPrompt = nullptr;
}

Prompt &Prompt::current()
{
    // Also with a scripted prompt installed, so that tests catch such a call.
    assertOnGuiThread("Prompt::current");
    static MessageBoxPrompt messageBoxPrompt;
    return installedPrompt ? *installedPrompt : messageBoxPrompt;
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

Prompt::Answer MessageBoxPrompt::ask(const QString &text, const QString &caption, Buttons buttons, Icon icon)
{
    const QMessageBox::Icon boxIcon = icon == Icon::Critical      ? QMessageBox::Critical
                                      : icon == Icon::Exclamation ? QMessageBox::Warning
                                      : buttons != Buttons::Ok    ? QMessageBox::Question
                                                                  : QMessageBox::NoIcon;
    const QMessageBox::StandardButtons standardButtons =
        buttons == Buttons::Ok ? QMessageBox::Ok : QMessageBox::Yes | QMessageBox::No;
    QMessageBox box(boxIcon, caption, text, standardButtons, QApplication::activeWindow());
    if (buttons == Buttons::YesNoDefaultNo)
        box.setDefaultButton(QMessageBox::No);
    // An address in a message can be copied from it.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    const int result = box.exec();
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

} // namespace bw
