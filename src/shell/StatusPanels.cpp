/*
 * Creates the status bar's five labels in a fixed order and finds them again by object name; only
 * StatusText is given stretch, the others are added with none.
 */
#include "shell/StatusPanels.h"

#include "common/OutsideText.h"
#include "settings/LayoutRules.h"
#include "shell/WindowTwips.h"

#include <QLabel>
#include <QStatusBar>

namespace bw::shell {

namespace {

// In twips, turned into pixels for the bar by toPixels.
constexpr int popUpPanelWidthTwips = 1500;

QLabel *addPanel(QStatusBar *bar, const QString &key, int stretch)
{
    auto *panel = new QLabel(bar);
    // The key doubles as the object name, which panel() matches on.
    panel->setObjectName(key);
    // Addresses under the pointer, the pages' own status texts.
    panel->setTextFormat(shownTextFormat);
    bar->addWidget(panel, stretch);
    return panel;
}

} // namespace

QLabel *StatusPanels::panel(const QString &key) const
{
    // Keys are compared with QString equality, so the lookup is case-sensitive.
    for (QLabel *label : {StatusText, SitesChecked, PopUpBlocker, Progress, Verdicts}) {
        if (label->objectName() == key)
            return label;
    }
    return nullptr;
}

StatusPanels createStatusPanels(QStatusBar *StatusBar1)
{
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusPanels panels;
    panels.StatusText = addPanel(StatusBar1, QStringLiteral("StatusText"), 1);
    panels.SitesChecked = addPanel(StatusBar1, QStringLiteral("SitesChecked"), 0);
    panels.PopUpBlocker = addPanel(StatusBar1, QStringLiteral("PopUpBlocker"), 0);
    // PopUpBlocker gets only a minimum width, while Progress below is fixed at its width.
    panels.PopUpBlocker->setMinimumWidth(toPixels(*StatusBar1, popUpPanelWidthTwips));
    panels.Progress = addPanel(StatusBar1, QStringLiteral("Progress"), 0);
    panels.Progress->setFixedWidth(toPixels(*StatusBar1, layout::progressPanelWidthTwips));
    panels.Verdicts = addPanel(StatusBar1, QStringLiteral("Verdicts"), 0);
    return panels;
}

} // namespace bw::shell
