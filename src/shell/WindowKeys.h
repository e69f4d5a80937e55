#pragma once

#include <QObject>

class QKeyEvent;

namespace bw::browser {
class TabbedBrowser;
}

namespace bw::shell {

// Sees every key of a window before its controls do, the browser views included:
// keeps whether Ctrl was down at the last key (bCtrlDown), and on the release of
// F2 opens the page of the tab in front in the desktop's browser.
class WindowKeys : public QObject
{
public:
    // Watches the application for keys of window's controls while it lives.
    WindowKeys(QWidget &window, const browser::TabbedBrowser &browser);
    ~WindowKeys() override;

    bool bCtrlDown() const { return m_bCtrlDown; }
    void clearCtrlDown() { m_bCtrlDown = false; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_KeyEvent(const QKeyEvent *event);
    void openFrontPageOutside() const;

    QWidget &m_window;
    const browser::TabbedBrowser &m_browser;
    bool m_bCtrlDown = false;
};

} // namespace bw::shell
