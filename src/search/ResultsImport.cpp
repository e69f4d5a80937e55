/*
 * Reads result CSV files back into runs, one file at a time, and refuses any file that strays from
 * what resultsCsv writes with its Term column. RecordReader splits the bytes into records of raw
 * fields, each with its line number. decoded turns each field into UTF-8 text, headerFault checks
 * the first record, and rowOf turns each later record into a term and one site's result.
 * ResultsCsvReader::read gathers the rows into runs keyed by the normalised term, refuses a
 * SearchID seen twice for a term, and works on copies so a refused file changes nothing. runs then
 * sorts the results and dates each run.
 */
#include "search/ResultsImport.h"

#include "search/ResultsExport.h"
#include "search/TermMatch.h"

#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace bw::search {

namespace {

// One record of the file: its fields as bytes, with the line each starts on.
struct Record
{
    // The line on which the record's first field starts, counted from 1.
    qsizetype line = 0;
    QList<QByteArray> fields;
    // Runs parallel to fields and holds the line each field starts on, so fields after a quoted
    // line break report later lines.
    QList<qsizetype> fieldLines;
};

// Splits the file into records as RFC 4180 writes them and resultsCsv keeps them:
// every line ended by CR LF, line breaks only inside quotes.
class RecordReader
{
public:
    // Keeps a reference to bytes, which must outlive the reader.
    explicit RecordReader(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }

    bool atEnd() const { return m_at >= m_bytes.size(); }
    qsizetype line() const { return m_line; }

    // The next record, or the fault that stops the reading.
    std::optional<Record> next(CsvRefusal &refusal)
    {
        Record record;
        record.line = m_line;
        // Each pass reads one field, as a quoted field when it opens with a quote. The field is
        // appended empty first and then filled in place. Example: a,"b",c followed by CR LF takes
        // three passes, and the third returns false. At the very end of the bytes the field is
        // read as plain, which reports the file as cut short.
        for (;;) {
            record.fieldLines << m_line;
            record.fields << QByteArray();
            const std::optional<bool> more = !atEnd() && m_bytes.at(m_at) == '"' ? quoted(record.fields.last(), refusal)
                                                                    : plain(record.fields.last(), refusal);
            if (!more)
                return std::nullopt;
            if (!*more)
                return record;
        }
    }

private:
    // Records the fault at the current line and yields nullopt, which each reading method passes
    // up to stop the reading.
    std::optional<bool> fault(CsvRefusal &refusal, const QString &reason) const
    {
        refusal = {m_line, reason};
        return std::nullopt;
    }

    std::optional<bool> cutShort(CsvRefusal &refusal) const
    {
        return fault(refusal, QStringLiteral("the file is cut short: its last line lacks its CR LF"));
    }

    // After a field: true when another field follows, false at the end of the record.
    std::optional<bool> fieldEnd(CsvRefusal &refusal)
    {
        // Called with m_at on the comma or carriage return that ended a field. A comma means
        // another field follows. A carriage return must be followed by a line feed, which closes
        // the record and moves to the next line.
        const char c = m_bytes.at(m_at);
        if (c == ',') {
            ++m_at;
            return true;
        }
        if (m_at + 1 >= m_bytes.size())
            return cutShort(refusal);
        if (m_bytes.at(m_at + 1) != '\n')
            return fault(refusal, QStringLiteral("a carriage return without its line feed outside quotes"));
        m_at += 2;
        ++m_line;
        return false;
    }

    // Reads an unquoted field up to its comma or carriage return. A bare line feed or a quote
    // inside it is refused, and reaching the end of the bytes means the last line lacks its CR LF.
    std::optional<bool> plain(QByteArray &field, CsvRefusal &refusal)
    {
        for (; m_at < m_bytes.size(); ++m_at) {
            const char c = m_bytes.at(m_at);
            if (c == ',' || c == '\r')
                return fieldEnd(refusal);
            if (c == '\n')
                return fault(refusal, QStringLiteral("a line ends with a line feed alone, not CR LF"));
            if (c == '"')
                return fault(refusal, QStringLiteral("a stray quote in a field not in quotes"));
            field += c;
        }
        return cutShort(refusal);
    }

