#pragma once

#include "search/RunRecord.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace bw::search {

// Why a file of verdicts was refused: the line, counted from 1, where reading
// stopped, and the fault in words.
struct CsvRefusal
{
    qsizetype line = 0;
    QString reason;
};

// Reads CSV files as resultsCsv writes them with the Term column, one after the
// other, into one run per term (letter case, accents and blanks aside, as the
// results store compares terms). A file is taken whole or not at all: a foreign,
// malformed or cut-short one, or one that names a site again for a term it or an
// earlier file already holds (shards that overlap), is refused and leaves the runs
// read so far as they were.
class ResultsCsvReader
{
public:
    // name is how later refusals speak of this file.
    std::optional<CsvRefusal> read(const QByteArray &bytes, const QString &name = {});

    // The runs read so far, in the order their terms first came: the term as first
    // written, the results in SearchID order, started at the earliest verdict and
    // finished at the latest, not cancelled, with no run number yet.
    QList<RunRecord> runs() const;

private:
    struct Place
    {
        qsizetype file = 0;
        qsizetype line = 0;
    };

    QList<RunRecord> m_runs;
    QHash<QString, qsizetype> m_runOfTerm;
    QHash<std::pair<qsizetype, qint64>, Place> m_seen;
    QStringList m_files;
};

} // namespace bw::search
