/*
 * Shows each question as a modal QMessageBox, or as the sign-in dialog, over the active window.
 * Both block until the user answers, and the answer is mapped back to the Prompt enums.
 */
#include "common/MessageBoxPrompt.h"

#include "common/OutsideText.h"
#include "common/frmSignIn.h"

#include <QApplication>
#include <QMessageBox>

namespace bw {

Prompt::Answer MessageBoxPrompt::ask(const QString &text, const QString &caption, Buttons buttons, Icon icon)
{
    // Critical maps to Critical and Exclamation to Warning. Otherwise a Yes/No box gets the
    // question icon and an OK box gets no icon.
    const QMessageBox::Icon boxIcon = icon == Icon::Critical      ? QMessageBox::Critical
                                      : icon == Icon::Exclamation ? QMessageBox::Warning
                                      : buttons != Buttons::Ok    ? QMessageBox::Question
                                                                  : QMessageBox::NoIcon;
    const QMessageBox::StandardButtons standardButtons =
        buttons == Buttons::Ok ? QMessageBox::Ok : QMessageBox::Yes | QMessageBox::No;
    QMessageBox box(boxIcon, caption, text, standardButtons, QApplication::activeWindow());
    if (buttons == Buttons::YesNoDefaultNo)
        box.setDefaultButton(QMessageBox::No);
    // Messages quote names, titles and addresses from outside.
    box.setTextFormat(shownTextFormat);
    // An address in a message can be copied from it.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    const int result = box.exec();
    // An OK box answers Ok however it was closed.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    // Any result other than Yes, closing the box included, counts as No.
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

std::optional<Prompt::SignIn> MessageBoxPrompt::askSignIn(const QString &text, const QString &caption)
{
    frmSignIn dialog(text, caption, QApplication::activeWindow());
    // A rejected dialog is a cancelled sign-in. The name and password are read only once it is
    // accepted.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return SignIn {dialog.userName(), dialog.password()};
}

} // namespace bw