    std::optional<bool> quoted(QByteArray &field, CsvRefusal &refusal)
    {
        // Starts just past the opening quote. A doubled quote adds one quote to the field, and a
        // single quote closes the field and must be followed by a comma or carriage return.
        // Commas, carriage returns and line feeds inside are kept, and each line feed advances the
        // line count.
        for (++m_at; m_at < m_bytes.size(); ++m_at) {
            const char c = m_bytes.at(m_at);
            if (c == '"') {
                if (m_at + 1 < m_bytes.size() && m_bytes.at(m_at + 1) == '"') {
                    field += '"';
                    ++m_at;
                    continue;
                }
                ++m_at;
                if (atEnd())
                    return cutShort(refusal);
                if (m_bytes.at(m_at) != ',' && m_bytes.at(m_at) != '\r')
                    return fault(refusal, QStringLiteral("a stray quote: a quoted field goes on after its closing quote"));
                return fieldEnd(refusal);
            }
            if (c == '\n')
                ++m_line;
            field += c;
        }
        return fault(refusal, QStringLiteral("the file is cut short inside a quoted field"));
    }

    const QByteArray &m_bytes;
    // The offset of the next byte to read; m_line is the line that byte lies on.
    qsizetype m_at = 0;
    qsizetype m_line = 1;
};

// A value from the file as it may be shown in a message: short, on one line.
QString shown(const QString &value)
{
    // Example: a 50-character value shows its first 40 characters, with each tab or line break
    // among them turned into ?, followed by ...' to mark the cut.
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
    // The apostrophe is removed only when the character after it is one csvCell guards. An
    // apostrophe before any other character stays as part of the text, and a cell holding a single
    // apostrophe is left as it is.
    if (cell.size() > 1 && cell.front() == QLatin1Char('\'') && csvApostropheBefore.contains(cell.at(1)))
        return cell.mid(1);
    return cell;
}

// A whole number from least to most as QString::number writes it; nullopt otherwise.
std::optional<qint64> wholeNumber(const QString &text, qint64 least, qint64 most)
{
    // The round trip through QString::number refuses any spelling that it would not write itself.
    // For example, "07" parses as 7 but differs from "7", so it yields nullopt.
    bool isNumber = false;
    const qint64 value = text.toLongLong(&isNumber);
    if (!isNumber || value < least || value > most || QString::number(value) != text)
        return std::nullopt;
    return value;
}

// A parsed data row: its Term cell, with the apostrophe csvCell added removed, and the site's
// result.
struct Row
{
    QString term;
    SiteResult result;
};

// One line of verdicts, or why it is not one.
std::optional<Row> rowOf(const QStringList &cells, QString &reason)
{
    // Expects exactly as many cells as the header has columns, read by index in the order of
    // resultsCsvColumns. Every cell is parsed first, and the first bad one in column order is
    // named. So a row with a bad SearchID and a bad date reports the SearchID.
    Row row;
    SiteResult &result = row.result;
    PageVerdict &page = result.page;
    const std::optional<qint64> searchId = wholeNumber(cells.at(0), 1, std::numeric_limits<qint64>::max());
    const std::optional<Verdict> verdict = verdictFromName(cellText(cells.at(2)));
    const std::optional<qint64> matches = wholeNumber(cells.at(3), 0, std::numeric_limits<int>::max());
    // An empty HttpStatus stands for no status and becomes 0, matching resultsCsv, which leaves
    // the field empty for 0 or below. A status that is present must be 1 or more.
    const std::optional<qint64> status =
        cells.at(4).isEmpty() ? std::optional<qint64>(0) : wholeNumber(cells.at(4), 1, std::numeric_limits<int>::max());
    // The date must read back as the same text, so any spelling other than the one
    // resultDateFormat writes is refused.
    page.checked = QDateTime::fromString(cells.at(7), resultDateFormat);
    row.term = cellText(cells.at(10));
    if (!searchId)
        reason = QStringLiteral("the SearchID %1 is not a whole number above 0").arg(shown(cells.at(0)));
    else if (!verdict || *verdict == Verdict::Pending)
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
    // Site name, address, title, reason and evidence are taken as they are, whether empty or not.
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
            // Reports the line of the failing field rather than the record's first line, so a
            // fault after a quoted line break points at the right line.
            refusal = {record.fieldLines.at(at), QStringLiteral("the text is not valid UTF-8")};
            return std::nullopt;
        }
    }
    return cells;
}

