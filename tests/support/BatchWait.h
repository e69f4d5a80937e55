#pragma once

#include <QDialog>
#include <QSignalSpy>
#include <QWidget>

namespace bw::test {

// Waits for the batch that a press of Search began to go out: its wait dialog,
// opened by the press, closes and goes once every site of the batch is sent or
// Cancel is pressed. The window's events run in an event loop of their own
// meanwhile, as under the application's, not in the short steps of QTRY's polling,
// which leave a page that keeps its scripts busy (a pop-up loop) far behind.
// True when the dialog went in time, or none was opened.
inline bool waitForBatchSent(const QWidget &window, int timeoutMs = 60000)
{
    QDialog *wait = window.findChild<QDialog *>(QStringLiteral("frmWaitSearch"));
    if (!wait)
        return true;
    QSignalSpy gone(wait, &QObject::destroyed);
    return gone.wait(timeoutMs);
}

} // namespace bw::test
