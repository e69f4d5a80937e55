#pragma once

#include <QString>
#include <QStringList>

namespace bw::search {

// The families of wording the verdict rules look for, each kept as data in
// data/verdict-phrases/<family>.tsv and built into the program.
enum class PhraseFamily {
    NoResults,   // the site says its search found nothing
    Challenge,   // a browser check that passes by itself
    Refusal,     // a captcha or block notice
    RateLimit,   // the client is asked to slow down
    NotFound,    // the address itself does not exist
    Echo,        // a link or text that only repeats the search
    Placeholder, // results are still being fetched
};

// The family's phrases, normalised as normaliseText does.
const QStringList &phrases(PhraseFamily family);

// Phrases from one file's text: lines of language, a tab and the phrase; blank
// lines and lines starting with "#" are skipped.
QStringList parsePhrases(const QString &text);

// The first phrase of the family that occurs in text (normalised) as whole words, or empty.
QString foundPhrase(const QString &text, PhraseFamily family);

} // namespace bw::search
