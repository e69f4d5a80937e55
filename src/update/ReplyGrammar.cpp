#include "update/ReplyGrammar.h"

#include <QLocale>
#include <QRegularExpression>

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

std::optional<qint64> wholeNumber(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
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

std::optional<QDateTime> parseServerDate(const QString &text)
{
    static const QRegularExpression isoSeparator(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})T"));
    static const QStringList dateFormats = {QStringLiteral("M/d/yyyy"), QStringLiteral("yyyy-MM-dd")};
    static const QStringList timeFormats = {QStringLiteral("h:mm:ss AP"), QStringLiteral("h:mm AP"),
                                            QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")};
    QString trimmed = text.trimmed().toUpper();
    trimmed.replace(isoSeparator, QStringLiteral("\\1 "));
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    const QString datePart = space < 0 ? trimmed : trimmed.left(space);
    const QString timePart = space < 0 ? QString() : trimmed.mid(space + 1).trimmed();

    // Date and time are read apart and kept as UTC, so that no local clock change
    // can make a valid server time invalid.
    const QLocale c = QLocale::c();
    QDate date;
    for (const QString &format : dateFormats) {
        if (!date.isValid())
            date = c.toDate(datePart, format);
    }
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        time = QTime();
        for (const QString &format : timeFormats) {
            if (!time.isValid())
                time = c.toTime(timePart, format);
        }
    }
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QString catalogueDate(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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

bool isWebAddress(const QString &address)
{
    return address.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        || address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

} // namespace bw::update
