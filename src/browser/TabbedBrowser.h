#pragma once

#include "browser/BrowserProperties.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWebEnginePage>
#include <QWidget>

#include <optional>

class QIcon;
class QStackedWidget;
class QTabBar;
class QWebEngineProfile;
class QWebEngineView;

namespace bw::browser {

class BrowserTab;
class BrowserWindow;
class PopupBlocker;
class TabLifecycle;
enum class HistoryCommand : qint32;

// What Add_Remove_Tab does ("+" and "-").
enum class TabAction {
    Add,    // open a tab
    Remove, // close the front tab
};

// Kinds of new tab for Add_Remove_Tab.
enum class NewTabKind : quint8 {
    FrontPage = 0, // the page the front tab shows
    HomePage = 1,  // the home page
    BlankPage = 2, // the blank page
};

// The tab Browse_To_URL navigates: the tab in front, a new tab, a new tab for a
// site's search request, or the tab at a 1-based position (a new tab when no tab
// has that position).
struct TabTarget
{
    enum class Kind : quint8 { Front, New, NewSearch, Position };

    static constexpr TabTarget at(qint32 position) { return {Kind::Position, position}; }
    static const TabTarget Front;
    static const TabTarget New;
    static const TabTarget First;
    static const TabTarget NewSearch;

    friend constexpr bool operator==(const TabTarget &, const TabTarget &) = default;

    Kind kind = Kind::New;
    qint32 position = 0; // for Kind::Position
};
inline constexpr TabTarget TabTarget::Front {TabTarget::Kind::Front};
inline constexpr TabTarget TabTarget::New {TabTarget::Kind::New};
inline constexpr TabTarget TabTarget::First = TabTarget::at(1);
inline constexpr TabTarget TabTarget::NewSearch {TabTarget::Kind::NewSearch};

// How long a new search tab waits before it navigates.
inline constexpr int searchTabSettleMs = 100;

// The right-hand side of the main window: the tab strip TabStrip1 above one
// BrowserTab per tab, in tab order, and the tab operations. Tab 1 with browser 1
// exists from the start and never closes. Positions are 1-based; browser indexes
// only grow.
class TabbedBrowser : public QWidget
{
    Q_OBJECT

public:
    // profile: the program's one profile; it must outlive this widget.
    TabbedBrowser(BrowserWindow &window, QWebEngineProfile *profile, QWidget *parent = nullptr);
    ~TabbedBrowser() override;

    // The program's one profile, for pages of the window that are not tabs.
    QWebEngineProfile *profile() const { return m_profile; }

    // The home page address (strHomeURL) for tabs of kind NewTabKind::HomePage.
    void setHomeUrl(const QString &strHomeURL) { m_homeUrl = strHomeURL; }
    // Option NewWindow: true stays on the current tab when a tab opens.
    void setNewWindow(bool stayOnCurrent) { m_newWindow = stayOnCurrent; }
    bool newWindow() const { return m_newWindow; }
    // Option WhenClosingTab: true goes to the right-hand tab when the front tab closes.
    void setWhenClosingTab(bool goRight) { m_whenClosingTab = goRight; }
    bool whenClosingTab() const { return m_whenClosingTab; }
    // Every new window a page asks for is put to the pop-up blocker first.
    void setPopupBlocker(PopupBlocker *blocker) { m_popupBlocker = blocker; }
    // The search says when a batch runs: meanwhile no page shows a dialog of its own.
    void setBatchRunning(bool running);
    bool batchRunning() const { return m_batchRunning; }

    // Add opens a tab of the given kind titled strTitle for site-list row
    // lngSiteIndexID and returns its position (the number of tabs); Remove closes
    // the front tab unless it is the first, and ignores the other arguments.
    qint32 Add_Remove_Tab(TabAction action, NewTabKind kind = NewTabKind::FrontPage,
                          const QString &strTitle = QString(), qint32 lngSiteIndexID = 0);

    // Navigates a tab and returns it; nullptr when the address is refused. Unless
    // bForce, only http(s) addresses and ftp downloads of .exe or .zip files are
    // followed. A new search tab is titled strTargetFrame, opened for site-list row
    // lngSiteIndexID, and sent PostData (a POST when present) and strHeaders after
    // it settled for searchTabSettleMs, from the event loop, right after
    // searchRequestStarting.
    BrowserTab *Browse_To_URL(const QString &strURL, TabTarget target, bool bForce = false,
                       const QString &strTargetFrame = QString(),
                       const std::optional<QByteArray> &PostData = std::nullopt,
                       const QString &strHeaders = QString(), qint32 lngSiteIndexID = 0);

