#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <functional>

namespace bw::shell {

// The day of the last update check as stored: ISO text (2024-03-05), which reads
// back the same under every locale.
QString lastUpdateText(const QDate &date);

// Reads a short date in the locale's short form, also with a four-digit year
// (two-digit years count as 20xx). Invalid when the text is not a date.
QDate dateFromShortText(const QString &text, const QLocale &locale = QLocale::system());

// Reads the stored day of the last check: ISO text, or the locale's short form that
// earlier versions stored. Invalid when the text is not a date.
QDate lastUpdateDate(const QString &text, const QLocale &locale = QLocale::system());

enum class UpdateQuestion { None, FirstUse, TwoWeeks };

// Which question, if any, the stored date of the last check brings today: the
// first-use question when nothing is stored, the two-weeks question when more than
// 14 whole days have passed, nothing for a recent date or text that is no date.
UpdateQuestion updateQuestionFor(const QString &lastUpdate, const QDate &today);

QString updateQuestionText(UpdateQuestion question);

// The start-up question whether to check for updates, asked at most once per run.
// A Yes runs the update check and then records today's date, whatever the check's
// outcome; a No leaves the stored date, so the question returns next time.
class UpdatePrompt
{
public:
    explicit UpdatePrompt(std::function<void()> checkForUpdate);

    void PromptForUpdate();
    bool shown() const { return m_bUpdatePromptShown; }

private:
    std::function<void()> m_checkForUpdate;
    bool m_bUpdatePromptShown = false;
};

} // namespace bw::shell
