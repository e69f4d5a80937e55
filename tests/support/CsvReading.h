#pragma once

#include "results/ResultsImport.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QList>

#include <algorithm>
#include <optional>

// Feeding the results CSV reader from bytes, for its tests and its fuzz target.
namespace bw::test {

// Bytes that can be read once, front to back, as from a pipe.
class Stream : public QIODevice
{
public:
    explicit Stream(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 most) override
    {
        const qint64 size = std::min<qint64>(most, m_bytes.size() - m_at);
        std::copy_n(m_bytes.constData() + m_at, size, data);
        m_at += size;
        return size;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

inline std::optional<results::CsvRefusal> readBytes(results::ResultsCsvReader &reader, const QByteArray &bytes,
                                                   const QString &name = {})
{
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    return reader.read(file, name);
}

// The runs of the files the reader took, with their verdicts as the second pass
// hands them over, in SearchID order; nothing when the pass refuses a file or
// hands over a run the first pass did not outline.
inline std::optional<QList<results::RunRecord>> replayedRuns(const results::ResultsCsvReader &reader,
                                                            const QList<QByteArray> &files)
{
    QList<results::RunRecord> runs;
    for (const results::RunOutline &outline : reader.runs())
        runs << results::RunRecord {0, outline.term, outline.started, outline.finished, false, {}};
    bool outlined = true;
    for (qsizetype at = 0; at < files.size(); ++at) {
        QBuffer file;
        file.setData(files.at(at));
        file.open(QIODevice::ReadOnly);
        const auto refusal = reader.replay(at, file, [&](qsizetype run, const results::SiteResult &result) {
            if (run >= 0 && run < runs.size())
                runs[run].results << result;
            else
                outlined = false;
        });
        if (refusal || !outlined)
            return std::nullopt;
    }
    for (results::RunRecord &run : runs) {
        std::sort(run.results.begin(), run.results.end(),
                  [](const results::SiteResult &a, const results::SiteResult &b) { return a.searchId < b.searchId; });
    }
    return runs;
}

} // namespace bw::test
