#pragma once

#include "browser/StatusNotice.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QString>

class QAction;
class QLabel;
class QTimer;
class QWebEngineProfile;

namespace bw::browser {

inline const QString popupNoticeText = QStringLiteral("Blocked by the POPUP BLOCKER....");
inline const QString popupActiveImage = QStringLiteral("popup_active");
inline const QString popupNotActiveImage = QStringLiteral("popup_not_active");
inline const QString popupActiveTip = QStringLiteral("PopUp Blocker Active");
inline const QString popupNotActiveTip = QStringLiteral("PopUp Blocker NOT Active");

// The script that turns a page's showModalDialog and showModelessDialog calls into
// window.open calls, so that such a dialog opens as an ordinary new window and
// meets the pop-up rule. This engine has no such dialogs; the two names are simply
// made aliases of window.open before any script of the page runs.
QString dialogAliasScript();
// Adds the script to every page and frame of the profile, blocker on or off.
void installDialogAliases(QWebEngineProfile *profile);

// The pop-up blocker: pages' new windows are refused while it is active, unless
// Ctrl is held, with a notice in bold red in the "StatusText" panel for 26 ticks
// of tmrPopUpBlocker. Its switch is the check mark of mnuPopUpStopper, and the
// tbPopUp button "popup_button" shows the same state in its image and tooltip; the
// image key is the button's data.
class PopupBlocker : public QObject
{
    Q_OBJECT

public:
    // The actions, timer and panel belong to the main window and outlive this.
    PopupBlocker(QAction *mnuPopUpStopper, QAction *popupButton, QTimer *tmrPopUpBlocker, QLabel *statusTextPanel,
                 QObject *parent = nullptr);

    bool isActive() const;
    // Switches the blocker, showing the state on the button and the menu entry.
    void setActive(bool active);

    // A page asks for a new window: true when it is refused. A refusal starts the
    // notice unless one stands already.
    bool refuses(bool ctrlDown);

    const StatusNotice &notice() const { return m_notice; }

    // The button's image for a state.
    static QIcon image(const QString &imageKey);

private:
    void tbPopUp_Click();
    void tmrPopUpBlocker_Timer();
    void Paint_Status_Panel(const QString &text, const QColor &background, const QColor &textColour,
                            Qt::Alignment alignment);
    void clearStatusPanel();

    QAction *m_mnuPopUpStopper;
    QAction *m_popupButton;
    QTimer *m_tmrPopUpBlocker;
    QLabel *m_statusTextPanel;
    StatusNotice m_notice;
    // The panel as it looks without the notice.
    QPalette m_panelPalette;
    QFont m_panelFont;
    bool m_panelFilled = false;
};

} // namespace bw::browser
