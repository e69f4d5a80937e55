/*
 * Launches an address through LaunchHyperlink under a wait cursor, and restores the cursor before
 * any failure message can appear.
 */
#include "shell/OpenLink.h"

#include "common/Hyperlink.h"
#include "common/Prompt.h"

#include <QApplication>

namespace bw::shell {

namespace {
constexpr long showNormal = 1;
constexpr long firstSuccessResult = 32;
} // namespace

void openLinkOutside(const QString &address, const QString &failureCaption)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const long result = LaunchHyperlink(address, true, showNormal);
    QApplication::restoreOverrideCursor();
    // A result below firstSuccessResult counts as a failed launch; an empty caption keeps even
    // that silent.
    if (result < firstSuccessResult && !failureCaption.isEmpty())
        showMessage(QStringLiteral("Unable to launch hyperlink."), failureCaption);
}

} // namespace bw::shell
