#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace bw::cli {

// The titles of a titles file: one a line, UTF-8, surrounding blanks trimmed,
// blank lines and lines starting with "#" skipped, repeats dropped. nullopt with
// why set, naming the 1-based line, when the bytes are not UTF-8 text.
std::optional<QStringList> titlesFromText(const QByteArray &bytes, QString &why);

// The titles given one by one followed by those of the file when there is one,
// without repeats. nullopt with why set when the file cannot be read or holds
// no title.
std::optional<QStringList> checkTitles(const QStringList &given, const QString &titlesFile, QString &why);

} // namespace bw::cli
