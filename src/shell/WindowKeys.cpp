#include "shell/WindowKeys.h"

#include "browser/TabbedBrowser.h"
#include "common/OpenLink.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWebEngineView>

namespace bw::shell {

WindowKeys::WindowKeys(QWidget &window, const browser::TabbedBrowser &browser)
    : m_window(window)
    , m_browser(browser)
{
    qApp->installEventFilter(this);
}

WindowKeys::~WindowKeys()
{
    qApp->removeEventFilter(this);
}

bool WindowKeys::eventFilter(QObject *watched, QEvent *event)
{
    // Keys released in another window (a dialog a shortcut opened, another
    // program) never reach this one: Ctrl counts as up once the window is left.
    if (watched == &m_window && event->type() == QEvent::WindowDeactivate)
        m_bCtrlDown = false;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != &m_window)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    Form_KeyEvent(key);
    if (event->type() == QEvent::KeyRelease && key->key() == Qt::Key_F2 && !key->isAutoRepeat()) {
        // Consumed here, so the key's way up through the parents does not open the
        // page twice.
        openFrontPageOutside();
        return true;
    }
    return false;
}

void WindowKeys::Form_KeyEvent(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control)
        m_bCtrlDown = event->type() == QEvent::KeyPress;
    else
        m_bCtrlDown = event->modifiers().testFlag(Qt::ControlModifier);
}

void WindowKeys::openFrontPageOutside() const
{
    if (const auto record = m_browser.colBrowsers().Item(m_browser.lngCurrentBrowser())) {
        if (const QWebEngineView *view = m_browser.WebBrowser(record->Current_Index()))
            openLinkOutside(view->url().toString());
    }
}

} // namespace bw::shell
