/*
 * Installs the dialog aliases in a profile and runs the pop-up blocker. The blocker's on/off state
 * is the check mark of mnuPopUpStopper; setActive writes it there and mirrors it in the button's
 * data, icon and tooltip, and tbPopUp_Click reads that data to toggle. A refusal starts m_notice
 * and the timer, whose ticks paint the notice until the notice reports Clear, then restore the
 * panel's saved look.
 */
#include "browser/PopupBlocker.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace bw::browser {

namespace {

const QString dialogAliasScriptName = QStringLiteral("brambleworx-dialog-aliases");
const QColor noticeColour(255, 0, 0);

} // namespace

QString dialogAliasScript()
{
    return QStringLiteral("window.showModalDialog = window.open;\n"
                          "window.showModelessDialog = window.open;\n");
}

void installDialogAliases(QWebEngineProfile *profile)
{
    QWebEngineScriptCollection *scripts = profile->scripts();
    // If a script of this name is already present, the call returns, so a second call adds no
    // duplicate.
    if (!scripts->find(dialogAliasScriptName).isEmpty())
        return;
    QWebEngineScript script;
    script.setName(dialogAliasScriptName);
    script.setSourceCode(dialogAliasScript());
    // The script runs at document creation in the page's main world, so the aliases replace the
    // page's own window functions before the page's scripts run.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    scripts->insert(script);
}

PopupBlocker::PopupBlocker(QAction *mnuPopUpStopper, QAction *popupButton, QTimer *tmrPopUpBlocker,
                           QLabel *statusTextPanel, QObject *parent)
    : QObject(parent)
    , m_mnuPopUpStopper(mnuPopUpStopper)
    , m_popupButton(popupButton)
    , m_tmrPopUpBlocker(tmrPopUpBlocker)
    , m_statusTextPanel(statusTextPanel)
    , m_panelPalette(statusTextPanel->palette())
    , m_panelFont(statusTextPanel->font())
    , m_panelFilled(statusTextPanel->autoFillBackground())
{
    // The action is made checkable before setActive, because setChecked has no effect on an
    // uncheckable action.
    m_mnuPopUpStopper->setCheckable(true);
    m_tmrPopUpBlocker->setInterval(StatusNotice::intervalMs);
    m_tmrPopUpBlocker->stop();
    setActive(true);

    connect(m_popupButton, &QAction::triggered, this, &PopupBlocker::tbPopUp_Click);
    // The menu entry has already changed its check mark when it reports the click.
    connect(m_mnuPopUpStopper, &QAction::triggered, this, [this](bool checked) { setActive(checked); });
    connect(m_tmrPopUpBlocker, &QTimer::timeout, this, &PopupBlocker::tmrPopUpBlocker_Timer);
}

bool PopupBlocker::isActive() const
{
    return m_mnuPopUpStopper->isChecked();
}

void PopupBlocker::setActive(bool active)
{
    const QString imageKey = active ? popupActiveImage : popupNotActiveImage;
    m_popupButton->setData(imageKey);
    m_popupButton->setIcon(image(imageKey));
    m_popupButton->setToolTip(active ? popupActiveTip : popupNotActiveTip);
    m_mnuPopUpStopper->setChecked(active);
}

void PopupBlocker::tbPopUp_Click()
{
    // Any data other than the active key, in any letter case, switches the blocker on, so an unset
    // key counts as off.
    setActive(m_popupButton->data().toString().compare(popupActiveImage, Qt::CaseInsensitive) != 0);
}

bool PopupBlocker::refuses(bool ctrlDown)
{
    // Holding Ctrl lets a window through even while the blocker is active.
    if (!isActive() || ctrlDown)
        return false;
    // The timer starts only when start returns true, so a refusal during a running notice does not
    // restart it.
    if (m_notice.start())
        m_tmrPopUpBlocker->start();
    return true;
}

void PopupBlocker::tmrPopUpBlocker_Timer()
{
    Paint_Status_Panel(popupNoticeText, m_statusTextPanel->window()->palette().color(QPalette::Window), noticeColour,
                       Qt::AlignLeft);
    if (m_notice.tick() == StatusNotice::Tick::Clear) {
        m_tmrPopUpBlocker->stop();
        clearStatusPanel();
    }
}

void PopupBlocker::Paint_Status_Panel(const QString &text, const QColor &background, const QColor &textColour,
                                      Qt::Alignment alignment)
{
    // The palette and font are built from the saved look, not the panel's current one, so repeated
    // painting never piles up changes.
    QPalette colours = m_panelPalette;
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, textColour);
    QFont bold = m_panelFont;
    bold.setBold(true);
    // Without auto-fill, the palette's Window colour would not be drawn behind the text.
    m_statusTextPanel->setAutoFillBackground(true);
    m_statusTextPanel->setPalette(colours);
    m_statusTextPanel->setFont(bold);
    m_statusTextPanel->setAlignment(alignment | Qt::AlignVCenter);
    m_statusTextPanel->setText(text);
}

void PopupBlocker::clearStatusPanel()
{
    m_statusTextPanel->clear();
    m_statusTextPanel->setPalette(m_panelPalette);
    m_statusTextPanel->setFont(m_panelFont);
    m_statusTextPanel->setAutoFillBackground(m_panelFilled);
}

QIcon PopupBlocker::image(const QString &imageKey)
{
    // A shield: green while the blocker stands guard, grey and crossed out when not.
    const bool active = imageKey.compare(popupActiveImage, Qt::CaseInsensitive) == 0;
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPolygonF shield({{12, 2}, {21, 5}, {20, 13}, {12, 22}, {4, 13}, {3, 5}});
    painter.setPen(QPen(QColor(40, 40, 40), 1.2));
    painter.setBrush(active ? QColor(46, 125, 50) : QColor(170, 170, 170));
    painter.drawPolygon(shield);
    if (!active) {
        painter.setPen(QPen(QColor(200, 0, 0), 2.5));
        painter.drawLine(QPointF(4, 4), QPointF(20, 20));
    }
    return QIcon(picture);
}

} // namespace bw::browser
