#pragma once

#include <QString>

namespace bw::browser {

// The main window as the tabbed browser sees it. The browser speaks to the window
// only through this, and only about the tab in front (except where a rule says
// "whichever tab is in front").
class BrowserWindow
{
public:
    virtual ~BrowserWindow() = default;

    // The main window's caption.
    virtual void setWindowCaption(const QString &caption) = 0;
    // A tbMain button by its key: "Back", "Forward", "Stop", "Refresh".
    virtual void setToolbarButtonEnabled(const QString &key, bool enabled) = 0;
    // A status bar panel by its key: "StatusText", "Progress".
    virtual void setPanelText(const QString &key, const QString &text) = 0;
    // The "Close" entry of the tab pop-up menu.
    virtual void setCloseMenuEnabled(bool enabled) = 0;
    // Whether "Show Critical Errors and Security Alerts " is checked.
    virtual bool showCriticalErrors() const = 0;
    // Whether the Ctrl key was down at the window's last key event.
    virtual bool ctrlDown() const = 0;
};

} // namespace bw::browser
