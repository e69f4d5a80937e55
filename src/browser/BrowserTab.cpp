/*
 * Builds a tab as a web view filling the widget, with the tab's page inside it, and turns the
 * page's signals into the tab's own browser events. The record gets the title, browser index and
 * site row when the tab is made, and the view is named after the browser index. Progress is
 * reported out of 100, and a finished load as -1 followed by documentCompleted.
 */
#include "browser/BrowserTab.h"

#include "browser/BrowserPage.h"
#include "browser/PageDialogs.h"
#include "browser/PageRequest.h"
#include "browser/TabLifecycle.h"

#include <QAction>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineView>

namespace bw::browser {

BrowserTab::BrowserTab(QWebEngineProfile *profile, qint32 browserIndex, const QString &tabTitle, qint32 siteIndexID,
                       QWidget *parent)
    : QWidget(parent)
    , m_record(std::make_shared<clsBrowser_Properties>())
    , m_view(new QWebEngineView(this))
    , m_page(new BrowserPage(profile, m_view))
{
    m_record->setTab_Title(tabTitle);
    m_record->setCurrent_Index(browserIndex);
    m_record->setSiteIndexID(siteIndexID);

    m_view->setObjectName(QStringLiteral("WebBrowser_%1").arg(browserIndex));
    m_view->setPage(m_page);
    // Focus given to the tab passes on to the view, so the page takes key input.
    setFocusProxy(m_view);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    followPage();
}

PageDialogs *BrowserTab::dialogs() const
{
    return m_page->dialogs();
}

void BrowserTab::followPage()
{
    connect(m_page, &BrowserPage::navigationStarting, this, &BrowserTab::navigationStarting);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, &BrowserTab::newWindowRequested);
    connect(m_page, &QWebEnginePage::linkHovered, this, &BrowserTab::statusTextChanged);
    connect(m_page, &QWebEnginePage::titleChanged, this, &BrowserTab::titleChanged);
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, &BrowserTab::windowClosing);
    connect(m_page->dialogs(), &PageDialogs::noticeChanged, this, &BrowserTab::dialogNoticeChanged);
    connect(m_page, &QWebEnginePage::loadProgress, this,
            [this](int progress) { Q_EMIT progressChanged(progress, 100); });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this] {
        Q_EMIT progressChanged(-1, 100);
        Q_EMIT documentCompleted();
    });
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        // Only failed loads are passed on; the other loading statuses are dropped.
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            Q_EMIT navigateError(info.errorCode());
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                // The exit code is dropped, and only the termination status is passed on.
                Q_EMIT renderProcessTerminated(status);
            });
    // The history has no change signal of its own; its two actions follow it.
    QAction *back = m_page->action(QWebEnginePage::Back);
    // QAction::changed fires on any change of the action, not just of its enabled state, so a
    // receiver may get the same state twice.
    connect(back, &QAction::changed, this,
            [this, back] { Q_EMIT commandStateChanged(HistoryCommand::Back, back->isEnabled()); });
    QAction *forward = m_page->action(QWebEnginePage::Forward);
    connect(forward, &QAction::changed, this,
            [this, forward] { Q_EMIT commandStateChanged(HistoryCommand::Forward, forward->isEnabled()); });
}

void BrowserTab::setAwaitingVerdict(bool awaiting)
{
    // Setting the same value again emits nothing, so awaitingVerdictChanged marks real changes
    // only.
    if (awaiting == m_awaitingVerdict)
        return;
    m_awaitingVerdict = awaiting;
    Q_EMIT awaitingVerdictChanged();
}

void BrowserTab::navigate(const QUrl &url, const std::optional<QByteArray> &postData, const QString &headers)
{
    // A frozen page runs nothing, and a discarded one would stay marked discarded.
    TabLifecycle::wake(this);
    // loadRequest builds the request on the page, with its method, body and header lines.
    loadRequest(*m_page, url, postData, headers);
}

} // namespace bw::browser
