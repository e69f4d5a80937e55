/*
 * Builds the list of titles for a check from the titles given one by one and, optionally, a titles
 * file. titlesFromText splits the bytes on '\n', decodes each line as UTF-8 on its own, trims it,
 * and skips blank lines, lines starting with "#" and repeats. checkTitles opens the file, refuses
 * one over the size cap or one that yields no title, and appends the file's new titles after the
 * given ones.
 */
#include "cli/CheckTitles.h"

#include <QFile>
#include <QStringDecoder>

namespace bw::cli {

namespace {

// A titles file is a short list typed by hand; more is a wrong file.
constexpr qint64 largestTitlesFile = 1024 * 1024;

} // namespace

std::optional<QStringList> titlesFromText(const QByteArray &bytes, QString &why)
{
    QStringList titles;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // A fresh decoder for each line makes hasError report on this line alone, so the first bad
        // line is the one named.
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = decode(lines.at(index));
        // A NUL is valid UTF-8 but is still refused as not text.
        if (decode.hasError() || line.contains(QChar(0))) {
            why = QStringLiteral("line %1 is not UTF-8 text").arg(index + 1);
            return std::nullopt;
        }
        // Trimming also removes the '\r' that a "\r\n" line ending leaves at the end of each line.
        const QString title = line.trimmed();
        // Repeats are matched exactly, after trimming and case-sensitively, so "Foo" and "foo"
        // both stay.
        if (title.isEmpty() || title.startsWith(QLatin1Char('#')) || titles.contains(title))
            continue;
        titles << title;
    }
    return titles;
}

std::optional<QStringList> checkTitles(const QStringList &given, const QString &titlesFile, QString &why)
{
    QStringList titles = given;
    // With no file, the given titles come back as they are, even when there are none.
    if (titlesFile.isEmpty())
        return titles;
    QFile file(titlesFile);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("%1 cannot be read: %2").arg(titlesFile, file.errorString());
        return std::nullopt;
    }
    if (file.size() > largestTitlesFile) {
        why = QStringLiteral("%1 is larger than a titles file can be (1 MiB)").arg(titlesFile);
        return std::nullopt;
    }
    // The read is capped at one byte over the limit, so the amount read stays bounded even if the
    // file grew after the size check.
    const std::optional<QStringList> fromFile = titlesFromText(file.read(largestTitlesFile + 1), why);
    if (!fromFile) {
        why = titlesFile + QStringLiteral(": ") + why;
        return std::nullopt;
    }
    // A file holding only blanks and comments is refused even when titles were also given one by
    // one.
    if (fromFile->isEmpty()) {
        why = QStringLiteral("%1 holds no title").arg(titlesFile);
        return std::nullopt;
    }
    // Given titles keep their places first; a file title that is already among them is skipped.
    for (const QString &title : *fromFile) {
        if (!titles.contains(title))
            titles << title;
    }
    return titles;
}

} // namespace bw::cli
