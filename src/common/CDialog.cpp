/*
 * Fills in the dialog's defaults and hands the showing to the installed FileChooser, unless a test
 * answer queued by setNextFileName() is waiting. A queued answer is consumed once and answers the
 * next dialog of either kind. With neither an answer nor a chooser, the dialog reads as cancelled.
 * Action() then derives FileName, FileTitle and FileDir from the chosen path.
 */
#include "common/CDialog.h"

#include "common/AppError.h"
#include "common/GuiThread.h"

#include <QDir>
#include <QFileInfo>

namespace bw {

namespace {

const QString defaultFilter = QStringLiteral("All Files|*.*");
constexpr int fileNameLimit = 255;
constexpr qint32 invalidArgument = 5;

// A function-local static, so the queued answer exists before any first use.
std::optional<QString> &nextAnswer()
{
    static std::optional<QString> answer;
    return answer;
}

FileChooser *installedChooser = nullptr;

} // namespace

void FileChooser::install(FileChooser *chooser)
{
    installedChooser = chooser;
}

void CDialog::setNextFileName(const QString &answer)
{
    nextAnswer() = answer;
}

std::optional<QString> CDialog::takeNextAnswer()
{
    return std::exchange(nextAnswer(), std::nullopt);
}

QStringList CDialog::nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Description and pattern are taken in pairs, and a trailing description without a pattern is
    // dropped: "Text|*.txt|Odd" gives only "Text (*.txt)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        }
        filters.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' '))));
    }
    return filters;
}

QString CDialog::Action()
{
    assertOnGuiThread("CDialog::Action");
    if (m_filter.isEmpty())
        m_filter = defaultFilter;
    // A drive root means nothing here; the user's home folder takes its place.
    if (m_startDir.isEmpty())
        m_startDir = QDir::homePath();
    // Index 0 means unset, so the first filter is shown.
    if (m_filterIndex == 0)
        m_filterIndex = 1;
    // The check comes before a queued test answer is taken, so a rejected call leaves that answer
    // for the next dialog.
    if (m_fileName.size() > fileNameLimit)
        throw AppError(invalidArgument, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("CDialog"));

    std::optional<QString> chosen = takeNextAnswer();
    if (!chosen)
        chosen = installedChooser ? installedChooser->chooseFile(*this) : QString();
    // Cancelling clears FileName but leaves FileTitle and FileDir from any earlier choice.
    if (chosen->isEmpty()) {
        m_fileName.clear();
        return {};
    }
    const QFileInfo info(*chosen);
    m_fileName = *chosen;
    m_fileTitle = info.fileName();
    m_fileDir = info.absolutePath();
    // absolutePath() has no trailing slash except at the root "/", so FileDir ends with exactly
    // one.
    if (!m_fileDir.endsWith(QLatin1Char('/')))
        m_fileDir += QLatin1Char('/');
    return m_fileName;
}

QString CDialog::BrowseFolder(const QString &title, QWidget *ownerWindow, QString &startFolder)
{
    assertOnGuiThread("CDialog::BrowseFolder");
    if (startFolder.isEmpty() || !QFileInfo(startFolder).isDir())
        startFolder = QDir::currentPath();

    std::optional<QString> chosen = takeNextAnswer();
    if (!chosen)
        chosen = installedChooser ? installedChooser->chooseFolder(title, ownerWindow, startFolder) : QString();
    return *chosen;
}

} // namespace bw
