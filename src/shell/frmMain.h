#pragma once

#include "browser/BrowserWindow.h"
#include "settings/UserOptions.h"
#include "shell/MainMenus.h"
#include "shell/MainToolbars.h"
#include "shell/StatusPanels.h"
#include "shell/UpdatePrompt.h"

#include <QMainWindow>

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QWebEngineProfile;

namespace bw::browser {
class TabbedBrowser;
}

namespace bw {
class LinkLabel;
}

namespace bw::search {
class SearchPanel;
}

namespace bw::shell {

class MainLayout;
class WindowKeys;

// The key of a site list column ("SearchName", "SearchURL"), in its header item.
inline constexpr int columnKeyRole = Qt::UserRole + 1;

// The program's one working window: the site list and search controls on the
// left, the tabbed browser on the right, banner, toolbars, menus and status bar.
// Every control and menu entry carries its name as objectName; toolbar buttons are
// actions named by their key, status panels labels named by their key.
class frmMain : public QMainWindow, public browser::BrowserWindow
{
    Q_OBJECT

public:
    // commandLine: the program's arguments as one text (the switch is read from it).
    // profile: the program's one browser profile; it must outlive the window.
    frmMain(const QString &commandLine, QWebEngineProfile *profile, QWidget *parent = nullptr);
    ~frmMain() override;

    browser::TabbedBrowser *tabbedBrowser() const { return m_browser; }
    QTreeWidget *lstvSearch() const { return m_lstvSearch; }
    bool bCommandSwitch() const { return m_bCommandSwitch; }
    const QString &strHomeURL() const { return m_strHomeURL; }
    qint32 lngSitesChecked() const;
    int intSortColumn() const;

    // The update check: the settings are saved, the update dialog runs, the list
    // and banner are reloaded with the settings; a new version ends the program.
    void mnuCheckForUpdate_Click();
    // The site list filled again after the user's own sites changed, its checks kept.
    void reloadSiteList();

    // Searching and the window and user settings.
    void SaveWindowSettings();
    void LoadWindowSettings();
    const settings::UserOptions &options() const { return m_options; }
    void mnuOptions_Click();
    void mnuReinitialize_Settings_Click();

    void setWindowCaption(const QString &caption) override;
    void setToolbarButtonEnabled(const QString &key, bool enabled) override;
    void setPanelText(const QString &key, const QString &text) override;
    void setCloseMenuEnabled(bool enabled) override;
    bool showCriticalErrors() const override;
    bool ctrlDown() const override;

Q_SIGNALS:
    // The window has unloaded: the program ends.
    void unloaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls(QWebEngineProfile *profile);
    void createTopStrip(QWidget *client);
    void createSiteList();
    void createSearch();
    // The browser, File, Useful links and Help commands.
    void createCommands(QWebEngineProfile *profile);

    void Form_Initialize();
    void Form_Load(const QString &commandLine);
    void Form_Activate();
    void Form_Unload();
    void imgLogo_Click();
    void picBanner_Click();
    // The options that the tabs follow, handed to them.
    void applyOptionsToTabs();

    bool m_bCommandSwitch = false;
    settings::UserOptions m_options;
    search::SearchPanel *m_search = nullptr;
    QString m_strHomeURL;
    UpdatePrompt m_updatePrompt;

    QWidget *m_topStrip = nullptr;
    MainToolbars m_toolbars;
    QLabel *m_lblSearch = nullptr;
    QLineEdit *m_txtSearch = nullptr;
    QPushButton *m_cmdSearch = nullptr;
    QPushButton *m_cmdSelectAll = nullptr;
    QPushButton *m_cmdUnselectAll = nullptr;
    QComboBox *m_cmbSearchParam = nullptr;
    LinkLabel *m_imgLogo = nullptr;
    QFrame *m_picBack = nullptr;
    LinkLabel *m_picBanner = nullptr;
    QSplitter *m_splitter = nullptr;
    QTreeWidget *m_lstvSearch = nullptr;
    browser::TabbedBrowser *m_browser = nullptr;
    MainMenus m_menus;
    StatusPanels m_panels;
    MainLayout *m_layout = nullptr;
    std::unique_ptr<WindowKeys> m_keys;
};

} // namespace bw::shell
