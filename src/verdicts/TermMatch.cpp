/*
 * Brings page text and names into one comparable form and finds terms in it as whole words.
 * normaliseName splits slugs and camel case and then hands over to normaliseText. containsWords
 * and withoutWords both rest on findWords, whose border test is dropped for scripts written
 * without blanks.
 */
#include "verdicts/TermMatch.h"

namespace bw::verdicts {

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber();
}

// Han, kana and Thai run their words together, so a term written in them may sit inside a longer
// run and still count.
bool writtenWithoutBlanks(QChar c)
{
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Thai:
        return true;
    default:
        return false;
    }
}

bool needsBorder(QChar c)
{
    return isWordCharacter(c) && !writtenWithoutBlanks(c);
}

// The position of the first whole-word occurrence at or after from, or -1.
qsizetype findWords(const QString &haystack, const QString &needle, qsizetype from)
{
    // Also keeps withoutWords from looping on an empty needle.
    if (needle.isEmpty())
        return -1;
    // A needle that starts or ends with a sign ("C++") needs no boundary on that side.
    const bool boundaryBefore = needsBorder(needle.front());
    // For "c++", the leading "c" needs a border but the trailing "+" does not, so "c++11" matches
    // at 0.
    const bool boundaryAfter = needsBorder(needle.back());
    // A rejected hit restarts one character later: in "cafes cafe", "cafe" at 0 fails because "s"
    // follows, and the hit at 6 is returned.
    for (qsizetype at = haystack.indexOf(needle, from); at >= 0; at = haystack.indexOf(needle, at + 1)) {
        const qsizetype end = at + needle.size();
        // The neighbour is tested with isWordCharacter, not needsBorder, so a Han letter right
        // before a Latin needle still blocks the match.
        const bool startsWord = !boundaryBefore || at == 0 || !isWordCharacter(haystack.at(at - 1));
        const bool endsWord = !boundaryAfter || end == haystack.size() || !isWordCharacter(haystack.at(end));
        if (startsWord && endsWord)
            return at;
    }
    return -1;
}

// Pages write "can’t" as often as "can't", „this“ and «this» as often as "this",
// and a dash as any of several: each family of signs is one sign to the rules.
QChar typographicFold(QChar c)
{
    switch (c.unicode()) {
    case u'\u2018': case u'\u2019': case u'\u201a': case u'\u201b': case u'\u2032': case u'`':
        return u'\'';
    case u'\u201c': case u'\u201d': case u'\u201e': case u'\u201f': case u'\u00ab': case u'\u00bb':
    case u'\u2039': case u'\u203a': case u'\u300c': case u'\u300d': case u'\u300e': case u'\u300f': case u'\u301d':
    case u'\u301e':
        return u'"';
    case u'\u2010': case u'\u2011': case u'\u2012': case u'\u2013': case u'\u2014': case u'\u2015': case u'\u2212':
        return u'-';
    default:
        return c;
    }
}

} // namespace

QString normaliseText(const QString &text)
{
    // Compatibility decomposition splits "é" into "e" plus a combining mark, which the loop then
    // drops, and turns ligatures such as "ﬁ" into plain letters.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Other_Format)
            continue;
        kept.append(typographicFold(c));
    }
    // simplified trims the ends and turns each run of whitespace into a single space.
    return kept.toCaseFolded().simplified();
}

QString normaliseName(const QString &name)
{
    QString split;
    split.reserve(name.size() + 8);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // "cafe-notes" becomes "cafe notes", but in "a--b" neither dash has a letter or digit on
        // both sides, so both stay.
        const bool between = i > 0 && i + 1 < name.size() && name.at(i - 1).isLetterOrNumber()
            && name.at(i + 1).isLetterOrNumber();
        if (between && (c == u'-' || c == u'_' || c == u'.' || c == u'+')) {
            split.append(QLatin1Char(' '));
            continue;
        }
        // "CafeNotes" becomes "Cafe Notes"; "HTML" stays whole, since no small letter comes before
        // any of its capitals.
        if (i > 0 && c.isUpper() && name.at(i - 1).isLower())
            split.append(QLatin1Char(' '));
        split.append(c);
    }
    return normaliseText(split);
}

bool containsWords(const QString &haystack, const QString &needle)
{
    return findWords(haystack, needle, 0) >= 0;
}

QString withoutWords(const QString &haystack, const QString &needle)
{
    QString rest = haystack;
    // Each hit becomes one space, so its neighbours stay apart, and the result is not simplified
    // again: removing "notes" from "cafe notes free" gives "cafe   free".
    for (qsizetype at = findWords(rest, needle, 0); at >= 0; at = findWords(rest, needle, at))
        rest.replace(at, needle.size(), QStringLiteral(" "));
    return rest;
}

} // namespace bw::verdicts
