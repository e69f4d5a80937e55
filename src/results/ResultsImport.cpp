#include "results/ResultsImport.h"

#include "results/ResultsExport.h"
#include "verdicts/TermMatch.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace bw::results {

namespace {

constexpr qsizetype blockSize = 64 * 1024;

QString tooLarge()
{
    return QStringLiteral("larger than %1, the most an import reads of one file").arg(mebibytes(largestImportFile));
}

// One record of the file: its fields as bytes, with the line each starts on.
struct Record
{
    qsizetype line = 0;
    QList<QByteArray> fields;
    QList<qsizetype> fieldLines;
};

// Splits a file into records as RFC 4180 writes them and resultsCsv keeps them:
// every line ended by CR LF, line breaks only inside quotes. The file is read in
// blocks and never past largestImportFile, and no more than longestImportLine of
// a record is kept: a fault of form is told where it is met, a line too long
// where it ends, a file too large or unreadable where reading stops.
class RecordReader
{
public:
    explicit RecordReader(QIODevice &file)
        : m_file(file)
    {
    }

    // From here on, the bytes read go to keep as well, after those given.
    void keepFromHere(QIODevice *keep, const QByteArray &before)
    {
        m_keep = keep;
        if (m_keep && !(m_keep->write(before) == before.size() && keepBlock(m_block.mid(m_at))))
            m_failure = keepFailure();
    }

    // At the end of the file, or where reading stopped (see failure()).
    bool atEnd() { return peek() < 0; }
    // Why reading stopped before the end of the file, if it did.
    const std::optional<QString> &failure() const { return m_failure; }

    // The next record, or the fault that stops the reading.
    std::optional<Record> next(CsvRefusal &refusal)
    {
        Record record;
        record.line = m_line;
        m_recordBytes = 0;
        for (;;) {
            record.fieldLines << m_line;
            record.fields << QByteArray();
            const std::optional<bool> more =
                peek() == '"' ? quoted(record.fields.last(), refusal) : plain(record.fields.last(), refusal);
            if (!more)
                return std::nullopt;
            if (!*more)
                break;
        }
        if (m_recordBytes > longestImportLine) {
            refusal = {record.line, QStringLiteral("the line is longer than %1").arg(mebibytes(longestImportLine))};
            return std::nullopt;
        }
        return record;
    }

private:
    // The next byte, or -1 at the end of what may be read.
    int peek()
    {
        if (m_at == m_block.size() && !refill())
            return -1;
        return uchar(m_block.at(m_at));
    }

    void take() { ++m_at; }

    bool refill()
    {
        m_at = 0;
        m_block.resize(m_failure ? 0 : blockSize);
        const qint64 got = m_block.isEmpty() ? 0 : m_file.read(m_block.data(), m_block.size());
        m_block.resize(qsizetype(std::max<qint64>(got, 0)));
        m_read += m_block.size();
        if (got < 0)
            m_failure = QStringLiteral("cannot be read: %1").arg(m_file.errorString());
        else if (m_read > largestImportFile)
            m_failure = tooLarge();
        else if (!keepBlock(m_block))
            m_failure = keepFailure();
        if (m_failure)
            m_block.clear();
        return !m_block.isEmpty();
    }

    bool keepBlock(const QByteArray &bytes) { return !m_keep || m_keep->write(bytes) == bytes.size(); }
    QString keepFailure() const
    {
        return QStringLiteral("could not be kept aside to be read again: %1").arg(m_keep->errorString());
    }

    // Adds the bytes to the field while the record stays within longestImportLine.
    void keep(QByteArray &field, const char *bytes, qsizetype size)
    {
        field.append(bytes, std::clamp<qsizetype>(longestImportLine - m_recordBytes, 0, size));
        m_recordBytes += size;
    }

    // Takes the bytes up to the first that ends holds, keeping them in the field;
    // returns that byte, not taken, or -1 at the end.
    template <typename Ends>
    int takeUntil(QByteArray &field, Ends ends)
    {
        while (peek() >= 0) {
            const char *from = m_block.constData() + m_at;
            const char *to = m_block.constData() + m_block.size();
            const char *end = std::find_if(from, to, ends);
            keep(field, from, end - from);
            m_at += end - from;
            if (end != to)
                return uchar(*end);
        }
        return -1;
    }

