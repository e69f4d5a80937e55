/*
 * Opens addresses through LaunchHyperlink behind a wait cursor. A failure is reported only when
 * the caller gives a caption.
 */
#include "common/OpenLink.h"

#include "common/Hyperlink.h"
#include "common/Prompt.h"

#include <QApplication>

namespace bw {

namespace {
// The show command that openLinkOutside always passes.
constexpr long showNormal = 1;
} // namespace

bool openLink(const QString &address, bool bOpenOutside, long showCommand, const QString &failureCaption)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const long result = LaunchHyperlink(address, bOpenOutside, showCommand);
    // The cursor is restored before any failure box, so the box is not shown under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    const bool launched = hyperlinkLaunched(result);
    if (!launched && !failureCaption.isEmpty())
        showMessage(QStringLiteral("Unable to launch hyperlink."), failureCaption);
    return launched;
}

void openLinkOutside(const QString &address, const QString &failureCaption)
{
    openLink(address, true, showNormal, failureCaption);
}

} // namespace bw
