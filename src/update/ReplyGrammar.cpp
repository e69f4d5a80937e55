#include "update/ReplyGrammar.h"

#include <QStringTokenizer>
#include <QVarLengthArray>

#include <cstdio>

namespace bw::update {

void raiseUpdateError(const QString &message, const QString &source)
{
    throw AppError(updateErrorNumber, message, source);
}

QString openEnvelope(const QString &reply, const QString &source)
{
    const qsizetype end = reply.indexOf(envelopeEnd);
    if (end < 0)
        raiseUpdateError(QStringLiteral("Site could be down or no internet connection (2)."), source);
    if (reply.left(end) != envelopeMarker)
        raiseUpdateError(QStringLiteral("Site could be down or no internet connection (1)."), source);
    QString body = reply;
    body.remove(envelopeMarker + envelopeEnd);
    return body;
}

QStringList splitFields(const QString &record)
{
    return record.isEmpty() ? QStringList() : record.split(fieldDelimiter);
}

QString fieldCountMessage(qsizetype fieldCount)
{
    return QStringLiteral("The number of fields was : %1").arg(fieldCount - 1);
}

std::optional<qint64> wholeNumber(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    const qsizetype digitsStart = trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (trimmed.size() == digitsStart)
        return std::nullopt;
    for (qsizetype i = digitsStart; i < trimmed.size(); ++i) {
        if (trimmed[i] < QLatin1Char('0') || trimmed[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

qint64 identifierOf(const QString &text, const QString &source)
{
    const std::optional<qint64> value = wholeNumber(text);
    if (!value)
        raiseUpdateError(QStringLiteral("The identifier was not a whole number : ") + text, source);
    return *value;
}

namespace {

// Reads a number of minDigits to maxDigits digits at position; -1 when there is none.
int readNumber(QStringView text, qsizetype &position, int minDigits, int maxDigits)
{
    int value = 0;
    int digits = 0;
    while (position < text.size() && digits < maxDigits && text[position].isDigit()) {
        value = value * 10 + text[position].digitValue();
        ++position;
        ++digits;
    }
    return digits >= minDigits ? value : -1;
}

bool skipChar(QStringView text, qsizetype &position, QChar expected)
{
    if (position < text.size() && text[position].toUpper() == expected) {
        ++position;
        return true;
    }
    return false;
}

void skipSpaces(QStringView text, qsizetype &position)
{
    while (position < text.size() && text[position].isSpace())
        ++position;
}

} // namespace

std::optional<QDateTime> parseServerDate(QStringView text)
{
    // Read by hand rather than by pattern: a catalogue reply holds one date per
    // site, and this is the larger part of reading it.
    const QStringView value = text.trimmed();
    qsizetype at = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    const int first = readNumber(value, at, 1, 4);
    if (at == 4 && skipChar(value, at, u'-')) {
        year = first;
        month = readNumber(value, at, 2, 2);
        day = skipChar(value, at, u'-') ? readNumber(value, at, 2, 2) : -1;
    } else if (first >= 0 && at <= 2 && skipChar(value, at, u'/')) {
        month = first;
        day = readNumber(value, at, 1, 2);
        year = skipChar(value, at, u'/') ? readNumber(value, at, 4, 4) : -1;
    } else {
        return std::nullopt;
    }

    int hour = 0;
    int minute = 0;
    int second = 0;
    if (at < value.size()) {
        if (!skipChar(value, at, u'T')) {
            if (!value[at].isSpace())
                return std::nullopt;
            skipSpaces(value, at);
        }
        hour = readNumber(value, at, 1, 2);
        minute = skipChar(value, at, u':') ? readNumber(value, at, 2, 2) : -1;
        if (skipChar(value, at, u':'))
            second = readNumber(value, at, 2, 2);
        skipSpaces(value, at);
        if (at < value.size()) {
            const bool afternoon = skipChar(value, at, u'P');
            if ((!afternoon && !skipChar(value, at, u'A')) || !skipChar(value, at, u'M') || at != value.size())
                return std::nullopt;
            if (hour < 1 || hour > 12)
                return std::nullopt;
            hour = hour % 12 + (afternoon ? 12 : 0);
        }
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (year < 0 || month < 0 || day < 0 || minute < 0 || second < 0 || !date.isValid() || !time.isValid())
        return std::nullopt;
    // Kept as UTC, so that no local clock change can make a valid server time invalid.
    return QDateTime(date, time, Qt::UTC);
}

QString catalogueDate(const QDateTime &when)
{
    const QDate date = when.date();
    const QTime time = when.time();
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(),
                                     date.day(), time.hour(), time.minute(), time.second());
    return QString::fromLatin1(text, length);
}

QString catalogueDateOf(const QString &text, const QString &source)
{
    const std::optional<QDateTime> when = parseServerDate(text);
    if (!when)
        raiseUpdateError(QStringLiteral("The date was not valid : ") + text, source);
    return catalogueDate(*when);
}

QDateTime earliestSince()
{
    return QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
}

QString sinceQuery(const QDateTime &since, const QString &suffix)
{
    return QStringLiteral("MO%1=%2&DA%1=%3&YE%1=%4&HO%1=%5&MI%1=%6")
        .arg(suffix)
        .arg(since.date().month())
        .arg(since.date().day())
        .arg(since.date().year())
        .arg(since.time().hour())
        .arg(since.time().minute());
}

QString unescaped(const QString &text)
{
    QString copy = text;
    return copy.replace(escapedAmpersand, QStringLiteral("&"));
}

QStringList splitRecords(const QString &text)
{
    return text.isEmpty() ? QStringList() : text.split(recordDelimiter);
}

void forEachSiteRecord(const QString &setText, const QString &source,
                       const std::function<void(const SiteRecord &)> &visit)
{
    // Views into the text: a reply of many thousand records would otherwise make a
    // string for every record and every field.
    const QString text = unescaped(setText);
    if (text.isEmpty())
        return;
    SiteRecord site;
    for (const QStringView record : QStringTokenizer(text, recordDelimiter)) {
        QVarLengthArray<QStringView, 7> fields;
        if (!record.isEmpty()) {
            for (const QStringView field : QStringTokenizer(record, fieldDelimiter))
                fields.append(field);
        }
        if (fields.size() != 7)
            raiseUpdateError(fieldCountMessage(fields.size()), source);
        site.searchId = identifierOf(fields[0].toString(), source);
        site.searchUrl = fields[1].toString();
        site.searchName = fields[2].toString();
        const std::optional<qint64> type = wholeNumber(fields[3]);
        if (!type)
            raiseUpdateError(QStringLiteral("The search kind was not a whole number : ") + fields[3].toString(), source);
        site.searchType = *type;
        site.postData = fields[4].toString();
        site.actionUrl = fields[5].toString();
        const std::optional<QDateTime> changed = parseServerDate(fields[6]);
        if (!changed)
            raiseUpdateError(QStringLiteral("The date was not valid : ") + fields[6].toString(), source);
        site.lastUpdate = catalogueDate(*changed);
        visit(site);
    }
}

} // namespace bw::update
