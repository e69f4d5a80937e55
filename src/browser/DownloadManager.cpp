/*
 * Carries each download a page offers from the profile's request signal to a notice in the status
 * bar. DownloadManager accepts every request at once into an aside path in the download folder and
 * makes a DownloadItem for it. Later, from a queued askNext, it asks the user through a dialog
 * where to save, one question at a time. The item follows the engine's request through its signals
 * and moves the file to the chosen place only once both the answer is in and the transfer has
 * completed, in whichever order those come. An item that ends signals the manager, which trims old
 * notices.
 */
#include "browser/DownloadManager.h"

#include "browser/DownloadRules.h"
#include "common/AppError.h"
#include "common/AsideFile.h"
#include "common/CDialog.h"
#include "common/ErrorLog.h"
#include "common/OpenLink.h"
#include "common/OutsideText.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaEnum>
#include <QProgressBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolButton>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace bw::browser {

namespace {

// Creates an auto-raised tool button and appends it to owner's layout, so owner must already have
// one; the constructor sets its QHBoxLayout before the first call.
QToolButton *addButton(QWidget *owner, const QString &name, const QString &text)
{
    auto *button = new QToolButton(owner);
    button->setObjectName(name);
    button->setText(text);
    button->setAutoRaise(true);
    owner->layout()->addWidget(button);
    return button;
}

// The engine words the reasons it has no name for as "canceled by the user"; a
// server's answer that breaks off is among them.
QString failureReason(const QWebEngineDownloadRequest &download)
{
    // valueToKey gives null for a reason the enum has no name for, and only then is the engine's
    // wording replaced.
    const QMetaEnum named = QMetaEnum::fromType<QWebEngineDownloadRequest::DownloadInterruptReason>();
    return named.valueToKey(download.interruptReason()) ? download.interruptReasonString()
                                                        : QStringLiteral("the transfer broke off");
}

} // namespace

