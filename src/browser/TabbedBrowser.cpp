/*
 * Holds the tab strip, a stacked widget with one BrowserTab per tab, and the lifecycle keeper, and
 * keeps the strip's indexes, the stack and m_tabs in the same order. Positions are 1-based:
 * position p is strip index p-1 and m_tabs[p-1], and m_lngCurrentBrowser is used as the front
 * tab's position. Tabs are opened by Add_Remove_Tab and Browse_To_URL through appendTab, closed
 * through removeTab and shown through showTab. Each tab's signals reach the WebBrowser_ handlers,
 * which update the tab's record and, for the front tab, the window's caption, toolbar buttons and
 * panels through SetupButtonAndCaptions.
 */
#include "browser/TabbedBrowser.h"

#include "browser/BrowserPage.h"
#include "browser/BrowserRules.h"
#include "browser/BrowserTab.h"
#include "browser/BrowserWindow.h"
#include "browser/PageDialogRules.h"
#include "browser/PageDialogs.h"
#include "browser/PopupBlocker.h"
#include "browser/TabLifecycle.h"
#include "common/AppError.h"
#include "common/ErrorLog.h"
#include "common/OutsideText.h"
#include "common/ProgramInfo.h"
#include "common/SlotGuard.h"

#include <QStackedWidget>
#include <QTimer>
#include <QTabBar>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineView>

