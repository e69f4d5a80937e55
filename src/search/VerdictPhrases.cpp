/*
 * Loads each phrase family's built-in tab-separated file once, keeping every phrase in its written
 * and normalised forms, and finds the first phrase of a family that a text contains. familyFiles
 * must list the files in the enum's order, since a family's number indexes it.
 */
#include "search/VerdictPhrases.h"

#include "search/TermMatch.h"

#include <QFile>

#include <array>

namespace bw::search {

namespace {

constexpr std::array familyFiles {
    "no-results", "challenge", "refusal", "rate-limit", "not-found", "echo", "placeholder",
};

QList<Phrase> load(PhraseFamily family)
{
    QFile file(QStringLiteral(":/verdict-phrases/%1.tsv").arg(QLatin1String(familyFiles[static_cast<size_t>(family)])));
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
        // section(tab, 1) drops the first column and keeps everything after the first tab, tabs
        // included; a line with no tab gives an empty phrase, which is skipped.
        const QString written = line.section(QLatin1Char('\t'), 1).trimmed();
        const QString normalised = normaliseText(written);
        if (!normalised.isEmpty())
            found.append({written, normalised});
    }
    return found;
}

const QList<Phrase> &phrases(PhraseFamily family)
{
    // The function-local static loads every family on the first call, initialised once even across
    // threads, and keeps them for the program's life.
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
    for (const Phrase &phrase : phrases(family)) {
        if (containsWords(text, phrase.normalised))
            return phrase.written;
    }
    return {};
}

} // namespace bw::search
