/*
 * Decides whether a tab shows what its page asks for or answers it for the user, and words the
 * tab's notices and sign-in questions. dialogHandling and quietAnswer make the choice, and
 * dialogNotice and tabToolTip turn a quiet answer into text for the tab. SignInGuard and
 * DialogLoopGuard hold the only state: the realms answered since the last load, and the time and
 * count of the dialogs asked in a row.
 */
#include "browser/PageDialogRules.h"

#include <QRegularExpression>

namespace bw::browser {

namespace {

// A longer detail keeps its first 77 characters and ends in "...", so it is 80 characters in all.
constexpr qsizetype noticeDetailLimit = 80;

QString shortDetail(const QString &detail)
{
    // Each run of whitespace, line breaks included, becomes one space, so "a\n\n  b" reads "a b";
    // the text is trimmed before it is cut.
    static const QRegularExpression lineBreaks(QStringLiteral("\\s+"));
    QString flat = detail;
    flat.replace(lineBreaks, QStringLiteral(" "));
    flat = flat.trimmed();
    if (flat.size() > noticeDetailLimit)
        flat = flat.left(noticeDetailLimit - 3) + QStringLiteral("...");
    return flat;
}

} // namespace

DialogHandling dialogHandling(bool tabInFront, bool batchRunning, bool askingInALoop)
{
    // The dialog is shown only when all three conditions hold, and any one failing answers it
    // quietly.
    return tabInFront && !batchRunning && !askingInALoop ? DialogHandling::Show : DialogHandling::AnswerQuietly;
}

bool quietAnswer(PageDialogKind kind)
{
    return kind == PageDialogKind::Alert || kind == PageDialogKind::LeavePage;
}

bool isLeavePageQuestion(const QString &confirmText)
{
    return confirmText
        == QLatin1String("Are you sure you want to leave this page? Changes that you made may not be saved.");
}

QString dialogNotice(PageDialogKind kind, const QString &detail)
{
    QString notice;
    switch (kind) {
    case PageDialogKind::Alert:
        notice = QStringLiteral("Message from the page, acknowledged");
        break;
    case PageDialogKind::Confirm:
        notice = QStringLiteral("Question from the page, cancelled");
        break;
    case PageDialogKind::Prompt:
        notice = QStringLiteral("Input asked by the page, cancelled");
        break;
    case PageDialogKind::LeavePage:
        notice = QStringLiteral("Leave-page question, left the page");
        break;
    case PageDialogKind::Authentication:
        notice = QStringLiteral("Sign-in asked, cancelled");
        break;
    case PageDialogKind::FileChooser:
        notice = QStringLiteral("File choice asked, cancelled");
        break;
    case PageDialogKind::Permission:
        notice = QStringLiteral("Permission asked, refused");
        break;
    case PageDialogKind::Certificate:
        notice = QStringLiteral("Invalid certificate, page refused");
        break;
    }
    const QString shown = shortDetail(detail);
    // A detail that is empty or only whitespace leaves the bare notice, with no trailing colon.
    return shown.isEmpty() ? notice : notice + QStringLiteral(": ") + shown;
}

QString signInQuestion(const QUrl &url, const QString &realm)
{
    // Only the scheme, host and port are kept, so user info, path and query never reach the
    // question.
    const QString server = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                                        | QUrl::RemoveFragment)
                               .toDisplayString();
    QString question = server + QStringLiteral(" asks you to sign in.");
    const QString words = shortDetail(realm);
    if (!words.isEmpty())
        question += QStringLiteral("\nThe site says: \"%1\"").arg(words);
    // Any scheme other than https, in any letter case, gets the warning.
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        question += QStringLiteral("\n\nYour connection to this site is not private.");
    return question;
}

namespace {

QString realmKey(const QUrl &url, const QString &realm)
{
    const QUrl server = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                                     | QUrl::RemoveFragment);
    // The line break keeps the server and the realm apart, so each pair of server and realm gets
    // its own key.
    return server.toString() + QLatin1Char('\n') + realm;
}

} // namespace

bool SignInGuard::mayAsk(const QUrl &url, const QString &realm) const
{
    return !m_answered.contains(realmKey(url, realm));
}

void SignInGuard::answered(const QUrl &url, const QString &realm)
{
    m_answered.insert(realmKey(url, realm));
}

QString tabToolTip(const QString &title, const QString &notice)
{
    if (notice.isEmpty())
        return title;
    return title.isEmpty() ? notice : title + QLatin1Char('\n') + notice;
}

bool DialogLoopGuard::admits(qint64 nowMs)
{
    // Example: if the last answer came at 1000 ms, a dialog asked at 2500 ms is 1500 ms later,
    // under 2000, and counts on in the row. One asked at 3000 ms or later starts a new row at 1.
    // Before any answer, -1 marks that there is no row yet.
    const bool repeat = m_lastAnsweredAt >= 0 && nowMs - m_lastAnsweredAt < repeatGapMs;
    m_inARow = repeat ? m_inARow + 1 : 1;
    // The fourth dialog of a row is refused, and so is each one after it. The count also grows for
    // dialogs refused here.
    return m_inARow <= limit;
}

void DialogLoopGuard::answered(qint64 nowMs)
{
    m_lastAnsweredAt = nowMs;
}

} // namespace bw::browser
