#pragma once

#include <QString>

class QLabel;
class QStatusBar;

namespace bw::shell {

// The status bar's panels, in order, each a label named by its key.
struct StatusPanels
{
    QLabel *StatusText = nullptr;
    QLabel *SitesChecked = nullptr;
    QLabel *PopUpBlocker = nullptr;
    QLabel *Progress = nullptr;
    // The verdicts of the current run summed up.
    QLabel *Verdicts = nullptr;

    // A panel by its key; null for a key the bar does not have.
    QLabel *panel(const QString &key) const;
};

// Names the bar StatusBar1 and fills it with the panels.
StatusPanels createStatusPanels(QStatusBar *StatusBar1);

} // namespace bw::shell
