/*
 * Decides whether a challenge widget stands in the way of the page. Hidden widgets, widgets inside
 * dialogs, password fields and text areas are ruled out, and so are widgets whose form words name
 * a purpose such as login, sign-up, comments, contact or subscription.
 */
#include "verdicts/ChallengeWidgets.h"

#include "verdicts/TermMatch.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace bw::verdicts {

namespace {

// The words of a form's id, classes, name and target ("signup-form", "/wp-comments-post.php").
bool namesAnotherPurpose(const QString &formWords)
{
    static const QStringList purposes {
        QStringLiteral("login"),    QStringLiteral("log"),       QStringLiteral("signin"),   QStringLiteral("sign"),
        QStringLiteral("signup"),   QStringLiteral("register"),  QStringLiteral("registration"), QStringLiteral("account"),
        QStringLiteral("join"),     QStringLiteral("password"),  QStringLiteral("comment"),  QStringLiteral("comments"),
        QStringLiteral("reply"),    QStringLiteral("review"),    QStringLiteral("contact"),  QStringLiteral("feedback"),
        QStringLiteral("newsletter"), QStringLiteral("subscribe"),
    };
    static const QRegularExpression notLetters(QStringLiteral("[^\\p{L}\\p{N}]+"));
    // The normalised text is split on runs of anything but letters and digits, so each word is
    // compared whole against the list rather than as a substring.
    const QStringList words = normaliseName(formWords).split(notLetters, Qt::SkipEmptyParts);
    return std::any_of(words.cbegin(), words.cend(), [](const QString &word) { return purposes.contains(word); });
}

} // namespace

// Every condition must hold; failing any one of them gives false.
bool standsInTheWay(const ChallengeWidget &widget)
{
    return widget.shown && !widget.inDialog && !widget.password && !widget.textArea
        && !namesAnotherPurpose(widget.formWords);
}

} // namespace bw::verdicts