    std::optional<bool> fault(CsvRefusal &refusal, const QString &reason) const
    {
        refusal = m_failure ? CsvRefusal {0, *m_failure} : CsvRefusal {m_line, reason};
        return std::nullopt;
    }

    std::optional<bool> cutShort(CsvRefusal &refusal) const
    {
        return fault(refusal, QStringLiteral("the file is cut short: its last line lacks its CR LF"));
    }

    // At a comma or a carriage return after a field: true when another field
    // follows, false at the end of the record.
    std::optional<bool> fieldEnd(CsvRefusal &refusal)
    {
        const int c = peek();
        take();
        if (c == ',')
            return true;
        const int lineFeed = peek();
        if (lineFeed < 0)
            return cutShort(refusal);
        if (lineFeed != '\n')
            return fault(refusal, QStringLiteral("a carriage return without its line feed outside quotes"));
        take();
        ++m_line;
        return false;
    }

    std::optional<bool> plain(QByteArray &field, CsvRefusal &refusal)
    {
        const int c = takeUntil(field, [](char c) { return c == ',' || c == '\r' || c == '\n' || c == '"'; });
        if (c < 0)
            return cutShort(refusal);
        if (c == '\n')
            return fault(refusal, QStringLiteral("a line ends with a line feed alone, not CR LF"));
        if (c == '"')
            return fault(refusal, QStringLiteral("a stray quote in a field not in quotes"));
        return fieldEnd(refusal);
    }

    std::optional<bool> quoted(QByteArray &field, CsvRefusal &refusal)
    {
        take();
        for (;;) {
            const int c = takeUntil(field, [](char c) { return c == '"' || c == '\n'; });
            if (c < 0)
                return fault(refusal, QStringLiteral("the file is cut short inside a quoted field"));
            take();
            if (c == '\n') {
                ++m_line;
                keep(field, "\n", 1);
                continue;
            }
            const int after = peek();
            if (after == '"') {
                take();
                keep(field, "\"", 1);
                continue;
            }
            if (after < 0)
                return cutShort(refusal);
            if (after != ',' && after != '\r')
                return fault(refusal, QStringLiteral("a stray quote: a quoted field goes on after its closing quote"));
            return fieldEnd(refusal);
        }
    }

