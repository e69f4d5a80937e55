#include "browser/TabbedBrowser.h"

#include "browser/BrowserPage.h"
#include "browser/BrowserRules.h"
#include "browser/BrowserWindow.h"
#include "browser/PopupBlocker.h"
#include "common/AppError.h"
#include "common/ErrorLog.h"
#include "common/ProgramInfo.h"
#include "common/Prompt.h"

#include <QAction>
#include <QStackedWidget>
#include <QTabBar>
#include <QThread>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

namespace bw::browser {

namespace {

const QString keyStatusText = QStringLiteral("StatusText");
const QString keyProgress = QStringLiteral("Progress");
const QString keyBack = QStringLiteral("Back");
const QString keyForward = QStringLiteral("Forward");
const QString keyStop = QStringLiteral("Stop");
const QString keyRefresh = QStringLiteral("Refresh");

QString browserObjectName(qint32 browserIndex)
{
    return QStringLiteral("WebBrowser_%1").arg(browserIndex);
}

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
{
    m_tabStrip->setObjectName(QStringLiteral("TabStrip1"));
    m_tabStrip->setExpanding(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabStrip);
    layout->addWidget(m_views, 1);

    // The first tab and its browser exist from the start and are never closed.
    m_tabStrip->addTab(QString());
    m_tabStrip->setTabData(0, 1);
    loadBrowser(1);
    m_colBrowsers.Add(QString(), QString(), QString(), QString(), QString(), 1, false, false, false, false, 0,
                      browserKey(1));

    connect(m_tabStrip, &QTabBar::currentChanged, this, [this] { TabStrip1_Click(); });
}

TabbedBrowser::~TabbedBrowser() = default;

QWebEngineView *TabbedBrowser::WebBrowser(qint32 browserIndex) const
{
    return m_views->findChild<QWebEngineView *>(browserObjectName(browserIndex), Qt::FindDirectChildrenOnly);
}

QWebEngineView *TabbedBrowser::frontBrowser() const
{
    return WebBrowser(tabTag(m_lngCurrentBrowser));
}

BrowserPage *TabbedBrowser::loadBrowser(qint32 browserIndex)
{
    auto *view = new QWebEngineView(m_views);
    view->setObjectName(browserObjectName(browserIndex));
    auto *page = new BrowserPage(m_profile, browserIndex, view);
    view->setPage(page);
    m_views->addWidget(view);

    // Every signal carries only the browser index; the handlers look the tab up
    // when the signal arrives, since positions shift as tabs close.
    const qint32 index = browserIndex;
    page->setNavigationHandler([this](qint32 i) { WebBrowser_BeforeNavigate2(i); });
    page->setNewWindowHandler([this](qint32 i) { return WebBrowser_NewWindow2(i); });
    connect(page, &QWebEnginePage::linkHovered, this,
            [this, index](const QString &url) { WebBrowser_StatusTextChange(index, url); });
    connect(page, &QWebEnginePage::loadProgress, this,
            [this, index](int progress) { WebBrowser_ProgressChange(index, progress, 100); });
    connect(page, &QWebEnginePage::loadFinished, this, [this, index] {
        WebBrowser_ProgressChange(index, -1, 100);
        WebBrowser_DocumentComplete(index);
    });
    connect(page, &QWebEnginePage::loadingChanged, this, [this, index](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            WebBrowser_NavigateError(index, info.errorCode());
    });
    connect(page, &QWebEnginePage::titleChanged, this,
            [this, index](const QString &title) { WebBrowser_TitleChange(index, title); });
    QAction *back = page->action(QWebEnginePage::Back);
    connect(back, &QAction::changed, this,
            [this, index, back] { WebBrowser_CommandStateChange(index, 2, back->isEnabled()); });
    QAction *forward = page->action(QWebEnginePage::Forward);
    connect(forward, &QAction::changed, this,
            [this, index, forward] { WebBrowser_CommandStateChange(index, 1, forward->isEnabled()); });
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this, index] { WebBrowser_WindowClosing(index); });
    connect(page, &QWebEnginePage::certificateError, this,
            [this, index](const QWebEngineCertificateError &error) { WebBrowser_CertificateError(index, error); });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this, index](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                WebBrowser_RenderProcessTerminated(index, status);
            });
    return page;
}

void TabbedBrowser::unloadBrowser(qint32 browserIndex)
{
    QWebEngineView *view = WebBrowser(browserIndex);
    if (!view)
        return;
    auto *page = static_cast<BrowserPage *>(view->page());
    page->setNavigationHandler({});
    page->setNewWindowHandler({});
    disconnect(page, nullptr, this, nullptr);
    disconnect(page->action(QWebEnginePage::Back), nullptr, this, nullptr);
    disconnect(page->action(QWebEnginePage::Forward), nullptr, this, nullptr);
    // The view may be the sender of the signal being handled: it goes later, and
    // loses its name at once so that it is no longer found as a loaded browser.
    view->setObjectName(QString());
    m_views->removeWidget(view);
    view->deleteLater();
}

