/*
 * Saves the front page to a file the user picks. SavePageAs asks for the target through CDialog
 * and has the page write to an aside path. followSave watches the profile for the save download of
 * that path. When it finishes, the file is moved to the chosen name; otherwise the part file is
 * removed and the failure is reported. The target's suffix chooses the format.
 */
#include "browser/SavePage.h"

#include "browser/DownloadRules.h"
#include "common/AsideFile.h"
#include "common/CDialog.h"
#include "common/ProgramInfo.h"
#include "common/Prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace bw::browser {

namespace {

const QString saveFilter = QStringLiteral("Web Page, HTML only|*.html;*.htm|Web Archive, single file|*.mht;*.mhtml");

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
    // The connection is shared so the handler can disconnect itself once it finds its download;
    // with the page as context, the connection also ends when the page is destroyed.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        profile, &QWebEngineProfile::downloadRequested, page,
        [connection, partPath, target](QWebEngineDownloadRequest *download) {
            const QString path = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
            // Other downloads, and page saves to other paths, pass untouched; the paths are
            // compared through QFileInfo rather than as raw strings.
            if (!download->isSavePageDownload() || QFileInfo(path) != QFileInfo(partPath))
                return;
            QObject::disconnect(*connection);
            const auto finish = [download, partPath, target] {
                // A cancelled or interrupted save removes the part file, so nothing half-written
                // stays next to the target.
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
                // An empty string from moveIntoPlace means the file now has its chosen name.
                const QString failure = moveIntoPlace(partPath, target);
                if (!failure.isEmpty())
                    reportFailure(target, failure);
            };
            // A download that is already finished is handled at once, because a wait for
            // isFinishedChanged would wait for a change that has already happened.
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
    // Example: "Report.MHT" has the suffix mht and is saved as an MHTML archive; "page.htm", or a
    // name with no suffix, is saved as single-file HTML.
    return suffix == QLatin1String("mht") || suffix == QLatin1String("mhtml")
        ? QWebEngineDownloadRequest::MimeHtmlSaveFormat
        : QWebEngineDownloadRequest::SingleHtmlSaveFormat;
}

QString pageFileName(const QString &title)
{
    return safeFileName(title, QStringLiteral("page")) + QStringLiteral(".html");
}

void SavePageAs(QWebEnginePage *frontPage, QWidget *owner)
{
    // The page may close itself while the dialog is open: held so that its end is seen.
    const QPointer<QWebEnginePage> page(frontPage);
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
    // With an empty target, nothing is saved or reported.
    if (target.isEmpty())
        return;
    if (!page) {
        reportFailure(target, QStringLiteral("The page was closed before it could be saved."));
        return;
    }

    const QString absoluteTarget = QFileInfo(target).absoluteFilePath();
    const QString partPath = asidePath(absoluteTarget);
    // The handler is connected before save is called, so the download request cannot arrive before
    // it.
    followSave(page, partPath, absoluteTarget);
    page->save(partPath, savePageFormat(target));
}

} // namespace bw::browser
