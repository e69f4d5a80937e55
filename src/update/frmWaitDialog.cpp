#include "update/frmWaitDialog.h"

#include "common/ProgramInfo.h"
#include "common/Prompt.h"
#include "update/UpdateClient.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace bw::update {

namespace {

// Progress reported by the steps on their own thread, shown by the bar on the
// user-interface thread in the order it was reported.
class QueuedProgress : public UpdateProgress
{
public:
    explicit QueuedProgress(QProgressBar *bar)
        : m_bar(bar)
    {
    }
    void setValue(int value) override
    {
        QMetaObject::invokeMethod(m_bar, [bar = m_bar, value] { bar->setValue(value); }, Qt::QueuedConnection);
    }

private:
    QProgressBar *m_bar;
};

} // namespace

frmWaitDialog::frmWaitDialog(bool useSamplePictures, std::function<void()> selectLastTab, QWidget *parent)
    : QDialog(parent)
    , m_label1(new QLabel(QStringLiteral("Please wait while we update your software..."), this))
    , m_pgbBar(new QProgressBar(this))
    , m_timer1(new QTimer(this))
    , m_useSamplePictures(useSamplePictures)
    , m_selectLastTab(std::move(selectLastTab))
{
    setObjectName(QStringLiteral("frmWaitDialog"));
    setWindowTitle(program::productName + QStringLiteral(" - Checking for updates"));
    setModal(true);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_pgbBar->setObjectName(QStringLiteral("pgbBar"));
    m_pgbBar->setRange(0, 100);
    m_pgbBar->setValue(0);
    m_timer1->setObjectName(QStringLiteral("Timer1"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addWidget(m_pgbBar);
    setFixedWidth(420);

    // Once, after the dialog has had its chance to paint.
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(100);
    connect(m_timer1, &QTimer::timeout, this, &frmWaitDialog::CheckForUpdate);
    m_timer1->start();
}

frmWaitDialog::~frmWaitDialog()
{
    // The steps use the bar; they are bounded by the HTTP time-outs.
    if (m_steps)
        m_steps->wait();
}

bool frmWaitDialog::running() const
{
    return m_timer1->isActive() || (m_steps && !m_steps->isFinished());
}

void frmWaitDialog::CheckForUpdate()
{
    m_timer1->stop();
    repaint();
    m_pgbBar->setValue(1);

    // The last tab comes to the front on this thread, while the steps wait for it.
    std::function<void()> selectLastTab;
    if (m_selectLastTab) {
        selectLastTab = [this] {
            QMetaObject::invokeMethod(this, m_selectLastTab, Qt::BlockingQueuedConnection);
        };
    }
    m_steps.reset(QThread::create([this, useSamplePictures = m_useSamplePictures, bar = m_pgbBar, selectLastTab] {
        QueuedProgress progress(bar);
        UpdateClient client(&progress, useSamplePictures);
        client.setLastTabSelector(selectLastTab);
        const UpdateOutcome outcome = runUpdateSteps(client);
        if (outcome == UpdateOutcome::Completed || outcome == UpdateOutcome::ImagesFailed)
            progress.setValue(100);
        // Read only once the thread has finished.
        m_outcome = outcome;
        m_newVersionPage = client.newVersionPage();
    }));
    connect(m_steps.get(), &QThread::finished, this, &frmWaitDialog::stepsFinished);
    m_steps->start();
}

void frmWaitDialog::stepsFinished()
{
    const QString message = updateOutcomeMessage(m_outcome, m_newVersionPage);
    if (!message.isEmpty())
        showMessage(message, program::productName);
    accept();
}

void frmWaitDialog::reject()
{
    if (running())
        return;
    QDialog::reject();
}

void frmWaitDialog::closeEvent(QCloseEvent *event)
{
    if (running()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace bw::update
