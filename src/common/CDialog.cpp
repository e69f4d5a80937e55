#include "common/CDialog.h"

#include "common/AppError.h"
#include "common/GuiThread.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace bw {

namespace {

const QString defaultFilter = QStringLiteral("All Files|*.*");
constexpr int fileNameLimit = 255;
constexpr qint32 invalidArgument = 5;

std::optional<QString> &nextAnswer()
{
    static std::optional<QString> answer;
    return answer;
}

} // namespace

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

void CDialog::configure(QFileDialog &dialog) const
{
    const bool open = m_mode == 1;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Saving over a file the user picked is what the caller asked for.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!m_title.isEmpty())
        dialog.setWindowTitle(m_title);
    const QStringList filters = nameFilters(m_filter);
    dialog.setNameFilters(filters);
    if (m_filterIndex >= 1 && m_filterIndex <= filters.size())
        dialog.selectNameFilter(filters[m_filterIndex - 1]);
    dialog.setDirectory(m_startDir);
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);
    if (!m_defaultExtension.isEmpty())
        dialog.setDefaultSuffix(m_defaultExtension);
}

QString CDialog::Action()
{
    assertOnGuiThread("CDialog::Action");
    if (m_filter.isEmpty())
        m_filter = defaultFilter;
    // A drive root means nothing here; the user's home folder takes its place.
    if (m_startDir.isEmpty())
        m_startDir = QDir::homePath();
    if (m_filterIndex == 0)
        m_filterIndex = 1;
    if (m_fileName.size() > fileNameLimit)
        throw AppError(invalidArgument, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("CDialog"));

    std::optional<QString> chosen = takeNextAnswer();
    if (!chosen) {
        QFileDialog dialog(m_owner);
        configure(dialog);
        chosen = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    if (chosen->isEmpty()) {
        m_fileName.clear();
        return {};
    }
    const QFileInfo info(*chosen);
    m_fileName = *chosen;
    m_fileTitle = info.fileName();
    m_fileDir = info.absolutePath();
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
    if (!chosen) {
        QFileDialog dialog(ownerWindow, title);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setDirectory(startFolder);
        chosen = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    return *chosen;
}

} // namespace bw
