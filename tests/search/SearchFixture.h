#pragma once

#include "browser/BrowserWindow.h"
#include "search/SearchPanel.h"
#include "settings/UserOptions.h"

#include <QUrl>
#include <QVariant>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace bw::browser {
class TabbedBrowser;
}

namespace bw::test {

// One row of tblSearch.
struct TestSite
{
    qint64 id;
    QString name;
    QString searchUrl;
    QVariant searchType;
    QVariant postData;
    QVariant actionUrl;
};

// Makes cSearch.vqd in the program folder from the schema in data/ and these sites.
void writeCatalogue(const QList<TestSite> &sites);

// Records every address the browsers ask for and refuses every web address but
// those of the loopback addresses (127.0.0.1, 127.0.0.2, ...), so that addresses
// outside reach no network.
class RequestRecorder : public QWebEngineUrlRequestInterceptor
{
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
    QList<QUrl> requested;
};

// The search controls of the main window, with real browser tabs, on a plain
// window: searching without the rest of the main window.
class SearchWindow : public QWidget, public browser::BrowserWindow
{
public:
    SearchWindow();
    ~SearchWindow() override;

    // Fills the site list from the catalogue.
    void populate();

    search::SearchControls controls();
    search::SearchPanel &panel() { return *m_panel; }
    browser::TabbedBrowser &tabs() { return *m_tabs; }
    QStringList tabCaptions() const;
    // 1-based position of the tab in front.
    int frontTab() const;
    QTreeWidgetItem *item(int position) const;
    void check(int position, bool checked = true);

    QTreeWidget *lstvSearch;
    QLineEdit *txtSearch;
    QPushButton *cmdSearch;
    QComboBox *cmbSearchParam;
    QPushButton *cmdSelectAll;
    QPushButton *cmdUnselectAll;
    QAction *google;
    QLabel *sitesChecked;
    settings::UserOptions options;
    bool bCtrlDown = true;
    RequestRecorder requests; // declared before the profile that uses it

    // browser::BrowserWindow
    void setWindowCaption(const QString &) override {}
    void setToolbarButtonEnabled(const QString &, bool) override {}
    void setPanelText(const QString &, const QString &) override {}
    void setCloseMenuEnabled(bool) override {}
    bool showCriticalErrors() const override { return false; }
    bool ctrlDown() const override { return bCtrlDown; }

private:
    QWebEngineProfile m_profile; // off the record; outlives the tabs
    browser::TabbedBrowser *m_tabs;
    search::SearchPanel *m_panel;
};

} // namespace bw::test
