/*
 * Builds the progress line of headless commands and estimates the time left by carrying the pace
 * so far on to the remaining items.
 */
#include "cli/ProgressText.h"

namespace bw::cli {

QString progressText(const Progress &progress)
{
    QString text = QStringLiteral("\u201c%1\u201d").arg(progress.subject);
    if (!progress.stage.isEmpty())
        text += QStringLiteral(" (%1)").arg(progress.stage);
    text += QStringLiteral(": %1 of %2 %3").arg(QString::number(progress.done), QString::number(progress.total), progress.items);
    if (progress.left)
        text += QStringLiteral(", %1 left").arg(durationText(*progress.left));
    return text;
}

std::optional<std::chrono::seconds> timeLeft(std::chrono::milliseconds elapsed, qsizetype done, qsizetype total)
{
    if (done <= 0 || done >= total)
        return std::nullopt;
    // 10 of 40 done in 30 000 ms leaves 30 000 × 30 / 10 = 90 000 ms, which is 90 s.
    const auto left = elapsed * (total - done) / done;
    return std::chrono::ceil<std::chrono::seconds>(left);
}

QString durationText(std::chrono::seconds duration)
{
    using namespace std::chrono;
    if (duration < minutes(1))
        return QStringLiteral("about %1 s").arg(std::max<qint64>(duration.count(), 1));
    // Rounded up to whole minutes first: 61 s gives 2 min, and 3 660 s gives 61 min, shown as
    // "about 1 h 1 min".
    const qint64 totalMinutes = ceil<minutes>(duration).count();
    if (totalMinutes < 60)
        return QStringLiteral("about %1 min").arg(totalMinutes);
    const qint64 restMinutes = totalMinutes % 60;
    return restMinutes == 0 ? QStringLiteral("about %1 h").arg(totalMinutes / 60)
                            : QStringLiteral("about %1 h %2 min").arg(totalMinutes / 60).arg(restMinutes);
}

} // namespace bw::cli
