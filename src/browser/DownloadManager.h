#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QStatusBar;
class QToolButton;
class QWebEngineDownloadRequest;
class QWebEngineProfile;

namespace bw::browser {

// One download in the status bar: its progress and a Cancel button while it runs,
// then a line saying how it ended, with "Open folder" once it is saved. The engine
// writes it aside (partPath); it takes the name the user chose only once it is
// whole, so a failed or cancelled download leaves nothing under that name.
class DownloadItem : public QWidget
{
    Q_OBJECT

public:
    // download: accepted already, into partPath; name: the file name proposed.
    DownloadItem(QWebEngineDownloadRequest *download, const QString &name, const QString &partPath,
                 QWidget *parent = nullptr);
    ~DownloadItem() override;

    const QString &proposedName() const { return m_name; }
    // The engine's number for the download; it announces a download it starts
    // over with a new request of the same number, which this item takes over.
    quint32 downloadId() const;
    void restarted(QWebEngineDownloadRequest *again);
    // The user has yet to say where it goes, and it has not ended.
    bool awaitsAnswer() const { return !m_answered && !m_ended; }
    bool hasEnded() const { return m_ended; }
    // Where the user wants the file: a full path, or "" when they do not want it.
    void answer(const QString &target);

Q_SIGNALS:
    // It ended with a notice in the status bar (one the user cancelled just goes).
    void ended();

private:
    void follow(QWebEngineDownloadRequest *download);
    void showProgress();
    void stateChanged();
    void placeWhenReady();
    void cancelByUser();
    bool isRunning() const;
    void discard();
    void end(const QString &text, bool saved);
    void removeParts() const;

    QPointer<QWebEngineDownloadRequest> m_download;
    QString m_name;
    QString m_partPath;
    QString m_target;
    QString m_failure;
    bool m_answered = false;
    bool m_cancelledByUser = false;
    bool m_ended = false;
    QLabel *m_text;
    QProgressBar *m_progress;
    QToolButton *m_cancel;
    QToolButton *m_openFolder;
    QToolButton *m_close;
};

// The downloads pages offer, as a browser does them: each starts at once into an
// aside file in the download folder, and the user is asked where to save it
// (proposing its own name there) from the event loop, never inside the engine's
// signal. While questions are held (a batch runs) they wait; only a few may wait
// at once, further offers are refused. Saving a page (Save As) is left to itself.
class DownloadManager : public QObject
{
    Q_OBJECT

public:
    // Follows the downloads of profile and shows them in statusBar; both outlive this.
    DownloadManager(QWebEngineProfile *profile, QStatusBar *statusBar, QObject *parent = nullptr);

    // The user's download folder unless set otherwise.
    QString downloadFolder() const;
    void setDownloadFolder(const QString &folder) { m_folder = folder; }

    // While held, nobody is asked where a download goes.
    void setQuestionsHeld(bool held);

private:
    void downloadRequested(QWebEngineDownloadRequest *download);
    void askNext();
    qsizetype waiting() const;
    void makeRoom();

    QStatusBar *m_statusBar;
    QString m_folder;
    bool m_held = false;
    bool m_asking = false;
    QList<QPointer<DownloadItem>> m_items;
    QLabel *m_refusedNotice = nullptr; // made at the first refusal
    int m_refused = 0;
};

} // namespace bw::browser