std::optional<CsvRefusal> headerFault(const QStringList &cells)
{
    // Requires an exact match: the same column names, order and letter case.
    if (cells == resultsCsvColumns)
        return std::nullopt;
    // A header written without terms gets its own message, which says how to produce files that
    // can be merged.
    if (cells == resultsCsvColumns.first(resultsCsvColumns.size() - 1)) {
        return CsvRefusal {1, QStringLiteral("the file has no Term column; the files to merge must come from checks "
                                             "run with --shard or with several titles")};
    }
    return CsvRefusal {1, QStringLiteral("not a CSV of brambleworx --check: the first line is not its header %1")
                              .arg(resultsCsvColumns.join(QLatin1Char(',')))};
}

} // namespace

std::optional<CsvRefusal> ResultsCsvReader::read(const QByteArray &bytes, const QString &name)
{
    if (bytes.isEmpty())
        return CsvRefusal {1, QStringLiteral("the file is empty")};
    // Worked on aside, so that a refused file leaves nothing behind.
    QList<RunRecord> runs = m_runs;
    QHash<QString, qsizetype> runOfTerm = m_runOfTerm;
    QHash<std::pair<qsizetype, qint64>, Place> seen = m_seen;
    // The index this file will take in m_files if accepted; places recorded while reading it carry
    // that index.
    const qsizetype file = m_files.size();
    RecordReader reader(bytes);
    CsvRefusal refusal;
    // The first record is the header, checked and then skipped. A file with a header and no rows
    // is accepted: it adds its name and no results.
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
            continue;
        }
        // Every data row must have as many fields as the header, Term included, before rowOf reads
        // them by index.
        if (cells->size() != resultsCsvColumns.size()) {
            return CsvRefusal {record->line, QStringLiteral("%1 fields where the header has %2")
                                                 .arg(cells->size())
                                                 .arg(resultsCsvColumns.size())};
        }
        QString reason;
        const std::optional<Row> row = rowOf(*cells, reason);
        if (!row)
            return CsvRefusal {record->line, reason};
        // Terms that normaliseText makes equal share one run. That run keeps the spelling of the
        // first row that brought the term, whether in this file or an earlier one.
        const QString term = normaliseText(row->term);
        if (!runOfTerm.contains(term)) {
            runOfTerm.insert(term, runs.size());
            RunRecord run;
            run.term = row->term;
            runs << run;
        }
        const qsizetype run = runOfTerm.value(term);
        // A site may appear only once per run: the key pairs the run index with the SearchID and
        // is checked across every file read so far.
        const std::pair<qsizetype, qint64> key {run, row->result.searchId};
        if (const auto earlier = seen.constFind(key); earlier != seen.cend()) {
            // A repeat within this file names only the earlier line. A repeat of a row from an
            // earlier file names that line, that file's name, and adds that the shards overlap.
            const QString where = earlier->file == file
                ? QStringLiteral("line %1").arg(earlier->line)
                : QStringLiteral("line %1 of %2").arg(QString::number(earlier->line), m_files.at(earlier->file));
            return CsvRefusal {record->line, QStringLiteral("the SearchID %1 for the term %2 is on %3 already%4")
                                                 .arg(QString::number(row->result.searchId),
                                                      shown(runs.at(run).term), where,
                                                      earlier->file == file ? QString()
                                                                            : QStringLiteral(": the shards overlap"))};
        }
        seen.insert(key, {file, record->line});
        runs[run].results << row->result;
    }
    // Only now, with every row accepted, do the copies replace the reader's state and the file's
    // name join m_files.
    m_runs = runs;
    m_runOfTerm = runOfTerm;
    m_seen = seen;
    m_files << name;
    return std::nullopt;
}

QList<RunRecord> ResultsCsvReader::runs() const
{
    // Works on a copy, so each call sorts and dates the runs afresh, and m_runs keeps the rows in
    // the order they came.
    QList<RunRecord> runs = m_runs;
    for (RunRecord &run : runs) {
        // Within a run each SearchID is unique, since read refuses repeats, so the sort never
        // meets two equal keys.
        std::sort(run.results.begin(), run.results.end(),
                  [](const SiteResult &a, const SiteResult &b) { return a.searchId < b.searchId; });
        for (const SiteResult &result : std::as_const(run.results)) {
            // Example: verdicts checked at 10:05, 10:01 and 10:09 give started 10:01 and finished
            // 10:09. The invalid times of a fresh RunRecord are replaced by the first verdict's
            // time, and rowOf has already refused any invalid checked time.
            const QDateTime &checked = result.page.checked;
            if (!run.started.isValid() || checked < run.started)
                run.started = checked;
            if (!run.finished.isValid() || checked > run.finished)
                run.finished = checked;
        }
    }
    return runs;
}

} // namespace bw::search