qint32 TabbedBrowser::tabTag(qint32 position) const
{
    return m_tabStrip->tabData(position - 1).toInt();
}

qint32 TabbedBrowser::positionOfBrowser(qint32 browserIndex) const
{
    const QList<BrowserRecord> records = m_colBrowsers.NewEnum();
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records.at(i)->Current_Index() == browserIndex)
            return static_cast<qint32>(i + 1);
    }
    return 0;
}

bool TabbedBrowser::isFrontBrowser(qint32 browserIndex) const
{
    const BrowserRecord front = m_colBrowsers.Item(m_lngCurrentBrowser);
    return front && front->Current_Index() == browserIndex;
}

BrowserPage *TabbedBrowser::pageAt(qint32 position) const
{
    QWebEngineView *view = WebBrowser(tabTag(position));
    return view ? static_cast<BrowserPage *>(view->page()) : nullptr;
}

void TabbedBrowser::showBrowser(qint32 position)
{
    if (QWebEngineView *view = WebBrowser(tabTag(position)))
        m_views->setCurrentWidget(view);
}

void TabbedBrowser::removeTabAt(qint32 position)
{
    // Removing a tab moves the strip's selection on its own; the caller decides
    // which tab comes to the front, so the click handler keeps out of it.
    m_removingTab = true;
    m_tabStrip->removeTab(position - 1);
    m_removingTab = false;
}

qint32 TabbedBrowser::Add_Remove_Tab(const QString &strAction, quint8 bytNewKind, const QString &strTitle,
                                     qint32 lngSiteIndexID)
{
    try {
        if (strAction == QLatin1String("+")) {
            const qint32 selected = m_tabStrip->currentIndex() + 1;
            QWebEngineView *front = frontBrowser();
            const QUrl frontUrl = front ? front->url() : QUrl();

            const qint32 position = m_tabStrip->addTab(QString()) + 1;
            const BrowserRecord last = m_colBrowsers.Item(m_colBrowsers.Count());
            const qint32 browserIndex = (last ? last->Current_Index() : 0) + 1;
            BrowserPage *page = loadBrowser(browserIndex);
            m_colBrowsers.Add(QString(), QString(), strTitle, QString(), QString(), browserIndex, false, false,
                              false, false, lngSiteIndexID, browserKey(browserIndex));
            m_tabStrip->setTabData(position - 1, browserIndex);
            m_tabStrip->setTabText(position - 1, QStringLiteral("Blank"));

            switch (bytNewKind) {
            case NewTabFrontPage:
                page->load(frontUrl);
                m_tabStrip->setTabText(position - 1, m_tabStrip->tabText(selected - 1));
                break;
            case NewTabHomePage:
                page->load(QUrl(m_homeUrl));
                break;
            case NewTabBlankPage:
                m_tabStrip->setTabText(position - 1, QStringLiteral("Blank"));
                page->load(blankPageUrl());
                break;
            default:
                break;
            }

            if (!m_newWindow)
                m_tabStrip->setCurrentIndex(m_tabStrip->count() - 1);
            return m_tabStrip->count();
        }

        if (m_tabStrip->count() == 1) {
            m_window.setCloseMenuEnabled(false);
            return 0;
        }
        if (m_lngCurrentBrowser > 1) {
            const qint32 closing = m_lngCurrentBrowser;
            if (BrowserPage *page = pageAt(closing))
                page->triggerAction(QWebEnginePage::Stop);
            const qint32 browserIndex = tabTag(closing);
            m_colBrowsers.Remove(closing);
            removeTabAt(closing);
            unloadBrowser(browserIndex);

            if (!m_whenClosingTab || closing > m_tabStrip->count())
                --m_lngCurrentBrowser;
            showBrowser(m_lngCurrentBrowser);
            m_tabStrip->setCurrentIndex(m_lngCurrentBrowser - 1);
        }
        SetupButtonAndCaptions(m_lngCurrentBrowser);
        if (m_tabStrip->count() == 1)
            m_window.setCloseMenuEnabled(false);
        return m_tabStrip->count();
    } catch (const AppError &error) {
        LogOnly(error, QStringLiteral("Add_Remove_Tab"));
        return 0;
    }
}

