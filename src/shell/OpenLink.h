#pragma once

#include <QString>

namespace bw::shell {

// Opens an address in the desktop's default browser, outside the program, with the
// wait cursor up meanwhile. With a failure caption, a failed launch says "Unable
// to launch hyperlink." in a box with that caption; without one it passes quietly.
void openLinkOutside(const QString &address, const QString &failureCaption = QString());

} // namespace bw::shell
