/*
 * Loads the phrase lists the verdict rules look for, one TSV resource per PhraseFamily. Each list
 * is parsed into written and normalised forms and cached for the program's life. foundPhrase asks
 * whether any phrase occurs in a text; consistsOf asks whether a text is made of phrases and
 * nothing else with letters.
 */
#include "verdicts/VerdictPhrases.h"

#include "verdicts/TermMatch.h"

#include <QFile>

#include <algorithm>
#include <array>

namespace bw::verdicts {

namespace {

// The order must follow PhraseFamily's enumerators, since a family's value indexes this array.
constexpr std::array familyFiles {
    "no-results", "challenge", "refusal", "rate-limit", "not-found", "echo", "placeholder",
    "forwarding", "search-wording", "row-details", "name-columns",
};

QList<Phrase> load(PhraseFamily family)
{
    QFile file(QStringLiteral(":/verdict-phrases/%1.tsv").arg(QLatin1String(familyFiles[static_cast<size_t>(family)])));
    // A missing resource ends the program through qFatal.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("the verdict phrases are missing from the program: %s", qPrintable(file.fileName()));
    return parsePhrases(QString::fromUtf8(file.readAll()));
}

} // namespace

QList<Phrase> parsePhrases(const QString &text)
{
    QList<Phrase> found;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the text after the first tab is the phrase. A line without a tab gives an empty
        // text and is dropped below.
        const QString written = line.section(QLatin1Char('\t'), 1).trimmed();
        const QString normalised = normaliseText(written);
        if (!normalised.isEmpty())
            found.append({written, normalised});
    }
    return found;
}

const QList<Phrase> &phrases(PhraseFamily family)
{
    // The static initialiser loads every family at once, the first time any family is asked for.
    static const std::array<QList<Phrase>, familyFiles.size()> all = [] {
        std::array<QList<Phrase>, familyFiles.size()> loaded;
        for (size_t i = 0; i < familyFiles.size(); ++i)
            loaded[i] = load(static_cast<PhraseFamily>(i));
        return loaded;
    }();
    return all[static_cast<size_t>(family)];
}

QString foundPhrase(const QString &text, PhraseFamily family)
{
    // Returns the first phrase in file order that occurs, in its written form.
    for (const Phrase &phrase : phrases(family)) {
        if (containsWords(text, phrase.normalised))
            return phrase.written;
    }
    return {};
}

bool consistsOf(const QString &text, PhraseFamily family)
{
    QString rest;
    rest.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A space goes where digits meet letters: "32bit" becomes "32 bit" and "v2" becomes "v 2",
        // so whole-word phrases can match either half.
        if (i > 0 && text.at(i).isDigit() != text.at(i - 1).isDigit() && text.at(i).isLetterOrNumber()
            && text.at(i - 1).isLetterOrNumber())
            rest.append(QLatin1Char(' '));
        rest.append(text.at(i));
    }
    // Longer phrases first: "magnet link" goes whole before "magnet" leaves "link" behind.
    static const std::array<QList<Phrase>, familyFiles.size()> longestFirst = [] {
        std::array<QList<Phrase>, familyFiles.size()> sorted;
        for (size_t i = 0; i < familyFiles.size(); ++i) {
            sorted[i] = phrases(static_cast<PhraseFamily>(i));
            std::stable_sort(sorted[i].begin(), sorted[i].end(), [](const Phrase &a, const Phrase &b) {
                return a.normalised.size() > b.normalised.size();
            });
        }
        return sorted;
    }();
    // At least one phrase must have matched, so a text of only digits or signs is false.
    bool found = false;
    for (const Phrase &phrase : longestFirst[static_cast<size_t>(family)]) {
        const QString without = withoutWords(rest, phrase.normalised);
        found = found || without != rest;
        rest = without;
    }
    return found && std::none_of(rest.cbegin(), rest.cend(), [](QChar c) { return c.isLetter(); });
}

} // namespace bw::verdicts
