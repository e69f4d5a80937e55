#pragma once

#include <QString>

namespace bw {

// Launches an address through LaunchHyperlink with the wait cursor up meanwhile.
// With a failure caption, a failed launch says "Unable to launch hyperlink." in a
// box with that caption; without one it passes quietly. Returns whether it launched.
bool openLink(const QString &address, bool bOpenOutside, long showCommand, const QString &failureCaption = QString());

// Opens an address in the desktop's default browser, outside the program, in a
// normal window.
void openLinkOutside(const QString &address, const QString &failureCaption = QString());

} // namespace bw
