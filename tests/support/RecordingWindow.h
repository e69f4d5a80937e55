#pragma once

#include "browser/BrowserWindow.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace bw::test {

// The main window as the tabbed browser sees it, recording what it would show and
// answering from plain fields.
class RecordingWindow : public browser::BrowserWindow
{
public:
    QString caption;
    QHash<QString, bool> buttons;
    QHash<QString, QString> panels;
    bool closeMenuEnabled = true;
    QStringList siteNames;
    bool criticalErrors = false;
    bool ctrl = false;

    void setWindowCaption(const QString &text) override { caption = text; }
    void setToolbarButtonEnabled(const QString &key, bool enabled) override { buttons[key] = enabled; }
    void setPanelText(const QString &key, const QString &text) override { panels[key] = text; }
    void setCloseMenuEnabled(bool enabled) override { closeMenuEnabled = enabled; }
    bool showCriticalErrors() const override { return criticalErrors; }
    bool ctrlDown() const override { return ctrl; }
};

} // namespace bw::test