    QIODevice &m_file;
    QIODevice *m_keep = nullptr;
    QByteArray m_block;
    qsizetype m_at = 0;
    qint64 m_read = 0;
    std::optional<QString> m_failure;
    qsizetype m_line = 1;
    qint64 m_recordBytes = 0;
};

// A value from the file as it may be shown in a message: short, on one line.
QString shown(const QString &value)
{
    QString text = value.left(40);
    for (QChar &c : text) {
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    return QLatin1Char('\'') + text + (value.size() > text.size() ? QStringLiteral("...'") : QStringLiteral("'"));
}

// The text of a cell without the apostrophe csvCell put before it.
QString cellText(const QString &cell)
{
    if (cell.size() > 1 && cell.front() == QLatin1Char('\'') && csvApostropheBefore.contains(cell.at(1)))
        return cell.mid(1);
    return cell;
}

// A whole number from least to most as QString::number writes it; nullopt otherwise.
std::optional<qint64> wholeNumber(const QString &text, qint64 least, qint64 most)
{
    bool isNumber = false;
    const qint64 value = text.toLongLong(&isNumber);
    if (!isNumber || value < least || value > most || QString::number(value) != text)
        return std::nullopt;
    return value;
}

struct Row
{
    QString term;
    SiteResult result;
};

// One line of verdicts, or why it is not one.
std::optional<Row> rowOf(const QStringList &cells, QString &reason)
{
    Row row;
    SiteResult &result = row.result;
    verdicts::PageVerdict &page = result.page;
    const std::optional<qint64> searchId = wholeNumber(cells.at(0), 1, std::numeric_limits<qint64>::max());
    const std::optional<verdicts::Verdict> verdict = verdicts::verdictFromName(cellText(cells.at(2)));
    const std::optional<qint64> matches = wholeNumber(cells.at(3), 0, std::numeric_limits<int>::max());
    const std::optional<qint64> status =
        cells.at(4).isEmpty() ? std::optional<qint64>(0) : wholeNumber(cells.at(4), 1, std::numeric_limits<int>::max());
    page.checked = QDateTime::fromString(cells.at(7), resultDateFormat);
    row.term = cellText(cells.at(10));
    if (!searchId)
        reason = QStringLiteral("the SearchID %1 is not a whole number above 0").arg(shown(cells.at(0)));
    else if (!verdict || *verdict == verdicts::Verdict::Pending)
        reason = QStringLiteral("the verdict %1 is none of listed, not listed, blocked, error and unknown")
                     .arg(shown(cells.at(2)));
    else if (!matches)
        reason = QStringLiteral("the Matches %1 is not a whole number").arg(shown(cells.at(3)));
    else if (!status)
        reason = QStringLiteral("the HttpStatus %1 is neither empty nor a whole number above 0").arg(shown(cells.at(4)));
    else if (!page.checked.isValid() || page.checked.toString(resultDateFormat) != cells.at(7))
        reason = QStringLiteral("the date %1 is not of the form YYYY-MM-DD HH:MM:SS").arg(shown(cells.at(7)));
    else if (row.term.trimmed().isEmpty())
        reason = QStringLiteral("the Term is blank");
    if (!reason.isEmpty())
        return std::nullopt;
    result.searchId = *searchId;
    result.siteName = cellText(cells.at(1));
    page.verdict = *verdict;
    page.matches = int(*matches);
    page.httpStatus = int(*status);
    page.address = cellText(cells.at(5));
    page.title = cellText(cells.at(6));
    page.reason = cellText(cells.at(8));
    page.evidence = cellText(cells.at(9));
    return row;
}

// The record's fields as text, or the line of the first that is not UTF-8.
std::optional<QStringList> decoded(const Record &record, CsvRefusal &refusal)
{
    QStringList cells;
    for (qsizetype at = 0; at < record.fields.size(); ++at) {
        // Each field whole, so that one cut short in a character is a fault, and a
        // byte order mark at its start is its own.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        cells << decoder.decode(record.fields.at(at));
        if (decoder.hasError()) {
            refusal = {record.fieldLines.at(at), QStringLiteral("the text is not valid UTF-8")};
            return std::nullopt;
        }
    }
    return cells;
}

std::optional<CsvRefusal> headerFault(const QStringList &cells)
{
    if (cells == resultsCsvColumns)
        return std::nullopt;
    if (cells == resultsCsvColumns.first(resultsCsvColumns.size() - 1)) {
        return CsvRefusal {1, QStringLiteral("the file has no Term column; the files to merge must come from checks "
                                             "run with --shard or with several titles")};
    }
    return CsvRefusal {1, QStringLiteral("not a CSV of brambleworx --check: the first line is not its header %1")
                              .arg(resultsCsvColumns.join(QLatin1Char(',')))};
}

} // namespace

std::optional<CsvRefusal> ResultsCsvReader::read(QIODevice &file, const QString &name, QIODevice *keep)
{
    // A file of known size is refused before it is read; a stream where reading passes the cap.
    if (!file.isSequential() && file.size() > largestImportFile)
        return CsvRefusal {0, tooLarge()};
    RecordReader reader(file);
    if (reader.atEnd())
        return reader.failure() ? CsvRefusal {0, *reader.failure()} : CsvRefusal {1, QStringLiteral("the file is empty")};
    // Worked on aside, so that a refused file leaves nothing behind; the sites of
    // the files before are only looked at.
    QList<RunOutline> runs = m_runs;
    QHash<QString, qsizetype> runOfTerm = m_runOfTerm;
    QHash<std::pair<qsizetype, qint64>, Place> seenHere;
    const qsizetype fileIndex = m_files.size();
    qsizetype rows = 0;
    CsvRefusal refusal;
    for (bool header = true; !reader.atEnd(); header = false) {
        const std::optional<Record> record = reader.next(refusal);
        if (!record)
            return refusal;
        const std::optional<QStringList> cells = decoded(*record, refusal);
        if (!cells)
            return refusal;
        if (header) {
            if (const std::optional<CsvRefusal> fault = headerFault(*cells))
                return fault;
            // Kept from here: what is not this file's header never goes to the disk.
            reader.keepFromHere(keep, (resultsCsvColumns.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8());
            continue;
        }
        if (cells->size() != resultsCsvColumns.size()) {
            return CsvRefusal {record->line, QStringLiteral("%1 fields where the header has %2")
                                                 .arg(cells->size())
                                                 .arg(resultsCsvColumns.size())};
        }
        QString reason;
        const std::optional<Row> row = rowOf(*cells, reason);
        if (!row)
            return CsvRefusal {record->line, reason};
        const QString term = verdicts::normaliseText(row->term);
        if (!runOfTerm.contains(term)) {
            runOfTerm.insert(term, runs.size());
            runs << RunOutline {row->term, {}, {}, {}};
        }
        const qsizetype run = runOfTerm.value(term);
        const std::pair<qsizetype, qint64> key {run, row->result.searchId};
        const auto seenBefore = m_seen.constFind(key);
        const std::optional<Place> earlier = seenBefore != m_seen.cend() ? std::optional(*seenBefore)
            : seenHere.contains(key)                                    ? std::optional(seenHere.value(key))
                                                                        : std::nullopt;
        if (earlier) {
            const QString where = earlier->file == fileIndex
                ? QStringLiteral("line %1").arg(earlier->line)
                : QStringLiteral("line %1 of %2").arg(QString::number(earlier->line), m_files.at(earlier->file));
            return CsvRefusal {record->line, QStringLiteral("the SearchID %1 for the term %2 is on %3 already%4")
                                                 .arg(QString::number(row->result.searchId),
                                                      shown(runs.at(run).term), where,
                                                      earlier->file == fileIndex ? QString()
                                                                            : QStringLiteral(": the shards overlap"))};
        }
        seenHere.insert(key, {fileIndex, record->line});
        RunOutline &outline = runs[run];
        const QDateTime &checked = row->result.page.checked;
        if (!outline.started.isValid() || checked < outline.started)
            outline.started = checked;
        if (!outline.finished.isValid() || checked > outline.finished)
            outline.finished = checked;
        outline.footprint.add(row->result.searchId, checked);
        ++rows;
    }
    if (reader.failure())
        return CsvRefusal {0, *reader.failure()};
    m_runs = runs;
    m_runOfTerm = runOfTerm;
    m_seen.insert(seenHere);
    m_files << name;
    m_fileRows << rows;
    return std::nullopt;
}

QList<RunOutline> ResultsCsvReader::runs() const
{
    return m_runs;
}

std::optional<CsvRefusal> ResultsCsvReader::replay(qsizetype fileIndex, QIODevice &file, const VerdictSink &take) const
{
    const auto changed = [](qsizetype line) {
        return CsvRefusal {line, QStringLiteral("the file changed after it was first read")};
    };
    RecordReader reader(file);
    qsizetype rows = 0;
    CsvRefusal refusal;
    for (bool header = true; !reader.atEnd(); header = false) {
        const std::optional<Record> record = reader.next(refusal);
        if (!record)
            return refusal.line == 0 ? refusal : changed(refusal.line);
        const std::optional<QStringList> cells = decoded(*record, refusal);
        if (header && cells && !headerFault(*cells))
            continue;
        if (header || !cells || cells->size() != resultsCsvColumns.size())
            return changed(record->line);
        QString reason;
        const std::optional<Row> row = rowOf(*cells, reason);
        const qsizetype run = row ? m_runOfTerm.value(verdicts::normaliseText(row->term), -1) : -1;
        // Each verdict is where the first pass found it.
        const Place place = m_seen.value({run, row ? row->result.searchId : 0}, {-1, -1});
        if (place.file != fileIndex || place.line != record->line)
            return changed(record->line);
        take(run, row->result);
        ++rows;
    }
    if (reader.failure())
        return CsvRefusal {0, *reader.failure()};
    if (rows != m_fileRows.value(fileIndex, -1))
        return changed(0);
    return std::nullopt;
}

} // namespace bw::results
