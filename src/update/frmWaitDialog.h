#pragma once

#include "update/UpdateSteps.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QThread;
class QTimer;

namespace bw::update {

// The update check dialog. A moment after it appears it runs the three update
// steps with its progress bar, away from the user-interface thread so that the
// window repaints and the bar moves while the server is asked; a failure is
// reported with its numbered message, a new version's page that the desktop
// refused with its address, and then the dialog closes itself. It cannot be closed
// while the steps run. Created afresh for every check.
class frmWaitDialog : public QDialog
{
    Q_OBJECT

public:
    // useSamplePictures: the command-line switch. selectLastTab: brings the main
    // window's last tab to the front once the thank-you page has opened.
    frmWaitDialog(bool useSamplePictures, std::function<void()> selectLastTab, QWidget *parent = nullptr);
    ~frmWaitDialog() override;

    // Run by Timer1: the three steps, their message, the dialog's end.
    void CheckForUpdate();

    // A new version whose download page is open: the program is to end. A page the
    // desktop refused leaves the program running, its address shown.
    bool NewVersionAvailable() const { return m_outcome == UpdateOutcome::NewVersion; }
    UpdateOutcome outcome() const { return m_outcome; }

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void stepsFinished();
    bool running() const;

    QLabel *m_label1;
    QProgressBar *m_pgbBar;
    QTimer *m_timer1;
    bool m_useSamplePictures;
    std::function<void()> m_selectLastTab;
    std::unique_ptr<QThread> m_steps;
    UpdateOutcome m_outcome = UpdateOutcome::Completed;
    QString m_newVersionPage;
};

} // namespace bw::update
