#pragma once

#include <QString>

namespace bw::verdicts {

// Text in the form the verdict rules compare: compatibility decomposition with
// the accents dropped, letter case folded, invisible format characters (soft
// hyphens, zero-width spaces) removed, typographic apostrophes, quotes and dashes
// folded to ' " and -, and every run of blanks one space, trimmed.
QString normaliseText(const QString &text);

// A name as the verdict rules compare names and address slugs: the hyphens,
// underscores, dots and plus signs between letters or digits, and the step from
// a small letter to a capital ("CafeNotes"), split words; then normaliseText.
QString normaliseName(const QString &name);

// True when needle occurs in haystack as whole words: not glued to a letter or
// digit on either side. Both are expected normalised; an empty needle never occurs.
bool containsWords(const QString &haystack, const QString &needle);

// Removes every whole-word occurrence of needle from haystack (both normalised).
QString withoutWords(const QString &haystack, const QString &needle);

} // namespace bw::verdicts
