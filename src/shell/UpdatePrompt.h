#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <functional>

namespace bw::shell {

// A date as the locale's short date, always with a four-digit year: a two-digit
// year would read back a century early and bring the question at every start.
QString shortDateText(const QDate &date, const QLocale &locale = QLocale::system());

// Reads a short date written by shortDateText, or by the locale's own short form
// (two-digit years count as 20xx). Invalid when the text is not a date.
QDate dateFromShortText(const QString &text, const QLocale &locale = QLocale::system());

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
