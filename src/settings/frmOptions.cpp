/*
 * Builds a modal dialog of two radio pairs and two check boxes and fills them from the stored
 * option texts rather than from the running options. Save turns the widgets into a UserOptions,
 * writes each of its four values to the store, then replaces the running options and closes as
 * accepted. Cancel only rejects, so neither the store nor the running options change.
 */
#include "settings/frmOptions.h"

#include "settings/SettingsTable.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace bw::settings {

namespace {

// Returns a group box holding two radio buttons and fills the caller's array with them, so the
// dialog keeps the pointers. Because both buttons share the frame as parent, Qt makes them
// exclusive of each other.
QGroupBox *optionPair(const QString &title, const QString &name, const QString &text0, const QString &text1,
                      QRadioButton *(&buttons)[2])
{
    auto *frame = new QGroupBox(title);
    auto *layout = new QVBoxLayout(frame);
    const QString texts[2] = {text0, text1};
    for (int index = 0; index < 2; ++index) {
        buttons[index] = new QRadioButton(texts[index], frame);
        // The name and index become the object name: "optNewWindow" gives "optNewWindow_0" and
        // "optNewWindow_1".
        buttons[index]->setObjectName(QStringLiteral("%1_%2").arg(name).arg(index));
        layout->addWidget(buttons[index]);
    }
    return frame;
}

QCheckBox *checkBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

// m_options is kept as a reference, so the UserOptions passed in must outlive the dialog.
frmOptions::frmOptions(UserOptions &options, QWidget *parent)
    : QDialog(parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options..."));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(optionPair(QStringLiteral("When opening a new window (new tab) do the following:"),
                                 QStringLiteral("optNewWindow"), QStringLiteral("Go to the new window (new tab)"),
                                 QStringLiteral("Stay on the currently viewed window"), m_optNewWindow));
    layout->addWidget(optionPair(QStringLiteral("When closing a tab do the following:"),
                                 QStringLiteral("optWhenClosingTab"), QStringLiteral("Go to the previous tab on the left"),
                                 QStringLiteral("Go to the right tab (if available)"), m_optWhenClosingTab));
    m_chkGoToLastPage = checkBox(
        QStringLiteral("chkGoToLastPage"),
        QStringLiteral("When performing a search always go to the last window once the search has been completed."),
        this);
    m_chkAllowAllSearch = checkBox(
        QStringLiteral("chkAllowAllSearch"),
        QStringLiteral("Allow search all sites at once. Please note by selecting this option this could cause a major "
                       "drain of resources on your system."),
        this);
    layout->addWidget(m_chkGoToLastPage);
    layout->addWidget(m_chkAllowAllSearch);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cmdSave = new QPushButton(QStringLiteral("Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setDefault(true);
    auto *cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    connect(cmdSave, &QPushButton::clicked, this, &frmOptions::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Runs last, because it checks buttons and boxes that must already exist.
    Form_Load();
}

void frmOptions::Form_Load()
{
    // Read from the store, not from the running options. Only the exact texts
    // select the other choice.
    m_optNewWindow[storedText(setting::NewWindow) == QStringLiteral("False") ? 0 : 1]->setChecked(true);
    // The two pairs default in opposite ways. A stored "false" in lower case is not "False", so
    // NewWindow shows button 1, while WhenClosingTab shows button 1 only for the exact text
    // "True".
    m_optWhenClosingTab[storedText(setting::WhenClosingTab) == QStringLiteral("True") ? 1 : 0]->setChecked(true);
    m_chkAllowAllSearch->setChecked(storedText(setting::AllowAllSearch) == QStringLiteral("True"));
    m_chkGoToLastPage->setChecked(storedText(setting::GoToLastPage) == QStringLiteral("True"));
}

void frmOptions::cmdSave_Click()
{
    // Each pair's value is whether its second button is checked. The braces fill UserOptions'
    // members in their declaration order, so this list must keep that order.
    const UserOptions chosen {m_optNewWindow[1]->isChecked(), m_optWhenClosingTab[1]->isChecked(),
                              m_chkAllowAllSearch->isChecked(), m_chkGoToLastPage->isChecked()};
    save(setting::NewWindow, chosen.NewWindow);
    save(setting::WhenClosingTab, chosen.WhenClosingTab);
    save(setting::AllowAllSearch, chosen.AllowAllSearch);
    save(setting::GoToLastPage, chosen.GoToLastPage);
    // The running options change only after all four writes have been made.
    m_options = chosen;
    accept();
}

} // namespace bw::settings
