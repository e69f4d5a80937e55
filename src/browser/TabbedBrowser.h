#pragma once

#include "browser/BrowserProperties.h"

#include <QByteArray>
#include <QString>
#include <QWebEnginePage>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QTabBar;
class QWebEngineCertificateError;
class QWebEngineProfile;
class QWebEngineView;

namespace bw::browser {

class BrowserPage;
class BrowserWindow;
class PopupBlocker;

// Kinds of new tab for Add_Remove_Tab.
enum NewTabKind : quint8 {
    NewTabFrontPage = 0, // the page the front tab shows
    NewTabHomePage = 1,  // the home page
    NewTabBlankPage = 2, // the blank page
};

// The right-hand side of the main window: the tab strip TabStrip1 above one
// browser view per tab ("WebBrowser_<browser index>"), the tab records colBrowsers,
// and the tab operations. Tab 1 with browser 1 and record "1_" exists from the
// start and never closes. Positions are 1-based; browser indexes only grow.
class TabbedBrowser : public QWidget
{
    Q_OBJECT

public:
    // profile: the program's one profile; it must outlive this widget.
    TabbedBrowser(BrowserWindow &window, QWebEngineProfile *profile, QWidget *parent = nullptr);
    ~TabbedBrowser() override;

    // The home page address (strHomeURL) for tabs of kind NewTabHomePage.
    void setHomeUrl(const QString &strHomeURL) { m_homeUrl = strHomeURL; }
    // Option NewWindow: true stays on the current tab when a tab opens.
    void setNewWindow(bool stayOnCurrent) { m_newWindow = stayOnCurrent; }
    bool newWindow() const { return m_newWindow; }
    // Option WhenClosingTab: true goes to the right-hand tab when the front tab closes.
    void setWhenClosingTab(bool goRight) { m_whenClosingTab = goRight; }
    bool whenClosingTab() const { return m_whenClosingTab; }
    // Every new window a page asks for is put to the pop-up blocker first.
    void setPopupBlocker(PopupBlocker *blocker) { m_popupBlocker = blocker; }

    // "+" opens a tab of the given kind and returns its position (the number of
    // tabs); any other action closes the front tab unless it is the first.
    qint32 Add_Remove_Tab(const QString &strAction, quint8 bytNewKind, const QString &strTitle,
                          qint32 lngSiteIndexID);

    // Navigates a tab: -1 the front tab, 0 a new tab, 1 the first tab, 2 a new
    // search tab titled strTargetFrame for site-list row lngSiteIndexID, sent with
    // PostData (a POST when present) and strHeaders, any other number the tab at
    // that position (a new tab beyond the last). Unless bForce, only http(s)
    // addresses and ftp downloads of .exe or .zip files are followed.
    void Browse_To_URL(const QString &strURL, qint32 lngBrowserNumber, bool bForce = false,
                       const QString &strTargetFrame = QString(),
                       const std::optional<QByteArray> &PostData = std::nullopt,
                       const QString &strHeaders = QString(), qint32 lngSiteIndexID = 0);

    // Shows the state of tab lngTab in the window when it is the front tab.
    void SetupButtonAndCaptions(qint32 lngTab);

    // Brings the selected tab to the front; runs whenever a tab is selected.
    void TabStrip1_Click();

    QTabBar *TabStrip1() const { return m_tabStrip; }
    colBrowser_Properties &colBrowsers() { return m_colBrowsers; }
    const colBrowser_Properties &colBrowsers() const { return m_colBrowsers; }
    // Position of the tab in front.
    qint32 lngCurrentBrowser() const { return m_lngCurrentBrowser; }
    // The view of a browser index, or nullptr when that browser is not loaded.
    QWebEngineView *WebBrowser(qint32 browserIndex) const;
    // The view of the front tab.
    QWebEngineView *frontBrowser() const;

    // Browser events. Each takes the index of the browser that raised it and
    // finds that browser's record and tab when it arrives.
    void WebBrowser_StatusTextChange(qint32 index, const QString &Text);
    void WebBrowser_ProgressChange(qint32 index, qint32 Progress, qint32 ProgressMax);
    // Command 1: forward possible; 2: back possible.
    void WebBrowser_CommandStateChange(qint32 index, qint32 Command, bool Enable);
    void WebBrowser_TitleChange(qint32 index, const QString &Text);
    void WebBrowser_BeforeNavigate2(qint32 index);
    // A page opens a window: returns the page that shows it, or nullptr to refuse.
    QWebEnginePage *WebBrowser_NewWindow2(qint32 index);
    void WebBrowser_DocumentComplete(qint32 index);
    void WebBrowser_WindowClosing(qint32 index);
    void WebBrowser_NavigateError(qint32 index, qint32 StatusCode);
    void WebBrowser_CertificateError(qint32 index, QWebEngineCertificateError error);
    void WebBrowser_RenderProcessTerminated(qint32 index, QWebEnginePage::RenderProcessTerminationStatus status);

private:
    BrowserPage *loadBrowser(qint32 browserIndex);
    void unloadBrowser(qint32 browserIndex);
    void showBrowser(qint32 position);
    void removeTabAt(qint32 position);
    qint32 tabTag(qint32 position) const;
    qint32 positionOfBrowser(qint32 browserIndex) const;
    bool isFrontBrowser(qint32 browserIndex) const;
    BrowserPage *pageAt(qint32 position) const;
    void navigate(qint32 position, const QString &strURL, const std::optional<QByteArray> &PostData = std::nullopt,
                  const QString &strHeaders = QString());

    BrowserWindow &m_window;
    QWebEngineProfile *m_profile;
    QTabBar *m_tabStrip;
    QStackedWidget *m_views;
    colBrowser_Properties m_colBrowsers;
    qint32 m_lngCurrentBrowser = 1;
    QString m_homeUrl;
    bool m_newWindow = false;
    bool m_whenClosingTab = false;
    bool m_removingTab = false;
    PopupBlocker *m_popupBlocker = nullptr;
};

} // namespace bw::browser
