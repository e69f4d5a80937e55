/*
 * Puts verdicts into words for a person to read: a single verdict, a verdict with its reason and
 * evidence, and a count of each verdict in a run.
 */
#include "search/RunSummary.h"

#include <QStringList>

namespace bw::search {

QString verdictWord(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pending:
        return QStringLiteral("Checking");
    case Verdict::Listed:
        return QStringLiteral("Listed");
    case Verdict::NotListed:
        return QStringLiteral("Not listed");
    case Verdict::Blocked:
        return QStringLiteral("Blocked");
    case Verdict::Error:
        return QStringLiteral("Error");
    case Verdict::Unknown:
        return QStringLiteral("Unknown");
    }
    // Reached only for a value outside the enum, which yields an empty word.
    return {};
}

QString verdictNote(const PageVerdict &verdict)
{
    // The evidence has its runs of whitespace collapsed to single spaces. It is then cut to 300
    // characters: 299 characters of text followed by an ellipsis.
    constexpr qsizetype longestEvidence = 300;
    QString note = verdictWord(verdict.verdict);
    if (!verdict.reason.isEmpty())
        note += QStringLiteral(": ") + verdict.reason;
    if (!verdict.evidence.isEmpty()) {
        const QString evidence = verdict.evidence.simplified();
        note += QLatin1Char('\n')
            + (evidence.size() > longestEvidence ? evidence.left(longestEvidence - 1) + QChar(0x2026) : evidence);
    }
    return note;
}

QString runSummaryText(const QList<Verdict> &verdicts)
{
    if (verdicts.isEmpty())
        return {};
    QStringList parts;
    // The four settled verdicts always appear, even at 0, while Unknown and Checking appear only
    // when some site has them. Example: Listed, Listed, Unknown gives "Listed 2, Not listed 0,
    // Blocked 0, Error 0, Unknown 1".
    for (const Verdict verdict : {Verdict::Listed, Verdict::NotListed, Verdict::Blocked, Verdict::Error})
        parts << verdictWord(verdict) + QLatin1Char(' ') + QString::number(verdicts.count(verdict));
    for (const Verdict verdict : {Verdict::Unknown, Verdict::Pending}) {
        if (const qsizetype count = verdicts.count(verdict))
            parts << verdictWord(verdict) + QLatin1Char(' ') + QString::number(count);
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace bw::search
