#include "verdicts/ResultRows.h"

#include "verdicts/TermMatch.h"
#include "verdicts/VerdictPhrases.h"

#include <algorithm>

namespace bw::verdicts {

namespace {

bool hasLetters(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

// A description rather than a name: a sentence ("Notes for writers, synced.") or
// more words than names run to.
bool isSentence(const QString &text)
{
    constexpr qsizetype longestName = 12;
    const qsizetype words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    static const QString stops = QStringLiteral(".!?\u2026\u3002");
    const QString trimmed = text.trimmed();
    return words > longestName || (words >= 3 && !trimmed.isEmpty() && stops.contains(trimmed.back()));
}

bool saysMoreThanDetails(const RowCell &cell)
{
    const QString text = normaliseText(cell.text);
    return hasLetters(text) && !consistsOf(text, PhraseFamily::RowDetail);
}

} // namespace

const RowCell *namingCell(const ResultRow &row)
{
    const auto first = [&row](auto &&names) -> const RowCell * {
        const auto found = std::find_if(row.cells.cbegin(), row.cells.cend(), names);
        return found == row.cells.cend() ? nullptr : &*found;
    };
    if (const RowCell *named = first([](const RowCell &cell) { return cell.name && saysMoreThanDetails(cell); }))
        return named;
    if (const RowCell *inNameColumn = first([](const RowCell &cell) {
            return !cell.part && saysMoreThanDetails(cell) && consistsOf(normaliseText(cell.column), PhraseFamily::NameColumn);
        }))
        return inNameColumn;
    if (const RowCell *linked = first([](const RowCell &cell) { return cell.link && saysMoreThanDetails(cell); }))
        return linked;
    // No link says more than details: words beside them on their line are the
    // row's name ("Café Notes 3.2 <a>NFO</a> <a>⬇</a>"), not a piece of a sentence.
    return first([](const RowCell &cell) { return !cell.link && saysMoreThanDetails(cell) && !isSentence(cell.text); });
}

QString rowName(const ResultRow &row)
{
    const RowCell *cell = namingCell(row);
    return cell ? cell->text : QString();
}

} // namespace bw::verdicts
