#pragma once

#include <QtGlobal>
#include <QSet>
#include <QString>
#include <QUrl>

// How a tab answers what its page asks the program to show, as plain functions.
namespace bw::browser {

// What a page can ask the program to show.
enum class PageDialogKind {
    Alert,
    Confirm,
    Prompt,
    LeavePage,      // "leave this page?" before the page unloads
    Authentication, // a sign-in asked by a server or a proxy
    FileChooser,
    Permission,     // notifications, location, camera and the like
    Certificate,    // whether to open a page despite its invalid certificate
};

enum class DialogHandling {
    Show,          // the user sees the dialog
    AnswerQuietly, // answered for the user, as a browser answers a tab in the back
};

// A tab shows its page's dialogs only while it is in front, no batch search runs
// and the page has not been caught asking in a loop.
DialogHandling dialogHandling(bool tabInFront, bool batchRunning, bool askingInALoop);

// The answer given for the user: alerts are acknowledged and leaving the page is
// allowed (true); confirmations, prompts, sign-ins, file choosers, permissions and
// invalid certificates are cancelled or refused (false).
bool quietAnswer(PageDialogKind kind);

// The engine puts the leave-page question to the program as a confirmation with
// this text.
bool isLeavePageQuestion(const QString &confirmText);

// One short line for the tab saying what its page asked and how it was answered.
// detail: the page's message, the address of a sign-in or the permission asked
// for; line breaks are flattened and a long detail is cut.
QString dialogNotice(PageDialogKind kind, const QString &detail);

// A tab's tooltip: the page title, and below it the notice when there is one.
QString tabToolTip(const QString &title, const QString &notice);

// The sign-in question for a server at url that names its realm: the server, the
// realm as the server words it (on one line, cut when long), and a warning when
// the connection is not encrypted.
QString signInQuestion(const QUrl &url, const QString &realm);

// A page asks for a sign-in once per realm, a realm being the server (scheme, host
// and port) with the realm's name. A second question for a realm already answered
// means the server refused the answer; it is cancelled rather than asked again in a
// loop, until the page finishes loading. An answer the server took is the engine's
// to reuse: it signs the page's next requests to that realm in without asking.
class SignInGuard
{
public:
    bool mayAsk(const QUrl &url, const QString &realm) const;
    // The user answered for the realm, with a user name and password or by cancelling.
    void answered(const QUrl &url, const QString &realm);
    // The page finished loading: its next sign-in question is a new one.
    void pageLoaded() { m_answered.clear(); }

private:
    QSet<QString> m_answered;
};

// Stops a page that asks in a loop. A dialog asked less than repeatGapMs after
// the page's previous one was answered follows it in a row; a page gets at most
// `limit` dialogs in a row, later ones are answered quietly until it pauses for
// repeatGapMs. Times are milliseconds of a steady clock.
class DialogLoopGuard
{
public:
    static constexpr int limit = 3;
    static constexpr qint64 repeatGapMs = 2'000;

    // A dialog is asked at nowMs: false when the page is asking in a loop.
    bool admits(qint64 nowMs);
    // The dialog asked last was answered at nowMs, by the user or quietly.
    void answered(qint64 nowMs);

private:
    qint64 m_lastAnsweredAt = -1;
    int m_inARow = 0;
};

} // namespace bw::browser
