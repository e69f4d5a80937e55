// libFuzzer target: any bytes as a Retry-After header value and as a titles file,
// read by the program's own readers. Crashes, sanitizer reports and broken
// invariants are findings. The invariants:
// - a wait read from Retry-After is never negative, and a value of digits alone
//   is that many seconds, up to the longest the reader takes;
// - every title read is one line of the file, trimmed, neither blank nor a
//   comment, and given once; a refusal names a line the file has.

#include "cli/CheckTitles.h"
#include "search/RetryAfter.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace bw;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

void readRetryAfter(const QByteArray &bytes)
{
    const QDateTime now(QDate(2026, 12, 13), QTime(12, 0), QTimeZone::utc());
    const std::optional<qint64> wait = search::retryAfterMs(bytes, now);
    if (!wait)
        return;
    require(*wait >= 0);
    const QByteArray trimmed = bytes.trimmed();
    const bool digits = !trimmed.isEmpty() && trimmed.size() <= 12
        && std::all_of(trimmed.cbegin(), trimmed.cend(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits)
        require(*wait == std::min(trimmed.toLongLong(), search::retryAfterLongestSeconds) * 1000);
}

void readTitles(const QByteArray &bytes)
{
    QString why;
    const std::optional<QStringList> titles = cli::titlesFromText(bytes, why);
    const qsizetype lines = bytes.count('\n') + 1;
    if (!titles) {
        require(why.startsWith(QStringLiteral("line ")));
        const qsizetype line = why.mid(5, why.indexOf(QLatin1Char(' '), 5) - 5).toLongLong();
        require(line >= 1 && line <= lines);
        return;
    }
    QSet<QString> fileLines;
    for (const QByteArray &line : bytes.split('\n'))
        fileLines.insert(QString::fromUtf8(line).trimmed());
    QSet<QString> seen;
    for (const QString &title : *titles) {
        require(!title.isEmpty() && title == title.trimmed() && !title.startsWith(QLatin1Char('#')));
        require(fileLines.contains(title));
        require(!seen.contains(title));
        seen.insert(title);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    readRetryAfter(bytes);
    readTitles(bytes);
    return 0;
}
