/*
 * Turns runs of verdicts into export tables and writes them as CSV or JSON lines, and compares two
 * runs. resultsTable flattens each run's sites into rows in the order of resultsCsvColumns.
 * tableBytes hands the table to csvOf or jsonLinesOf. csvOf passes only string cells through
 * csvCell. resultsCsv chains these for CSV. compareRuns matches sites across runs by searchId.
 * reportHead builds an HTML page start for reports.
 */
#include "results/ResultsExport.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace bw::results {

QString csvCell(const QString &value)
{
    // A text from a page or the update server must stay text when the file is
    // opened in a spreadsheet, which runs fields starting with these as formulas.
    QString cell =
        !value.isEmpty() && csvApostropheBefore.contains(value.front()) ? QLatin1Char('\'') + value : value;
    // RFC 4180: a field with a comma, a quote or a line break is quoted, its quotes doubled.
    static const QString special = QStringLiteral(",\"\r\n");
    // A cell with none of comma, quote, CR or LF is returned unquoted.
    if (std::none_of(cell.cbegin(), cell.cend(), [](QChar c) { return special.contains(c); }))
        return cell;
    cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

QString reportHead(const QString &title, const QString &style)
{
    // The title is HTML-escaped; style is placed as given after the shared rules, so it can
    // override them.
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                          "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                          "style-src 'unsafe-inline'\">\n"
                          "<title>%1</title>\n"
                          "<style>body{font-family:sans-serif;margin:1.5em}table{border-collapse:collapse}"
                          "th,td{border:1px solid #ccc;padding:.3em .6em;text-align:left}%2</style>\n"
                          "</head><body>\n")
        .arg(title.toHtmlEscaped(), style);
}

RunChanges compareRuns(const RunRecord &current, const RunRecord &previous)
{
    // If previous holds a searchId twice, the later verdict wins, since insert replaces.
    QHash<qint64, verdicts::Verdict> before;
    for (const SiteResult &site : previous.results)
        before.insert(site.searchId, site.page.verdict);
    RunChanges changes;
    for (const SiteResult &site : current.results) {
        const auto earlier = before.constFind(site.searchId);
        // A site not checked in the previous run is not compared at all.
        if (earlier == before.constEnd())
            continue;
        const verdicts::Verdict now = site.page.verdict;
        // The three tests are independent: listed then not listed lands only in noLongerListed,
        // and blocked then not listed lands nowhere.
        if (now == verdicts::Verdict::Listed && *earlier != verdicts::Verdict::Listed)
            changes.newlyListed.append(site);
        if (now == verdicts::Verdict::NotListed && *earlier == verdicts::Verdict::Listed)
            changes.noLongerListed.append(site);
        if (now == verdicts::Verdict::Blocked && *earlier != verdicts::Verdict::Blocked)
            changes.newlyBlocked.append(site);
    }
    return changes;
}

namespace {

QByteArray csvOf(const ExportTable &table)
{
    // Column names are joined as they are, with no csvCell quoting.
    QString csv = table.columns.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const QVariantList &row : table.rows) {
        QStringList fields;
        for (const QVariant &value : row)
            fields << (value.typeId() == QMetaType::QString ? csvCell(value.toString()) : value.toString());
        csv += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return csv.toUtf8();
}

// The JSON writer escapes what must be: a text from outside never breaks a line.
QByteArray jsonLinesOf(const ExportTable &table)
{
    QByteArray lines;
    for (const QVariantList &row : table.rows) {
        QJsonObject object;
        // Pairs names with values up to the shorter of the two; a null QVariant becomes JSON null.
        for (qsizetype at = 0; at < table.columns.size() && at < row.size(); ++at)
            object.insert(table.columns.at(at), QJsonValue::fromVariant(row.at(at)));
        // Compact output holds no line break, so the added newline alone separates records.
        lines += QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    }
    return lines;
}

} // namespace

QByteArray tableBytes(const ExportTable &table, TableFormat format)
{
    return format == TableFormat::JsonLines ? jsonLinesOf(table) : csvOf(table);
}

ExportTable resultsTable(const QList<RunRecord> &runs, bool withTerm)
{
    // Without the term, first(size - 1) keeps the ten columns before Term, matching the ten values
    // each row starts with.
    ExportTable table {withTerm ? resultsCsvColumns : resultsCsvColumns.first(resultsCsvColumns.size() - 1), {}};
    for (const RunRecord &run : runs) {
        for (const SiteResult &site : run.results) {
            const verdicts::PageVerdict &page = site.page;
            QVariantList row {
                site.searchId,
                site.siteName,
                verdicts::verdictName(page.verdict),
                page.matches,
                page.httpStatus > 0 ? QVariant(page.httpStatus) : QVariant(),
                page.address,
                page.title,
                page.checked.toString(resultDateFormat),
                page.reason,
                page.evidence,
            };
            if (withTerm)
                row << run.term;
            table.rows << row;
        }
    }
    return table;
}

QByteArray resultsCsv(const QList<RunRecord> &runs, bool withTerm)
{
    return tableBytes(resultsTable(runs, withTerm), TableFormat::Csv);
}

QByteArray resultsCsv(const RunRecord &run)
{
    // One run is wrapped in a list and written without the Term column.
    return resultsCsv(QList<RunRecord> {run}, false);
}

} // namespace bw::results
