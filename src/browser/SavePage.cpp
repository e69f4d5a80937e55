#include "browser/SavePage.h"

#include "common/CDialog.h"
#include "common/ProgramInfo.h"
#include "common/Prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <filesystem>

namespace bw::browser {

namespace {

const QString saveFilter = QStringLiteral("Web Page, HTML only|*.html;*.htm|Web Archive, single file|*.mht;*.mhtml");
constexpr qsizetype fileNameLimit = 200;

void reportFailure(const QString &target, const QString &reason)
{
    showMessage(QStringLiteral("The page could not be saved as \"%1\".\n%2").arg(QDir::toNativeSeparators(target), reason),
                program::productName, Prompt::Icon::Exclamation);
}

// Follows the one download that saves the page to partPath, then gives the file
// its chosen name, or removes what was written.
void followSave(QWebEnginePage *page, const QString &partPath, const QString &target)
{
    QWebEngineProfile *profile = page->profile();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        profile, &QWebEngineProfile::downloadRequested, page,
        [connection, partPath, target](QWebEngineDownloadRequest *download) {
            const QString path = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
            if (!download->isSavePageDownload() || QFileInfo(path) != QFileInfo(partPath))
                return;
            QObject::disconnect(*connection);
            const auto finish = [download, partPath, target] {
                if (download->state() != QWebEngineDownloadRequest::DownloadCompleted) {
                    QFile::remove(partPath);
                    reportFailure(target, download->interruptReasonString());
                    return;
                }
                // The engine also reports a save that could not write its file as completed.
                if (!QFileInfo::exists(partPath)) {
                    reportFailure(target, QStringLiteral("The file could not be written there."));
                    return;
                }
                // Replaces a file of that name in one step, so it is never lost half-way.
                std::error_code error;
                std::filesystem::rename(QFile::encodeName(partPath).toStdString(),
                                        QFile::encodeName(target).toStdString(), error);
                if (error) {
                    QFile::remove(partPath);
                    reportFailure(target, QString::fromStdString(error.message()));
                }
            };
            if (download->isFinished()) {
                finish();
                return;
            }
            QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, download, finish);
        });
}

} // namespace

QWebEngineDownloadRequest::SavePageFormat savePageFormat(const QString &filePath)
{
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    return suffix == QLatin1String("mht") || suffix == QLatin1String("mhtml")
        ? QWebEngineDownloadRequest::MimeHtmlSaveFormat
        : QWebEngineDownloadRequest::SingleHtmlSaveFormat;
}

QString pageFileName(const QString &title)
{
    static const QRegularExpression unfit(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = title.trimmed();
    name.replace(unfit, QStringLiteral("_"));
    name = name.left(fileNameLimit).trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("page"));
    return name + QStringLiteral(".html");
}

void SavePageAs(QWebEnginePage *page, QWidget *owner)
{
    if (!page)
        return;
    CDialog dialog;
    dialog.setHWnd(owner);
    dialog.setModeOpen(false);
    dialog.setFilter(saveFilter);
    dialog.setFileName(pageFileName(page->title()));
    dialog.setStartDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog.setTitle(QStringLiteral("Save current window as"));
    dialog.setDefaultExtension(QStringLiteral("html"));
    const QString target = dialog.Action();
    if (target.isEmpty())
        return;

    const QFileInfo chosen(target);
    const QString partPath = chosen.absoluteDir().filePath(
        QStringLiteral(".%1.%2.part").arg(chosen.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(8)));
    followSave(page, partPath, chosen.absoluteFilePath());
    page->save(partPath, savePageFormat(target));
}

} // namespace bw::browser
