#pragma once

#include "browser/PageDialogRules.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <type_traits>

class QAuthenticator;
class QWebEngineCertificateError;

namespace bw::browser {

class BrowserPage;

// Where the tab of a page stands when the page asks for a dialog.
struct DialogContext
{
    bool tabInFront = false;
    bool batchRunning = false;
};

// What one tab's page asks the program to show. Script dialogs, the file chooser
// and a server's sign-in are shown while the tab is in front and no batch search
// runs; otherwise, and when the page asks in a loop, they are answered quietly. A
// sign-in is asked once per realm (SignInGuard). Proxy sign-ins and permissions are
// always refused: the program has no dialog for them. An invalid certificate is
// refused without a word on a silent page; otherwise the user is asked once the
// engine's callback has returned, unless a batch runs, which refuses it. Every
// answer given for the user leaves a notice for the tab.
class PageDialogs : public QObject
{
    Q_OBJECT

public:
    // page: the page whose questions these are; it owns this object.
    explicit PageDialogs(BrowserPage *page);

    // Tells where the tab stands; until set, and once unset when the tab closes,
    // the tab counts as in the back and asks nothing about certificates.
    void setContext(std::function<DialogContext()> context) { m_context = std::move(context); }

    // A dialog of the page: runs show (the engine's own dialog) and returns its
    // answer when the user is to see it; otherwise returns the quiet answer
    // (quietAnswer for yes/no questions, an empty value for the rest).
    template<typename Show>
    std::invoke_result_t<Show> ask(PageDialogKind kind, const QString &detail, Show show)
    {
        using Answer = std::invoke_result_t<Show>;
        if (!shows(kind, detail)) {
            if constexpr (std::is_same_v<Answer, bool>)
                return quietAnswer(kind);
            else
                return Answer();
        }
        // The dialog runs an event loop of its own, in which the tab may close.
        const QPointer<PageDialogs> alive(this);
        struct Answered
        {
            const QPointer<PageDialogs> &dialogs;
            ~Answered()
            {
                if (dialogs)
                    dialogs->m_loopGuard.answered(dialogs->m_clock.elapsed());
            }
        } answered {alive};
        return show();
    }

    // The last quiet answer's notice; empty while there was none.
    const QString &notice() const { return m_notice; }

Q_SIGNALS:
    void noticeChanged(const QString &notice);

private:
    bool shows(PageDialogKind kind, const QString &detail);
    void signIn(const QUrl &url, QAuthenticator *authenticator);
    void certificateError(QWebEngineCertificateError error);
    void askAboutCertificate(QWebEngineCertificateError error);
    void noteQuietAnswer(PageDialogKind kind, const QString &detail);

    BrowserPage *m_page;
    std::function<DialogContext()> m_context;
    DialogLoopGuard m_loopGuard;
    SignInGuard m_signIns;
    QElapsedTimer m_clock;
    QString m_notice;
};

} // namespace bw::browser