void TabbedBrowser::Browse_To_URL(const QString &strURL, qint32 lngBrowserNumber, bool bForce,
                                  const QString &strTargetFrame, const std::optional<QByteArray> &PostData,
                                  const QString &strHeaders, qint32 lngSiteIndexID)
{
    if (!bForce && !isWebAddress(strURL) && !isFtpDownload(strURL))
        return;

    switch (lngBrowserNumber) {
    case -1:
        navigate(m_lngCurrentBrowser, strURL);
        return;
    case 1:
        navigate(positionOfBrowser(1), strURL);
        return;
    case 2: {
        const qint32 position = Add_Remove_Tab(QStringLiteral("+"), NewTabBlankPage, strTargetFrame, lngSiteIndexID);
        // A plain pause, as between the tabs of a search; nothing else runs meanwhile.
        QThread::msleep(100);
        navigate(position, strURL, PostData, strHeaders);
        return;
    }
    default:
        if (lngBrowserNumber == 0 || lngBrowserNumber > m_tabStrip->count())
            navigate(Add_Remove_Tab(QStringLiteral("+"), NewTabBlankPage, QString(), 0), strURL);
        else
            navigate(lngBrowserNumber, strURL);
        return;
    }
}

void TabbedBrowser::navigate(qint32 position, const QString &strURL, const std::optional<QByteArray> &PostData,
                             const QString &strHeaders)
{
    BrowserPage *page = position >= 1 && position <= m_tabStrip->count() ? pageAt(position) : nullptr;
    if (!page)
        throw noSuchTab(QStringLiteral("Browse_To_URL"));

    QWebEngineHttpRequest request(QUrl::fromUserInput(strURL));
    if (PostData)
        request.setMethod(QWebEngineHttpRequest::Post);
    for (const auto &[name, value] : headerLines(strHeaders))
        request.setHeader(name, value);
    // The body goes last: a request copied after setPostData loses it.
    if (PostData)
        request.setPostData(*PostData);
    page->load(request);
}

void TabbedBrowser::SetupButtonAndCaptions(qint32 lngTab)
{
    if (lngTab != m_lngCurrentBrowser)
        return;
    const BrowserRecord record = m_colBrowsers.Item(lngTab);
    if (!record) {
        LogOnly(noSuchTab(QStringLiteral("SetupButtonAndCaptions")), QStringLiteral("SetupButtonAndCaptions"));
        return;
    }
    m_window.setWindowCaption(program::productName + QStringLiteral(" - [") + record->Page_Title()
                              + QLatin1Char(']'));
    m_window.setToolbarButtonEnabled(keyRefresh, record->Refresh_Button());
    m_window.setToolbarButtonEnabled(keyStop, record->Stop_Button());
    m_window.setToolbarButtonEnabled(keyForward, record->Forward_Button());
    m_window.setToolbarButtonEnabled(keyBack, record->Back_Button());
    m_window.setPanelText(keyStatusText, record->Status_Text());
    m_window.setPanelText(keyProgress, record->Progress_Text());
}

void TabbedBrowser::TabStrip1_Click()
{
    if (m_removingTab)
        return;
    const qint32 selected = m_tabStrip->currentIndex() + 1;
    if (selected < 1 || selected == m_lngCurrentBrowser)
        return;
    showBrowser(selected);
    m_lngCurrentBrowser = selected;
    SetupButtonAndCaptions(selected);
}

void TabbedBrowser::WebBrowser_StatusTextChange(qint32 index, const QString &Text)
{
    const BrowserRecord record = m_colBrowsers.Item(browserKey(index));
    if (!record || !isFrontBrowser(index))
        return;
    record->setStatus_Text(Text);
    m_window.setPanelText(keyStatusText, Text);
}

void TabbedBrowser::WebBrowser_ProgressChange(qint32 index, qint32 Progress, qint32 ProgressMax)
{
    const BrowserRecord record = m_colBrowsers.Item(browserKey(index));
    if (!record)
        return;
    const std::optional<QString> text = progressText(Progress, ProgressMax, record->Progress_Text());
    if (!text)
        return;
    const BrowserRecord front = m_colBrowsers.Item(browserKey(tabTag(m_lngCurrentBrowser)));
    if (front && front->Current_Index() == index)
        m_window.setPanelText(keyProgress, *text);
    record->setProgress_Text(*text);
}

void TabbedBrowser::WebBrowser_CommandStateChange(qint32 index, qint32 Command, bool Enable)
{
    if (Command != 1 && Command != 2)
        return;
    if (const BrowserRecord record = m_colBrowsers.Item(browserKey(index))) {
        if (Command == 1)
            record->setForward_Button(Enable);
        else
            record->setBack_Button(Enable);
    }
    if (const BrowserRecord front = m_colBrowsers.Item(m_lngCurrentBrowser)) {
        if (Command == 1)
            m_window.setToolbarButtonEnabled(keyForward, front->Forward_Button());
        else
            m_window.setToolbarButtonEnabled(keyBack, front->Back_Button());
    }
}