DownloadItem::DownloadItem(QWebEngineDownloadRequest *download, const QString &name, const QString &partPath,
                           QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_partPath(partPath)
{
    setObjectName(QStringLiteral("download"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("lblDownload"));
    m_text->setTextFormat(shownTextFormat); // the file's name comes from the site
    layout->addWidget(m_text);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbDownload"));
    m_progress->setMaximumWidth(120);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);
    m_cancel = addButton(this, QStringLiteral("cmdCancelDownload"), QStringLiteral("Cancel"));
    m_openFolder = addButton(this, QStringLiteral("cmdOpenDownloadFolder"), QStringLiteral("Open folder"));
    // Until end runs, Cancel is the only button shown; Open folder and the close button appear
    // with the final notice.
    m_openFolder->hide();
    m_close = addButton(this, QStringLiteral("cmdCloseDownloadNotice"), QStringLiteral("\u00d7"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->hide();

    connect(m_cancel, &QToolButton::clicked, this, &DownloadItem::cancelByUser);
    // m_target is read when the button is clicked; the button is shown only after a successful
    // end, when m_target holds the saved path.
    connect(m_openFolder, &QToolButton::clicked, this,
            [this] { openLinkOutside(QFileInfo(m_target).absolutePath()); });
    // Closing a notice deletes the item; the manager's QPointer then turns null and the next
    // makeRoom drops it from the list.
    connect(m_close, &QToolButton::clicked, this, &QObject::deleteLater);
    // follow connects the engine's signals and shows the first progress at once, so the label and
    // bar must exist by now.
    follow(download);
}

void DownloadItem::follow(QWebEngineDownloadRequest *download)
{
    // A restart brings a new request object; the old one's signals are cut so only the current
    // request drives the item.
    if (m_download)
        disconnect(m_download, nullptr, this, nullptr);
    m_download = download;
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, &DownloadItem::showProgress);
    connect(download, &QWebEngineDownloadRequest::totalBytesChanged, this, &DownloadItem::showProgress);
    connect(download, &QWebEngineDownloadRequest::stateChanged, this, &DownloadItem::stateChanged);
    showProgress();
}

quint32 DownloadItem::downloadId() const
{
    // 0 once the request object has been destroyed, since m_download is a QPointer.
    return m_download ? m_download->id() : 0;
}

void DownloadItem::restarted(QWebEngineDownloadRequest *again)
{
    // The restarted request is pointed back at the same aside path, so placeWhenReady still moves
    // the right file and removeParts still finds its pieces.
    const QFileInfo part(m_partPath);
    again->setDownloadDirectory(part.absolutePath());
    again->setDownloadFileName(part.fileName());
    again->accept();
    follow(again);
}

DownloadItem::~DownloadItem()
{
    // Ended with the program, say: nothing half-written stays behind.
    if (isRunning())
        m_download->cancel();
    // Runs on every destruction, whatever state the item ended in.
    removeParts();
}

void DownloadItem::answer(const QString &target)
{
    // Marked answered before the branch, so awaitsAnswer turns false whether the user chose a
    // place or declined.
    m_answered = true;
    m_target = target;
    // An empty target means the user declined: the download is cancelled and, without an earlier
    // failure, the item goes without a notice.
    if (target.isEmpty()) {
        cancelByUser();
        return;
    }
    // If the transfer has already completed, the file is placed now; otherwise stateChanged places
    // it on DownloadCompleted.
    placeWhenReady();
}

void DownloadItem::showProgress()
{
    // After end the label holds the final notice, which late progress signals must not overwrite.
    if (m_ended || !m_download)
        return;
    const qint64 total = m_download->totalBytes();
    m_text->setText(downloadProgressText(m_name, m_download->receivedBytes(), total));
    // With a known size the bar shows a percentage, e.g. 450 of 1000 bytes gives 45; with an
    // unknown size (0 or below), the range 0..0 makes the bar a busy indicator.
    if (total > 0) {
        m_progress->setRange(0, 100);
        m_progress->setValue(int(m_download->receivedBytes() * 100 / total));
    } else {
        m_progress->setRange(0, 0);
    }
}

void DownloadItem::stateChanged()
{
    if (m_ended || !m_download)
        return;
    switch (m_download->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        showProgress();
        placeWhenReady();
        return;
    case QWebEngineDownloadRequest::DownloadInterrupted:
        // The engine keeps an interrupted download to resume it some time; this
        // program reports the failure and leaves nothing behind instead.
        m_failure = failureReason(*m_download);
        // This cancel comes back as DownloadCancelled, where the stored m_failure turns it into a
        // failure notice rather than a silent discard.
        m_download->cancel();
        return;
    case QWebEngineDownloadRequest::DownloadCancelled:
        // Only a user cancellation with no earlier failure vanishes silently; any other
        // cancellation, or one after an interruption, leaves a notice.
        if (m_cancelledByUser && m_failure.isEmpty()) {
            discard();
            return;
        }
        // The aside pieces are removed before the notice appears, so nothing half-written stays
        // behind.
        removeParts();
        end(m_failure.isEmpty() ? QStringLiteral("The download of %1 was cancelled.").arg(m_name)
                                : QStringLiteral("The download of %1 failed: %2").arg(m_name, m_failure),
            false);
        return;
    default:
        return;
    }
}

void DownloadItem::placeWhenReady()
{
    // Both halves are needed: an answer naming a place, and a completed transfer. Whichever
    // arrives second triggers the move.
    if (!m_answered || m_target.isEmpty() || !m_download
        || m_download->state() != QWebEngineDownloadRequest::DownloadCompleted)
        return;
    // An empty result means the file was moved; anything else is the reason shown in the notice.
    const QString failure = moveIntoPlace(m_partPath, m_target);
    if (failure.isEmpty())
        end(QStringLiteral("Downloaded %1").arg(QFileInfo(m_target).fileName()), true);
    else
        end(QStringLiteral("The download of %1 could not be saved: %2").arg(m_name, failure), false);
}

void DownloadItem::cancelByUser()
{
    m_cancelledByUser = true;
    // While the download runs, the engine's cancel comes back through stateChanged, which discards
    // the item; a completed or already cancelled download is discarded at once.
    if (isRunning())
        m_download->cancel(); // stateChanged discards it
    else
        discard();
}

bool DownloadItem::isRunning() const
{
    // Interrupted counts as running, and so does a request not yet started; a null request counts
    // as not running.
    return m_download && m_download->state() != QWebEngineDownloadRequest::DownloadCompleted
        && m_download->state() != QWebEngineDownloadRequest::DownloadCancelled;
}

void DownloadItem::discard()
{
    removeParts();
    m_ended = true;
    // deleteLater rather than delete, because this can run inside a signal from the item's own
    // button or from the engine.
    deleteLater();
}

void DownloadItem::end(const QString &text, bool saved)
{
    // Set before emitting, so makeRoom counts this item among the finished ones.
    m_ended = true;
    m_text->setText(text);
    m_progress->hide();
    m_cancel->hide();
    m_openFolder->setVisible(saved);
    m_close->show();
    Q_EMIT ended();
}

void DownloadItem::removeParts() const
{
    // The engine writes to a name of its own beginning with the part's, and keeps
    // it after a failure to resume from.
    const QFileInfo part(m_partPath);
    // The filter is the aside file's name followed by "*", so it matches that name and every name
    // that begins with it, hidden and system files included.
    QDir folder = part.absoluteDir();
    for (const QString &name :
         folder.entryList({part.fileName() + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System))
        folder.remove(name);
}

DownloadManager::DownloadManager(QWebEngineProfile *profile, QStatusBar *statusBar, QObject *parent)
    : QObject(parent)
    , m_statusBar(statusBar)
{
    // Every download of the profile arrives here, Save As included.
    connect(profile, &QWebEngineProfile::downloadRequested, this, &DownloadManager::downloadRequested);
}

QString DownloadManager::downloadFolder() const
{
    // A folder set by setDownloadFolder wins; otherwise the platform's download location is used,
    // or the home folder when the platform gives none.
    if (!m_folder.isEmpty())
        return m_folder;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

void DownloadManager::setQuestionsHeld(bool held)
{
    m_held = held;
    // Queued, so a waiting question is asked from the event loop after the caller returns, not
    // inside it.
    if (!held)
        QMetaObject::invokeMethod(this, &DownloadManager::askNext, Qt::QueuedConnection);
}

void DownloadManager::downloadRequested(QWebEngineDownloadRequest *download)
{
    // Save As follows its own download.
    if (download->isSavePageDownload())
        return;
    // The engine announces a download again each time it starts it over.
    for (const QPointer<DownloadItem> &item : std::as_const(m_items)) {
        // Only a live, unended item takes over a restart; a request whose item has ended is
        // treated as a new offer.
        if (item && !item->hasEnded() && item->downloadId() == download->id()) {
            item->restarted(download);
            return;
        }
    }
    // Left unaccepted, the engine drops the download when this returns.
    if (waiting() >= waitingDownloadLimit) {
        ++m_refused;
        if (!m_refusedNotice) {
            // The refusal label is made once and kept; its count only grows.
            m_refusedNotice = new QLabel(m_statusBar);
            m_refusedNotice->setObjectName(QStringLiteral("lblDownloadsRefused"));
            m_statusBar->addPermanentWidget(m_refusedNotice);
        }
        m_refusedNotice->setText(
            QStringLiteral("Downloads refused while others wait for an answer: %1").arg(m_refused));
        return;
    }
    const QString folder = downloadFolder();
    // The folder is created if it is missing, before the engine writes into it.
    QDir().mkpath(folder);
    const QString name = downloadFileName(download->suggestedFileName());
    // The engine writes under the aside name; the proposed name is only what the dialog offers.
    const QString partPath = asidePath(QDir(folder).filePath(name));
    download->setDownloadDirectory(folder);
    download->setDownloadFileName(QFileInfo(partPath).fileName());
    // Accepting inside the signal starts the transfer before the user has answered.
    download->accept();

    auto *item = new DownloadItem(download, name, partPath, m_statusBar);
    // Each item that ends triggers makeRoom, which trims the finished notices.
    connect(item, &DownloadItem::ended, this, &DownloadManager::makeRoom);
    m_statusBar->addPermanentWidget(item);
    m_items.append(item);
    makeRoom();
    // Queued, so the dialog never opens inside the engine's signal.
    QMetaObject::invokeMethod(this, &DownloadManager::askNext, Qt::QueuedConnection);
}

void DownloadManager::askNext()
{
    // m_asking keeps an askNext queued while the dialog is open from opening a second dialog.
    if (m_held || m_asking)
        return;
    QPointer<DownloadItem> next;
    // The oldest waiting item is asked first, since m_items keeps the order of the offers.
    for (const QPointer<DownloadItem> &item : std::as_const(m_items)) {
        if (item && item->awaitsAnswer()) {
            next = item;
            break;
        }
    }
    if (!next)
        return;

    CDialog dialog;
    dialog.setHWnd(m_statusBar->window());
    dialog.setModeOpen(false);
    dialog.setTitle(QStringLiteral("Save download as"));
    dialog.setFileName(next->proposedName());
    dialog.setStartDir(downloadFolder());
    QString target;
    m_asking = true;
    // A dialog error is only logged; target stays empty, which the item takes as a refusal and
    // cancels.
    try {
        target = dialog.Action();
    } catch (const AppError &error) {
        LogOnly(error, QStringLiteral("DownloadManager"));
    }
    m_asking = false;
    // It may have failed, or been cancelled, while the dialog was open.
    if (next && next->awaitsAnswer())
        next->answer(target);
    // Moves on to the next waiting item, again from the event loop.
    QMetaObject::invokeMethod(this, &DownloadManager::askNext, Qt::QueuedConnection);
}

qsizetype DownloadManager::waiting() const
{
    return std::count_if(m_items.cbegin(), m_items.cend(),
                         [](const QPointer<DownloadItem> &item) { return item && item->awaitsAnswer(); });
}

void DownloadManager::makeRoom()
{
    // Entries whose item is gone are removed first, so the count below can dereference every
    // pointer.
    m_items.removeIf([](const QPointer<DownloadItem> &item) { return item.isNull(); });
    qsizetype ended = std::count_if(m_items.cbegin(), m_items.cend(),
                                    [](const QPointer<DownloadItem> &item) { return item->hasEnded(); });
    // Deletes the oldest first. With the limit of 3 and five ended notices, the first two ended
    // items in list order are deleted and three remain.
    for (const QPointer<DownloadItem> &item : std::as_const(m_items)) {
        if (ended <= finishedDownloadNoticeLimit)
            break;
        if (item->hasEnded()) {
            item->deleteLater();
            --ended;
        }
    }
}

} // namespace bw::browser
