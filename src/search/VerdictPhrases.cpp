#include "search/VerdictPhrases.h"

#include "search/TermMatch.h"

#include <QFile>

#include <array>

namespace bw::search {

namespace {

constexpr std::array familyFiles {
    "no-results", "challenge", "refusal", "rate-limit", "not-found", "echo", "placeholder",
};

QStringList load(PhraseFamily family)
{
    QFile file(QStringLiteral(":/verdict-phrases/%1.tsv").arg(QLatin1String(familyFiles[static_cast<size_t>(family)])));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("the verdict phrases are missing from the program: %s", qPrintable(file.fileName()));
    return parsePhrases(QString::fromUtf8(file.readAll()));
}

} // namespace

QStringList parsePhrases(const QString &text)
{
    QStringList found;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString phrase = normaliseText(line.section(QLatin1Char('\t'), 1));
        if (!phrase.isEmpty())
            found.append(phrase);
    }
    return found;
}

const QStringList &phrases(PhraseFamily family)
{
    static const std::array<QStringList, familyFiles.size()> all = [] {
        std::array<QStringList, familyFiles.size()> loaded;
        for (size_t i = 0; i < familyFiles.size(); ++i)
            loaded[i] = load(static_cast<PhraseFamily>(i));
        return loaded;
    }();
    return all[static_cast<size_t>(family)];
}

QString foundPhrase(const QString &text, PhraseFamily family)
{
    for (const QString &phrase : phrases(family)) {
        if (containsWords(text, phrase))
            return phrase;
    }
    return {};
}

} // namespace bw::search
