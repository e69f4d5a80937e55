#include "search/frmWaitSearch.h"

#include "common/OutsideText.h"
#include "search/SearchControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace bw::search {

namespace {
const QString pleaseWait = QStringLiteral("Please wait for the search to complete...");
}

frmWaitSearch::frmWaitSearch(SearchFlags &flags, std::function<void(frmWaitSearch &)> searchTheSites,
                             QWidget *parent)
    : QDialog(parent)
    , m_flags(flags)
    , m_searchTheSites(std::move(searchTheSites))
{
    setObjectName(QStringLiteral("frmWaitSearch"));
    setWindowTitle(pleaseWait);
    setModal(true);

    auto *label1 = new QLabel(pleaseWait, this);
    label1->setObjectName(QStringLiteral("Label1"));
    m_lblCurrentDomain = new QLabel(this);
    m_lblCurrentDomain->setObjectName(QStringLiteral("lblCurrentDomain"));
    m_lblCurrentDomain->setTextFormat(shownTextFormat); // the site's name
    m_pbSites = new QProgressBar(this);
    m_pbSites->setObjectName(QStringLiteral("pbSites"));
    m_pbSites->setMinimumWidth(320);
    auto *cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addWidget(m_lblCurrentDomain);
    layout->addWidget(m_pbSites);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(cmdCancel, &QPushButton::clicked, this, &frmWaitSearch::reject);
}

void frmWaitSearch::unload()
{
    QDialog::done(QDialog::Accepted);
}

void frmWaitSearch::reject()
{
    // Escape and the close box stop the search like Cancel: a search must not go
    // on behind a closed dialog with the main window open to input.
    m_flags.bCancelSearch = true;
    QDialog::reject();
}

void frmWaitSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Start once the dialog is on screen, from the event loop.
    QTimer::singleShot(0, this, &frmWaitSearch::Form_Activate);
}

void frmWaitSearch::Form_Activate()
{
    if (m_flags.bSearchStarted || !isVisible())
        return;
    m_flags.bSearchStarted = true;
    // A Cancel that came too late for an earlier search (in the pause after its last
    // site) must not stop this one.
    m_flags.bCancelSearch = false;
    m_searchTheSites(*this);
}

} // namespace bw::search
