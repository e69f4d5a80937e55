#pragma once

#include "results/RunRecord.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class QIODevice;

namespace bw::results {

// The most bytes an import reads of one file: a larger one, or a stream without
// end, is refused.
inline constexpr qint64 largestImportFile = qint64(256) * 1024 * 1024;
// The longest line an import takes: what a check writes stays far below it, and
// no more of a line is kept in memory.
inline constexpr qint64 longestImportLine = qint64(16) * 1024 * 1024;

// A size as the messages and the help say it: "256 MiB".
inline QString mebibytes(qint64 bytes)
{
    return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
}

// Why a file of verdicts was refused: the line, counted from 1, where reading
// stopped, or 0 when the fault is the file's as a whole; and the fault in words.
struct CsvRefusal
{
    qsizetype line = 0;
    QString reason;
};

// Reads CSV files as resultsCsv writes them with the Term column, one after the
// other, into one run per term (letter case, accents and blanks aside, as the
// results store compares terms), in two passes that keep memory bounded whatever
// the files' size. The first checks every line and keeps only an outline of each
// run and the sites it holds; the second reads the files again and hands over the
// verdicts one by one, to be written as they come.
//
// A file is taken whole or not at all: a foreign, malformed or cut-short one, one
// too large, or one that names a site again for a term it or an earlier file
// already holds (shards that overlap), is refused and leaves what was read before
// as it was.
class ResultsCsvReader
{
public:
    // The first pass over one file, from its start, as a stream. name is how
    // later refusals speak of it. keep, when given, receives every byte read, for
    // a file that cannot be read a second time (a pipe).
    std::optional<CsvRefusal> read(QIODevice &file, const QString &name = {}, QIODevice *keep = nullptr);

    // The runs read so far, in the order their terms first came: each dated from
    // its earliest verdict to its latest.
    QList<RunOutline> runs() const;

    // The second pass over the fileIndex-th file read (counted from 0), from the
    // start of file: each verdict with the index of its run in runs(). A refusal
    // when the file is no longer what the first pass read.
    std::optional<CsvRefusal> replay(qsizetype fileIndex, QIODevice &file, const VerdictSink &take) const;

private:
    struct Place
    {
        qsizetype file = 0;
        qsizetype line = 0;
    };

    QList<RunOutline> m_runs;
    QHash<QString, qsizetype> m_runOfTerm;
    QHash<std::pair<qsizetype, qint64>, Place> m_seen;
    QStringList m_files;
    QList<qsizetype> m_fileRows;
};

} // namespace bw::results