namespace bw::browser {

namespace {

// Keys of the window's panels and toolbar buttons, passed to setPanelText and
// setToolbarButtonEnabled.
const QString keyStatusText = QStringLiteral("StatusText");
const QString keyProgress = QStringLiteral("Progress");
const QString keyBack = QStringLiteral("Back");
const QString keyForward = QStringLiteral("Forward");
const QString keyStop = QStringLiteral("Stop");
const QString keyRefresh = QStringLiteral("Refresh");

// The error thrown or logged when a position names no tab.
AppError noSuchTab(const QString &procedure)
{
    return AppError(91, QStringLiteral("Object variable or With block variable not set"), procedure);
}

} // namespace

TabbedBrowser::TabbedBrowser(BrowserWindow &window, QWebEngineProfile *profile, QWidget *parent)
    : QWidget(parent)
    , m_window(window)
    , m_profile(profile)
    , m_tabStrip(new QTabBar(this))
    , m_views(new QStackedWidget(this))
    , m_lifecycle(new TabLifecycle(this))
{
    m_tabStrip->setObjectName(QStringLiteral("TabStrip1"));
    m_tabStrip->setExpanding(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabStrip);
    layout->addWidget(m_views, 1);

    // The first tab and its browser exist from the start and are never closed.
    appendTab(1, QString(), 0);
    m_lifecycle->bringToFront(m_tabs.constFirst());

    // currentChanged also fires for selectPosition and for removeTab; TabStrip1_Click ignores the
    // latter and any reselection of the front tab.
    connect(m_tabStrip, &QTabBar::currentChanged, this, loggingErrors(QStringLiteral("TabStrip1_Click"), [this] {
                TabStrip1_Click();
            }));
}

TabbedBrowser::~TabbedBrowser() = default;

qint32 TabbedBrowser::positionOf(const BrowserTab *tab) const
{
    // indexOf gives -1 for a tab no longer held, so a closed tab's position is 0, which callers
    // test for.
    return static_cast<qint32>(m_tabs.indexOf(tab) + 1);
}

BrowserTab *TabbedBrowser::tab(qint32 position) const
{
    // value() gives nullptr outside 1..size, so tab(0) and positions past the last tab are null.
    return m_tabs.value(position - 1);
}

BrowserTab *TabbedBrowser::tabOfBrowser(qint32 browserIndex) const
{
    for (BrowserTab *candidate : m_tabs) {
        if (candidate->browserIndex() == browserIndex)
            return candidate;
    }
    return nullptr;
}

qint32 TabbedBrowser::selectedPosition() const
{
    return m_tabStrip->currentIndex() + 1;
}

void TabbedBrowser::selectPosition(qint32 position)
{
    m_tabStrip->setCurrentIndex(position - 1);
}

bool TabbedBrowser::isFront(const BrowserTab *candidate) const
{
    // A null tab is never the front tab, even when no tab sits at m_lngCurrentBrowser.
    return candidate && candidate == tab(m_lngCurrentBrowser);
}

colBrowser_Properties TabbedBrowser::colBrowsers() const
{
    colBrowser_Properties records;
    for (const BrowserTab *each : m_tabs)
        records.Append(each->record(), browserKey(each->browserIndex()));
    return records;
}

QWebEngineView *TabbedBrowser::WebBrowser(qint32 browserIndex) const
{
    const BrowserTab *found = tabOfBrowser(browserIndex);
    return found ? found->view() : nullptr;
}

QWebEngineView *TabbedBrowser::frontBrowser() const
{
    const BrowserTab *front = tab(m_lngCurrentBrowser);
    return front ? front->view() : nullptr;
}

BrowserTab *TabbedBrowser::appendTab(qint32 browserIndex, const QString &tabTitle, qint32 siteIndexID)
{
    // The strip tab is added and the tab appended together, so strip index, stack index and list
    // index stay equal.
    m_tabStrip->addTab(QString());
    auto *added = new BrowserTab(m_profile, browserIndex, tabTitle, siteIndexID, m_views);
    m_views->addWidget(added);
    m_tabs.append(added);
    // The dialogs ask at each use, so they follow later changes of front tab and batch state.
    added->dialogs()->setContext([this, added] { return DialogContext {isFront(added), m_batchRunning}; });
    connectTab(added);
    // Followed from opening, so its idle time counts from now.
    m_lifecycle->follow(added);
    Q_EMIT tabOpened(added);
    return added;
}

void TabbedBrowser::connectTab(BrowserTab *added)
{
    // Every signal carries its tab. This widget is the context of every
    // connection, and removeTab cuts them, so a closed tab's late signals stop with
    // it. A failing handler is logged and the tabs go on.
    connect(added, &BrowserTab::statusTextChanged, this,
            loggingErrors(QStringLiteral("WebBrowser_StatusTextChange"),
                          [this, added](const QString &text) { WebBrowser_StatusTextChange(added, text); }));
    connect(added, &BrowserTab::progressChanged, this,
            loggingErrors(QStringLiteral("WebBrowser_ProgressChange"), [this, added](qint32 progress, qint32 progressMax) {
                WebBrowser_ProgressChange(added, progress, progressMax);
            }));
    connect(added, &BrowserTab::commandStateChanged, this,
            loggingErrors(QStringLiteral("WebBrowser_CommandStateChange"),
                          [this, added](HistoryCommand command, bool enabled) {
                              WebBrowser_CommandStateChange(added, command, enabled);
                          }));
    connect(added, &BrowserTab::titleChanged, this,
            loggingErrors(QStringLiteral("WebBrowser_TitleChange"),
                          [this, added](const QString &title) { WebBrowser_TitleChange(added, title); }));
    connect(added, &BrowserTab::navigationStarting, this,
            loggingErrors(QStringLiteral("WebBrowser_BeforeNavigate2"), [this, added] { WebBrowser_BeforeNavigate2(added); }));
    connect(added, &BrowserTab::newWindowRequested, this,
            loggingErrors(QStringLiteral("WebBrowser_NewWindow2"), [this, added](QWebEngineNewWindowRequest &request) {
                // openIn is called only when a page is returned; a refused pop-up gets none.
                if (QWebEnginePage *page = WebBrowser_NewWindow2(added))
                    request.openIn(page);
            }));
    connect(added, &BrowserTab::documentCompleted, this,
            loggingErrors(QStringLiteral("WebBrowser_DocumentComplete"), [this, added] { WebBrowser_DocumentComplete(added); }));
    connect(added, &BrowserTab::windowClosing, this,
            loggingErrors(QStringLiteral("WebBrowser_WindowClosing"), [this, added] { WebBrowser_WindowClosing(added); }));
    connect(added, &BrowserTab::navigateError, this,
            loggingErrors(QStringLiteral("WebBrowser_NavigateError"),
                          [this, added](qint32 statusCode) { WebBrowser_NavigateError(added, statusCode); }));
    connect(added, &BrowserTab::dialogNoticeChanged, this, [this, added] { refreshToolTip(added); });
    connect(added, &BrowserTab::renderProcessTerminated, this,
            loggingErrors(QStringLiteral("WebBrowser_RenderProcessTerminated"),
                          [this, added](QWebEnginePage::RenderProcessTerminationStatus status) {
                              WebBrowser_RenderProcessTerminated(added, status);
                          }));
}

void TabbedBrowser::removeTab(qint32 position)
{
    // Precondition: position lies in 1..size.
    BrowserTab *removed = m_tabs.takeAt(position - 1);
    // Removing a tab moves the strip's selection on its own; the caller decides
    // which tab comes to the front, so the click handler keeps out of it.
    m_removingTab = true;
    m_tabStrip->removeTab(position - 1);
    m_removingTab = false;
    disconnect(removed, nullptr, this, nullptr);
    // The lifecycle keeper drops the tab and, if it was in front, clears its front tab.
    m_lifecycle->forget(removed);
    // A closed tab shows nothing more, even before it is deleted.
    removed->dialogs()->setContext(nullptr);
    m_views->removeWidget(removed);
    // Its page may be the sender of the signal being handled.
    removed->deleteLater();
}

void TabbedBrowser::showTab(qint32 position)
{
    // The page is made active before it becomes visible.
    if (BrowserTab *shown = tab(position)) {
        m_lifecycle->bringToFront(shown);
        m_views->setCurrentWidget(shown);
    }
}

void TabbedBrowser::captionTab(const BrowserTab *captioned, const QString &caption)
{
    m_tabStrip->setTabText(positionOf(captioned) - 1, tabBarText(caption));
    refreshToolTip(captioned);
}

void TabbedBrowser::refreshToolTip(const BrowserTab *tab)
{
    const QString lines = tabToolTip(tab->record()->Page_Title(), tab->dialogs()->notice(), tab->verdictNote());
    m_tabStrip->setTabToolTip(positionOf(tab) - 1, toolTipText(lines));
}

void TabbedBrowser::setBatchRunning(bool running)
{
    if (running == m_batchRunning)
        return;
    // Emitted only on a real change, so repeated calls with the same value stay silent.
    m_batchRunning = running;
    Q_EMIT batchRunningChanged(running);
}

qint32 TabbedBrowser::Add_Remove_Tab(TabAction action, NewTabKind kind, const QString &strTitle,
                                     qint32 lngSiteIndexID)
{
    if (action == TabAction::Add) {
        // The front tab's caption and address are read before appending, for the FrontPage kind to
        // copy.
        const QString selectedCaption = fromTabBarText(m_tabStrip->tabText(m_tabStrip->currentIndex()));
        const QWebEngineView *front = frontBrowser();
        const QUrl frontUrl = front ? front->url() : QUrl();

        // Browser indexes only grow along m_tabs, so the new one is greater than every open tab's;
        // e.g. tabs 1, 2 and 5 give the new tab 6.
        BrowserTab *added = appendTab(m_tabs.constLast()->browserIndex() + 1, strTitle, lngSiteIndexID);
        // Home and blank tabs are captioned "Blank"; only FrontPage copies the front tab's
        // caption.
        QString caption = QStringLiteral("Blank");
        switch (kind) {
        case NewTabKind::FrontPage:
            added->page()->load(frontUrl);
            caption = selectedCaption;
            break;
        case NewTabKind::HomePage:
            added->page()->load(QUrl(m_homeUrl));
            break;
        case NewTabKind::BlankPage:
            added->page()->load(blankPageUrl());
            break;
        }
        captionTab(added, caption);

        const qint32 position = positionOf(added);
        // While m_newWindow is set, the new tab opens in the back and the selection stays.
        if (!m_newWindow)
            selectPosition(position);
        return position;
    }

    // With only the first tab left nothing closes; the window's Close entry is disabled and 0
    // returned.
    if (m_tabs.size() == 1) {
        m_window.setCloseMenuEnabled(false);
        return 0;
    }
    // At position 1 nothing is removed, since the first tab stays.
    if (m_lngCurrentBrowser > 1) {
        const qint32 closing = m_lngCurrentBrowser;
        tab(closing)->page()->triggerAction(QWebEnginePage::Stop);
        removeTab(closing);

        // The front moves to the previous tab unless m_whenClosingTab is set and a tab followed
        // the closed one, which then takes the same position; e.g. closing 3 of 5 gives front 2,
        // or front 3 (the former 4) with m_whenClosingTab set; closing 5 of 5 gives 4 either way.
        if (!m_whenClosingTab || closing > m_tabs.size())
            --m_lngCurrentBrowser;
        // Selecting the position fires currentChanged, but TabStrip1_Click finds it equal to
        // m_lngCurrentBrowser and does nothing.
        showTab(m_lngCurrentBrowser);
        selectPosition(m_lngCurrentBrowser);
    }
    SetupButtonAndCaptions(m_lngCurrentBrowser);
    if (m_tabs.size() == 1)
        m_window.setCloseMenuEnabled(false);
    // Returns the number of tabs left.
    return static_cast<qint32>(m_tabs.size());
}

BrowserTab *TabbedBrowser::Browse_To_URL(const QString &strURL, TabTarget target, bool bForce,
                                         const QString &strTargetFrame, const std::optional<QByteArray> &PostData,
                                         const QString &strHeaders, qint32 lngSiteIndexID)
{
    // Unless forced, only web and FTP download addresses are opened; anything else returns nullptr
    // and opens no tab.
    if (!bForce && !isWebAddress(strURL) && !isFtpDownload(strURL))
        return nullptr;

    switch (target.kind) {
    case TabTarget::Kind::Front:
        return navigate(m_lngCurrentBrowser, strURL);
    case TabTarget::Kind::NewSearch: {
        // Add_Remove_Tab returns the new tab's position, which tab() turns back into the tab.
        BrowserTab *added = tab(Add_Remove_Tab(TabAction::Add, NewTabKind::BlankPage, strTargetFrame, lngSiteIndexID));
        added->setSearchSite(0, strTargetFrame);
        // Wraps the caption just set by Add_Remove_Tab with the site name.
        captionTab(added,
                   searchTabCaption(strTargetFrame, fromTabBarText(m_tabStrip->tabText(positionOf(added) - 1))));
        // The new tab settles for a moment before it navigates; the window keeps
        // running meanwhile, and a tab closed during the pause is not navigated.
        QTimer::singleShot(searchTabSettleMs, added, [this, added, strURL, PostData, strHeaders] {
            // Position 0 means the tab was closed; a deleted tab, as the timer's context, also
            // cancels the call.
            if (positionOf(added) == 0)
                return;
            Q_EMIT searchRequestStarting(added);
            added->navigate(QUrl::fromUserInput(strURL), PostData, strHeaders);
        });
        return added;
    }
    case TabTarget::Kind::Position:
        // A position past the last tab falls through to a new tab; position 0 or below throws
        // through navigate.
        if (target.position <= m_tabs.size())
            return navigate(target.position, strURL);
        break;
    case TabTarget::Kind::New:
        break;
    }
    // Kind New, and a position past the end, open a blank tab and navigate it.
    return navigate(Add_Remove_Tab(TabAction::Add, NewTabKind::BlankPage), strURL);
}

BrowserTab *TabbedBrowser::navigate(qint32 position, const QString &strURL)
{
    BrowserTab *target = tab(position);
    // Throws rather than returning null, so a missing tab reaches the caller as an error.
    if (!target)
        throw noSuchTab(QStringLiteral("Browse_To_URL"));
    target->navigate(QUrl::fromUserInput(strURL));
    return target;
}

void TabbedBrowser::closeAllButFirst()
{
    if (m_tabs.size() < 2)
        return;
    // Removes from the last position down, so the positions still to be removed stay valid.
    for (qint32 position = qint32(m_tabs.size()); position >= 2; --position) {
        tab(position)->page()->triggerAction(QWebEnginePage::Stop);
        removeTab(position);
    }
    // removeTab kept TabStrip1_Click out, so the front is set here.
    m_lngCurrentBrowser = 1;
    showTab(1);
    selectPosition(1);
    SetupButtonAndCaptions(1);
    m_window.setCloseMenuEnabled(false);
}

void TabbedBrowser::showVerdict(BrowserTab *tab, const QIcon &icon, const QString &note)
{
    const qint32 position = positionOf(tab);
    // A tab already closed has position 0 and is left alone.
    if (position < 1)
        return;
    m_tabStrip->setTabIcon(position - 1, icon);
    tab->setVerdictNote(note);
    refreshToolTip(tab);
}

void TabbedBrowser::SetupButtonAndCaptions(qint32 lngTab)
{
    // Only the front tab's state reaches the window; calls for a tab in the back are ignored.
    if (lngTab != m_lngCurrentBrowser)
        return;
    const BrowserTab *shown = tab(lngTab);
    if (!shown) {
        LogOnly(noSuchTab(QStringLiteral("SetupButtonAndCaptions")), QStringLiteral("SetupButtonAndCaptions"));
        return;
    }
    const clsBrowser_Properties &record = *shown->record();
    // e.g. a page titled News gives the product name followed by " - [News]".
    m_window.setWindowCaption(program::productName + QStringLiteral(" - [") + record.Page_Title() + QLatin1Char(']'));
    m_window.setToolbarButtonEnabled(keyRefresh, record.Refresh_Button());
    m_window.setToolbarButtonEnabled(keyStop, record.Stop_Button());
    m_window.setToolbarButtonEnabled(keyForward, record.Forward_Button());
    m_window.setToolbarButtonEnabled(keyBack, record.Back_Button());
    m_window.setPanelText(keyStatusText, record.Status_Text());
    m_window.setPanelText(keyProgress, record.Progress_Text());
}

void TabbedBrowser::addBarBelowStrip(QWidget *bar)
{
    // Index 1 puts the bar between the strip at 0 and the views, as the constructor's layout
    // orders them.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, bar);
}

void TabbedBrowser::TabStrip1_Click()
{
    if (m_removingTab)
        return;
    const qint32 selected = selectedPosition();
    // selected is 0 when the strip has no current tab.
    if (selected < 1 || selected == m_lngCurrentBrowser)
        return;
    // m_lngCurrentBrowser must be set before SetupButtonAndCaptions, whose check compares against
    // it.
    showTab(selected);
    m_lngCurrentBrowser = selected;
    SetupButtonAndCaptions(selected);
}

void TabbedBrowser::WebBrowser_StatusTextChange(const BrowserTab *source, const QString &Text)
{
    // A back tab's status text is dropped, not stored in its record.
    if (!isFront(source))
        return;
    source->record()->setStatus_Text(Text);
    m_window.setPanelText(keyStatusText, Text);
}

void TabbedBrowser::WebBrowser_ProgressChange(const BrowserTab *source, qint32 Progress, qint32 ProgressMax)
{
    const std::optional<QString> text = progressText(Progress, ProgressMax, source->record()->Progress_Text());
    // Without a text from progressText, neither the panel nor the record changes.
    if (!text)
        return;
    if (isFront(source))
        m_window.setPanelText(keyProgress, *text);
    // Stored for every tab, so a back tab's latest progress appears once SetupButtonAndCaptions
    // shows it.
    source->record()->setProgress_Text(*text);
}

void TabbedBrowser::WebBrowser_CommandStateChange(const BrowserTab *source, HistoryCommand Command, bool Enable)
{
    // Only Back and Forward are tracked; other commands are ignored.
    if (Command != HistoryCommand::Forward && Command != HistoryCommand::Back)
        return;
    const bool forward = Command == HistoryCommand::Forward;
    if (forward)
        source->record()->setForward_Button(Enable);
    else
        source->record()->setBack_Button(Enable);
    // The window button shows the front tab's stored state, not Enable, since the change may come
    // from a tab in the back.
    if (const BrowserTab *front = tab(m_lngCurrentBrowser)) {
        if (forward)
            m_window.setToolbarButtonEnabled(keyForward, front->record()->Forward_Button());
        else
            m_window.setToolbarButtonEnabled(keyBack, front->record()->Back_Button());
    }
}

void TabbedBrowser::WebBrowser_TitleChange(const BrowserTab *source, const QString &Text)
{
    clsBrowser_Properties &record = *source->record();
    // The record keeps the plain caption; a search tab's strip caption also gets the site name.
    QString caption = tabCaption(Text, source->view()->url().toString());
    record.setPage_Title(Text);
    record.setTab_Title(caption);
    if (!source->searchSiteName().isEmpty())
        caption = searchTabCaption(source->searchSiteName(), caption);
    captionTab(source, caption);
    // The engine may report a title after the document completed; the window
    // caption must not keep the previous page's title then.
    SetupButtonAndCaptions(positionOf(source));
}

void TabbedBrowser::WebBrowser_BeforeNavigate2(const BrowserTab *source)
{
    // Any tab's navigation enables Refresh and Stop in its record and in the window.
    source->record()->setRefresh_Button(true);
    source->record()->setStop_Button(true);
    m_window.setToolbarButtonEnabled(keyRefresh, true);
    m_window.setToolbarButtonEnabled(keyStop, true);
    // WebBrowser_NavigateError switches silence off again for a failed load with a status code.
    source->page()->setSilent(!m_window.showCriticalErrors());
}

QWebEnginePage *TabbedBrowser::WebBrowser_NewWindow2(const BrowserTab *source)
{
    // A refused pop-up opens no tab.
    if (m_popupBlocker && m_popupBlocker->refuses(m_window.ctrlDown()))
        return nullptr;
    const BrowserTab *opened = tab(Add_Remove_Tab(TabAction::Add, NewTabKind::BlankPage));
    // Acts only when the opener is the front tab, as SetupButtonAndCaptions checks.
    SetupButtonAndCaptions(positionOf(source));
    return opened ? opened->page() : nullptr;
}

void TabbedBrowser::WebBrowser_DocumentComplete(const BrowserTab *source)
{
    SetupButtonAndCaptions(positionOf(source));
}

void TabbedBrowser::WebBrowser_WindowClosing(const BrowserTab *source)
{
    // The first tab (browser index 1) ignores a page's request to close its window.
    if (source->browserIndex() == 1)
        return;
    const qint32 position = positionOf(source);
    // Position 0: the tab was already removed.
    if (position == 0)
        return;
    removeTab(position);

    // Tabs after the closed one shift down one place, so the front position follows its tab; e.g.
    // front 4, closing 2 gives front 3 and nothing is shown anew. Closing the front tab moves the
    // front to the tab before.
    const bool wasFront = position == m_lngCurrentBrowser;
    if (position <= m_lngCurrentBrowser)
        --m_lngCurrentBrowser;
    if (wasFront)
        showTab(m_lngCurrentBrowser);
    // The strip is set to the front position, since removeTab moved its selection on its own.
    selectPosition(m_lngCurrentBrowser);
    // The window still shows the closed tab's state until the new front tab's is set.
    if (wasFront)
        SetupButtonAndCaptions(m_lngCurrentBrowser);
}

void TabbedBrowser::WebBrowser_NavigateError(const BrowserTab *source, qint32 StatusCode)
{
    // Status code 0 leaves the page's silence as set before navigating.
    if (StatusCode == 0)
        return;
    source->page()->setSilent(false);
}

void TabbedBrowser::WebBrowser_RenderProcessTerminated(const BrowserTab *source,
                                                       QWebEnginePage::RenderProcessTerminationStatus status)
{
    // A normal exit keeps the tab's title.
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    const QString message = QStringLiteral("The page in this tab has stopped working.");
    const QString caption = tabCaption(QStringLiteral("Page crashed"), QString());
    source->record()->setPage_Title(message);
    source->record()->setTab_Title(caption);
    captionTab(source, caption);
    SetupButtonAndCaptions(positionOf(source));
}

} // namespace bw::browser
