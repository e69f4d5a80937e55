#include "browser/PageDialogs.h"

#include "browser/BrowserPage.h"
#include "browser/BrowserRules.h"
#include "common/ProgramInfo.h"
#include "common/Prompt.h"

#include <QAuthenticator>
#include <QMetaEnum>
#include <QWebEngineCertificateError>

namespace bw::browser {

PageDialogs::PageDialogs(BrowserPage *page)
    : QObject(page)
    , m_page(page)
{
    m_clock.start();
    connect(page, &QWebEnginePage::authenticationRequired, this, &PageDialogs::signIn);
    connect(page, &QWebEnginePage::loadFinished, this, [this] { m_signIns.pageLoaded(); });
    // Only a null authenticator cancels a sign-in: one left as it comes is sent
    // with empty credentials, which such a server refuses again, in a loop.
    connect(page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &, QAuthenticator *authenticator, const QString &proxyHost) {
                *authenticator = QAuthenticator();
                noteQuietAnswer(PageDialogKind::Authentication, proxyHost);
            });
    connect(page, &QWebEnginePage::featurePermissionRequested, this,
            [this, page](const QUrl &origin, QWebEnginePage::Feature feature) {
                page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                noteQuietAnswer(PageDialogKind::Permission,
                       QString::fromLatin1(QMetaEnum::fromType<QWebEnginePage::Feature>().valueToKey(feature)));
            });
    connect(page, &QWebEnginePage::certificateError, this, &PageDialogs::certificateError);
}

bool PageDialogs::shows(PageDialogKind kind, const QString &detail)
{
    const qint64 now = m_clock.elapsed();
    const bool inALoop = !m_loopGuard.admits(now);
    const DialogContext context = m_context ? m_context() : DialogContext();
    if (dialogHandling(context.tabInFront, context.batchRunning, inALoop) == DialogHandling::Show)
        return true;
    m_loopGuard.answered(now);
    noteQuietAnswer(kind, detail);
    return false;
}

void PageDialogs::signIn(const QUrl &url, QAuthenticator *authenticator)
{
    // Only a null authenticator cancels a sign-in: one left as it comes is sent
    // with empty credentials, which such a server refuses again, in a loop.
    const QString realm = authenticator->realm();
    if (!m_signIns.mayAsk(url, realm)) {
        *authenticator = QAuthenticator();
        noteQuietAnswer(PageDialogKind::Authentication, url.toDisplayString());
        return;
    }
    if (!shows(PageDialogKind::Authentication, url.toDisplayString())) {
        *authenticator = QAuthenticator();
        return;
    }
    // The engine waits for the answer, so the question is asked inside its signal;
    // the tab may close meanwhile.
    const QPointer<PageDialogs> alive(this);
    const std::optional<Prompt::SignIn> answer = askSignIn(signInQuestion(url, realm), program::productName);
    if (!alive)
        return;
    m_loopGuard.answered(m_clock.elapsed());
    m_signIns.answered(url, realm);
    if (!answer) {
        *authenticator = QAuthenticator();
        return;
    }
    authenticator->setUser(answer->userName);
    authenticator->setPassword(answer->password);
}

void PageDialogs::certificateError(QWebEngineCertificateError error)
{
    if (certificateAction(m_page->isSilent(), error.isOverridable()) == CertificateAction::Refuse) {
        error.rejectCertificate();
        return;
    }
    // A question here would run a modal loop inside the engine's callback. Queued
    // on this object, it is dropped with the tab when the tab closes first.
    error.defer();
    QMetaObject::invokeMethod(
        this, [this, error] { askAboutCertificate(error); }, Qt::QueuedConnection);
}

void PageDialogs::askAboutCertificate(QWebEngineCertificateError error)
{
    const QString host = error.url().host();
    if (!m_context) {
        error.rejectCertificate();
        return;
    }
    if (m_context().batchRunning) {
        error.rejectCertificate();
        noteQuietAnswer(PageDialogKind::Certificate, host);
        return;
    }
    const QPointer<PageDialogs> alive(this);
    const bool accepted = askYesNo(
        QStringLiteral("The security certificate of %1 is not valid:\n%2\n\nDo you want to open the page anyway?")
            .arg(host, error.description()),
        program::productName);
    // The tab may have closed while the question was open; its page is gone then.
    if (!alive)
        return;
    if (accepted)
        error.acceptCertificate();
    else
        error.rejectCertificate();
}

void PageDialogs::noteQuietAnswer(PageDialogKind kind, const QString &detail)
{
    m_notice = dialogNotice(kind, detail);
    Q_EMIT noticeChanged(m_notice);
}

} // namespace bw::browser
