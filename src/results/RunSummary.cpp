/*
 * Builds the words the window shows for verdicts: the word for one verdict, a tooltip note that
 * adds the deciding reason and the evidence, and the one-line count of a run's verdicts for the
 * status bar. The summary and the note both take their words from verdictWord, so the window uses
 * the same word for a verdict everywhere.
 */
#include "results/RunSummary.h"

#include <QStringList>

namespace bw::results {

QString verdictWord(verdicts::Verdict verdict)
{
    switch (verdict) {
    case verdicts::Verdict::Pending:
        return QStringLiteral("Checking");
    case verdicts::Verdict::Listed:
        return QStringLiteral("Listed");
    case verdicts::Verdict::NotListed:
        return QStringLiteral("Not listed");
    case verdicts::Verdict::Blocked:
        return QStringLiteral("Blocked");
    case verdicts::Verdict::Error:
        return QStringLiteral("Error");
    case verdicts::Verdict::Unknown:
        return QStringLiteral("Unknown");
    }
    // Reached only for a value outside the listed enumerators; it gives an empty word.
    return {};
}

QString verdictNote(const verdicts::PageVerdict &verdict)
{
    // Evidence longer than this is cut to 299 characters plus an ellipsis: 500 characters of
    // evidence become 300 in all.
    constexpr qsizetype longestEvidence = 300;
    QString note = verdictWord(verdict.verdict);
    if (!verdict.reason.isEmpty())
        note += QStringLiteral(": ") + verdict.reason;
    if (!verdict.evidence.isEmpty()) {
        // simplified() folds newlines and runs of blanks, so the evidence stays on the one line
        // below the verdict.
        const QString evidence = verdict.evidence.simplified();
        note += QLatin1Char('\n')
            + (evidence.size() > longestEvidence ? evidence.left(longestEvidence - 1) + QChar(0x2026) : evidence);
    }
    return note;
}

QString runSummaryText(const QList<verdicts::Verdict> &verdicts)
{
    if (verdicts.isEmpty())
        return {};
    QStringList parts;
    // These four are always listed, zeros included: a list of two Listed and one Error gives
    // "Listed 2, Not listed 0, Blocked 0, Error 1".
    for (const verdicts::Verdict verdict : {verdicts::Verdict::Listed, verdicts::Verdict::NotListed, verdicts::Verdict::Blocked, verdicts::Verdict::Error})
        parts << verdictWord(verdict) + QLatin1Char(' ') + QString::number(verdicts.count(verdict));
    // Unknown and Pending are added only when their count is not zero.
    for (const verdicts::Verdict verdict : {verdicts::Verdict::Unknown, verdicts::Verdict::Pending}) {
        if (const qsizetype count = verdicts.count(verdict))
            parts << verdictWord(verdict) + QLatin1Char(' ') + QString::number(count);
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace bw::results
