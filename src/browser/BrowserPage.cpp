#include "browser/BrowserPage.h"

#include "browser/PageDialogs.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

namespace bw::browser {

// Notes a POST of the page's main frame; it sees the page's requests after the
// profile's own interceptor and changes none of them.
class BrowserPage::PostWatch : public QWebEngineUrlRequestInterceptor
{
public:
    explicit PostWatch(BrowserPage *page)
        : QWebEngineUrlRequestInterceptor(page)
        , m_page(page)
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
            && info.requestMethod().compare("POST", Qt::CaseInsensitive) == 0)
            m_page->m_sentPost = true;
    }

private:
    BrowserPage *m_page;
};

BrowserPage::BrowserPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_dialogs(new PageDialogs(this))
{
    setUrlRequestInterceptor(new PostWatch(this));
}

bool BrowserPage::acceptNavigationRequest(const QUrl &, NavigationType, bool)
{
    Q_EMIT navigationStarting();
    return true;
}

void BrowserPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    m_dialogs->ask(PageDialogKind::Alert, msg, [&] { QWebEnginePage::javaScriptAlert(securityOrigin, msg); });
}

bool BrowserPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    // The engine asks its leave-page question as a confirmation too.
    const PageDialogKind kind = isLeavePageQuestion(msg) ? PageDialogKind::LeavePage : PageDialogKind::Confirm;
    return m_dialogs->ask(kind, kind == PageDialogKind::Confirm ? msg : QString(),
                          [&] { return QWebEnginePage::javaScriptConfirm(securityOrigin, msg); });
}

bool BrowserPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                                   QString *result)
{
    return m_dialogs->ask(PageDialogKind::Prompt, msg, [&] {
        return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
    });
}

QStringList BrowserPage::chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                                     const QStringList &acceptedMimeTypes)
{
    return m_dialogs->ask(PageDialogKind::FileChooser, QString(), [&] {
        return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
    });
}

QWebEngineProfile *createProgramProfile(QObject *parent)
{
    // A named profile keeps cookies and cache on disk under the user's data folder.
    return new QWebEngineProfile(QStringLiteral("Brambleworx"), parent);
}

} // namespace bw::browser