    // Shows the state of tab lngTab in the window when it is the front tab.
    void SetupButtonAndCaptions(qint32 lngTab);
    // A search tab's verdict: its icon, and its note below the tab's tooltip.
    void showVerdict(BrowserTab *tab, const QIcon &icon, const QString &note);

    // Brings the selected tab to the front; runs whenever a tab is selected.
    void TabStrip1_Click();

    // Freezes and discards the pages of tabs in the back.
    TabLifecycle &lifecycle() const { return *m_lifecycle; }

    // Puts a bar (the find bar) between the tab strip and the pages.
    void addBarBelowStrip(QWidget *bar);

    QTabBar *TabStrip1() const { return m_tabStrip; }
    // The tab records in tab order, each under its browser index followed by "_".
    // The records are the tabs' own, so what is written to one shows in its tab;
    // the collection itself is made anew from the tabs at every call.
    colBrowser_Properties colBrowsers() const;
    // Position of the tab in front.
    qint32 lngCurrentBrowser() const { return m_lngCurrentBrowser; }
    // The tab at a position, or nullptr when there is none.
    BrowserTab *tab(qint32 position) const;
    // The view of a browser index, or nullptr when that browser is not open.
    QWebEngineView *WebBrowser(qint32 browserIndex) const;
    // The view of the front tab.
    QWebEngineView *frontBrowser() const;

    // Closes every tab but the first, which comes to the front. The tabs closed
    // are never shown on the way, so a discarded page is not loaded again to be closed.
    void closeAllButFirst();

    // Browser events, each from the tab that raised it, an open one.
    void WebBrowser_StatusTextChange(const BrowserTab *source, const QString &Text);
    void WebBrowser_ProgressChange(const BrowserTab *source, qint32 Progress, qint32 ProgressMax);
    void WebBrowser_CommandStateChange(const BrowserTab *source, HistoryCommand Command, bool Enable);
    void WebBrowser_TitleChange(const BrowserTab *source, const QString &Text);
    void WebBrowser_BeforeNavigate2(const BrowserTab *source);
    // A page opens a window: returns the page that shows it, or nullptr to refuse.
    QWebEnginePage *WebBrowser_NewWindow2(const BrowserTab *source);
    void WebBrowser_DocumentComplete(const BrowserTab *source);
    void WebBrowser_WindowClosing(const BrowserTab *source);
    void WebBrowser_NavigateError(const BrowserTab *source, qint32 StatusCode);
    void WebBrowser_RenderProcessTerminated(const BrowserTab *source,
                                           QWebEnginePage::RenderProcessTerminationStatus status);

Q_SIGNALS:
    // A tab was opened (never for the first tab, which exists from the start).
    void tabOpened(bw::browser::BrowserTab *tab);
    // A new search tab is about to send its site's search request.
    void searchRequestStarting(bw::browser::BrowserTab *tab);
    void batchRunningChanged(bool running);

private:
    // Tab positions, the strip's 0-based indexes and browser indexes meet here.
    qint32 positionOf(const BrowserTab *tab) const;
    BrowserTab *tabOfBrowser(qint32 browserIndex) const;
    qint32 selectedPosition() const;
    void selectPosition(qint32 position);
    bool isFront(const BrowserTab *tab) const;

    BrowserTab *appendTab(qint32 browserIndex, const QString &tabTitle, qint32 siteIndexID);
    void connectTab(BrowserTab *tab);
    void removeTab(qint32 position);
    void showTab(qint32 position);
    void captionTab(const BrowserTab *tab, const QString &caption);
    void refreshToolTip(const BrowserTab *tab);
    BrowserTab *navigate(qint32 position, const QString &strURL);

    BrowserWindow &m_window;
    QWebEngineProfile *m_profile;
    QTabBar *m_tabStrip;
    QStackedWidget *m_views;
    TabLifecycle *m_lifecycle;
    // The tabs in tab order: the strip and the views follow this list.
    QList<BrowserTab *> m_tabs;
    qint32 m_lngCurrentBrowser = 1;
    QString m_homeUrl;
    bool m_newWindow = false;
    bool m_whenClosingTab = false;
    bool m_removingTab = false;
    bool m_batchRunning = false;
    PopupBlocker *m_popupBlocker = nullptr;
};

} // namespace bw::browser
