#include "search/RetryAfter.h"

#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QTimeZone>

#include <algorithm>

namespace bw::search {

namespace {

std::optional<qint64> delaySeconds(QByteArrayView value)
{
    if (value.isEmpty() || value.size() > 20)
        return std::nullopt;
    qint64 seconds = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        seconds = std::min(seconds * 10 + (c - '0'), retryAfterLongestSeconds);
    }
    return seconds * 1000;
}

std::optional<QDateTime> httpDate(const QString &text)
{
    // IMF-fixdate, RFC 850 and asctime, in that order of likelihood; names in
    // English. The day of the week is left out: it says nothing the date does not,
    // and a server that gets it wrong still means the date.
    struct Form
    {
        const char *format;
        bool twoDigitYear;
    };
    static const Form forms[] = {
        {"dd MMM yyyy HH:mm:ss 'GMT'", false},
        {"dd-MMM-yy HH:mm:ss 'GMT'", true},
        {"MMM d HH:mm:ss yyyy", false},
    };
    static const QRegularExpression weekday(QStringLiteral("^[A-Za-z]+,? "));
    const QLocale c = QLocale::c();
    const QString simplified = text.simplified().remove(weekday);
    for (const Form &form : forms) {
        QDateTime date = c.toDateTime(simplified, QString::fromLatin1(form.format));
        if (!date.isValid())
            continue;
        // Two-digit years are read as 19yy; those before 1970 mean 20yy, as they do for cookies.
        if (form.twoDigitYear && date.date().year() < 1970)
            date = date.addYears(100);
        date.setTimeZone(QTimeZone::utc());
        return date;
    }
    return std::nullopt;
}

} // namespace

std::optional<qint64> retryAfterMs(QByteArrayView value, const QDateTime &now)
{
    const QByteArray trimmed = value.toByteArray().trimmed();
    if (const std::optional<qint64> delay = delaySeconds(trimmed))
        return delay;
    if (trimmed.size() > 64)
        return std::nullopt;
    const std::optional<QDateTime> date = httpDate(QString::fromLatin1(trimmed));
    if (!date)
        return std::nullopt;
    return std::max(qint64(0), now.msecsTo(*date));
}

} // namespace bw::search
