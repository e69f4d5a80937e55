/*
 * Decides at start-up whether to offer an update check, based on the stored date of the last one,
 * and records today's date after a check the user accepts. Dates are written as ISO text and read
 * back as ISO first, then in the locale's short form with a two-digit year widened to four digits.
 * PromptForUpdate acts at most once per object.
 */
#include "shell/UpdatePrompt.h"

#include "common/Clock.h"
#include "common/ProgramInfo.h"
#include "common/Prompt.h"
#include "settings/SettingsTable.h"

#include <QRegularExpression>

namespace bw::shell {

namespace {

constexpr qint64 daysBetweenChecks = 14;

// The locale's short format with a lone two-digit year widened to four digits.
QString fourDigitYearFormat(const QString &format)
{
    if (format.contains(QStringLiteral("yyyy")))
        return format;
    QString widened = format;
    // Only a yy standing alone is widened, so "d/M/yy" becomes "d/M/yyyy".
    widened.replace(QRegularExpression(QStringLiteral("(?<!y)yy(?!y)")), QStringLiteral("yyyy"));
    return widened;
}

} // namespace

QString lastUpdateText(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

QDate dateFromShortText(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const QDate date = locale.toDate(trimmed, fourDigitYearFormat(format));
    if (date.isValid() || format.contains(QStringLiteral("yyyy")))
        return date;
    // Text with a two-digit year fails the widened format, so it is read with the locale's own
    // format; Qt places such a year in the 1900s, hence the added 100 years, which turn 24 into
    // 2024.
    const QDate twoDigitYear = locale.toDate(trimmed, format);
    return twoDigitYear.isValid() ? twoDigitYear.addYears(100) : twoDigitYear;
}

QDate lastUpdateDate(const QString &text, const QLocale &locale)
{
    const QDate iso = QDate::fromString(text.trimmed(), Qt::ISODate);
    return iso.isValid() ? iso : dateFromShortText(text, locale);
}

UpdateQuestion updateQuestionFor(const QString &lastUpdate, const QDate &today)
{
    if (lastUpdate.isEmpty())
        return UpdateQuestion::FirstUse;
    const QDate last = lastUpdateDate(lastUpdate);
    // Stored text that is no date asks nothing, rather than being treated as first use.
    if (!last.isValid())
        return UpdateQuestion::None;
    // Strictly more than 14 days: a check 14 days ago asks nothing, one 15 days ago asks.
    return last.daysTo(today) > daysBetweenChecks ? UpdateQuestion::TwoWeeks : UpdateQuestion::None;
}

QString updateQuestionText(UpdateQuestion question)
{
    switch (question) {
    case UpdateQuestion::FirstUse:
        return QStringLiteral("It appears that you have not used this software before. We therefore recommend that "
                              "you check for updates before proceeding. Would you like to check for updates now?");
    case UpdateQuestion::TwoWeeks:
        return QStringLiteral("The last time that you checked for an update was more than two weeks ago.\r\n"
                              "Would you like to check for an update now?");
    case UpdateQuestion::None:
        break;
    }
    return {};
}

UpdatePrompt::UpdatePrompt(std::function<void()> checkForUpdate)
    : m_checkForUpdate(std::move(checkForUpdate))
{
}

void UpdatePrompt::PromptForUpdate()
{
    if (m_bUpdatePromptShown)
        return;
    // Set first: the update check runs modal dialogs, and the window activations
    // they cause must not ask again.
    m_bUpdatePromptShown = true;

    const UpdateQuestion question =
        updateQuestionFor(settings::storedText(settings::setting::MyLastUpdate), Clock::today());
    if (question == UpdateQuestion::None)
        return;
    if (!askYesNo(updateQuestionText(question), program::productName))
        return;
    m_checkForUpdate();
    settings::save(settings::setting::MyLastUpdate, lastUpdateText(Clock::today()));
}

} // namespace bw::shell
