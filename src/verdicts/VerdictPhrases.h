#pragma once

#include <QString>
#include <QList>

namespace bw::verdicts {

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
    Forwarding,  // the page says it will reload itself or send the visitor on
    SearchWording, // the words a result page heads itself with ("search", "results", "for")
    RowDetail,   // what a result row says besides its name: actions, sizes, dates
    NameColumn,  // the heading of a listing's column of names
};

struct Phrase
{
    QString written;    // as the list has it, to show as evidence
    QString normalised; // as normaliseText gives it, to match
};

// The family's phrases.
const QList<Phrase> &phrases(PhraseFamily family);

// Phrases from one file's text: lines of language, a tab and the phrase; blank
// lines and lines starting with "#" are skipped.
QList<Phrase> parsePhrases(const QString &text);

// The first phrase of the family that occurs in text (normalised) as whole words,
// as written in its list; empty when none does. Normalising drops marks that
// change a word in some scripts (a kana's voicing, the breve of "й"), so what is
// shown is the list's own spelling.
QString foundPhrase(const QString &text, PhraseFamily family);

// True when text (normalised) is made of the family's phrases alone, besides
// numbers and signs: at least one phrase, and no other letters. Numbers glued to
// words ("3d", "12MB") count apart from them.
bool consistsOf(const QString &text, PhraseFamily family);

} // namespace bw::verdicts