void TabbedBrowser::WebBrowser_TitleChange(qint32 index, const QString &Text)
{
    const BrowserRecord record = m_colBrowsers.Item(browserKey(index));
    const qint32 position = positionOfBrowser(index);
    if (!record || position == 0)
        return;
    const QWebEngineView *view = WebBrowser(index);
    QString caption = tabCaption(Text, view ? view->url().toString() : QString());
    record->setPage_Title(Text);
    record->setTab_Title(caption);
    if (record->SiteIndexID() != 0)
        caption = searchTabCaption(m_window.siteListText(record->SiteIndexID()));
    m_tabStrip->setTabText(position - 1, caption);
    m_tabStrip->setTabToolTip(position - 1, Text);
    // The engine may report a title after the document completed; the window
    // caption must not keep the previous page's title then.
    SetupButtonAndCaptions(position);
}

void TabbedBrowser::WebBrowser_BeforeNavigate2(qint32 index)
{
    const BrowserRecord record = m_colBrowsers.Item(browserKey(index));
    if (!record)
        return;
    record->setRefresh_Button(true);
    record->setStop_Button(true);
    m_window.setToolbarButtonEnabled(keyRefresh, true);
    m_window.setToolbarButtonEnabled(keyStop, true);
    if (QWebEngineView *view = WebBrowser(index))
        static_cast<BrowserPage *>(view->page())->setSilent(!m_window.showCriticalErrors());
}

QWebEnginePage *TabbedBrowser::WebBrowser_NewWindow2(qint32 index)
{
    if (m_popupBlocker && m_popupBlocker->refuses(m_window.ctrlDown()))
        return nullptr;
    if (!m_colBrowsers.Item(browserKey(index)))
        return nullptr;
    const qint32 position = Add_Remove_Tab(QStringLiteral("+"), NewTabBlankPage, QString(), 0);
    BrowserPage *page = position > 0 ? pageAt(position) : nullptr;
    SetupButtonAndCaptions(positionOfBrowser(index));
    return page;
}

void TabbedBrowser::WebBrowser_DocumentComplete(qint32 index)
{
    const qint32 position = positionOfBrowser(index);
    if (position == 0 || !m_colBrowsers.Item(browserKey(index)))
        return;
    SetupButtonAndCaptions(position);
}

void TabbedBrowser::WebBrowser_WindowClosing(qint32 index)
{
    if (index == 1)
        return;
    qint32 position = 0;
    for (qint32 p = 1; p <= m_tabStrip->count(); ++p) {
        if (tabTag(p) == index)
            position = p;
    }
    if (position == 0)
        return;

    if (m_colBrowsers.Item(position))
        m_colBrowsers.Remove(position);
    removeTabAt(position);
    unloadBrowser(index);

    const bool wasFront = position == m_lngCurrentBrowser;
    if (position <= m_lngCurrentBrowser)
        --m_lngCurrentBrowser;
    if (wasFront)
        showBrowser(m_lngCurrentBrowser);
    m_tabStrip->setCurrentIndex(m_lngCurrentBrowser - 1);
    // The window still shows the closed tab's state until the new front tab's is set.
    if (wasFront)
        SetupButtonAndCaptions(m_lngCurrentBrowser);
}

void TabbedBrowser::WebBrowser_NavigateError(qint32 index, qint32 StatusCode)
{
    if (StatusCode == 0)
        return;
    if (QWebEngineView *view = WebBrowser(index))
        static_cast<BrowserPage *>(view->page())->setSilent(false);
}

void TabbedBrowser::WebBrowser_CertificateError(qint32 index, QWebEngineCertificateError error)
{
    const QWebEngineView *view = WebBrowser(index);
    const bool silent = !view || static_cast<const BrowserPage *>(view->page())->isSilent();
    if (certificateAction(silent, error.isOverridable()) == CertificateAction::Refuse) {
        error.rejectCertificate();
        return;
    }
    error.defer();
    const QString question =
        QStringLiteral("The security certificate of %1 is not valid:\n%2\n\nDo you want to open the page anyway?")
            .arg(error.url().host(), error.description());
    if (askYesNo(question, program::productName))
        error.acceptCertificate();
    else
        error.rejectCertificate();
}

void TabbedBrowser::WebBrowser_RenderProcessTerminated(qint32 index,
                                                       QWebEnginePage::RenderProcessTerminationStatus status)
{
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    const BrowserRecord record = m_colBrowsers.Item(browserKey(index));
    const qint32 position = positionOfBrowser(index);
    if (!record || position == 0)
        return;
    const QString message = QStringLiteral("The page in this tab has stopped working.");
    const QString caption = tabCaption(QStringLiteral("Page crashed"), QString());
    record->setPage_Title(message);
    record->setTab_Title(caption);
    m_tabStrip->setTabText(position - 1, caption);
    m_tabStrip->setTabToolTip(position - 1, message);
    SetupButtonAndCaptions(position);
}

} // namespace bw::browser
