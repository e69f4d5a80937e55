#pragma once

#include "settings/UserOptions.h"

#include <QDialog>

class QCheckBox;
class QRadioButton;

namespace bw::settings {

// The options dialog. It shows the options as stored, and Save writes them to the
// store and to the running program's options; Cancel changes nothing.
class frmOptions : public QDialog
{
    Q_OBJECT

public:
    explicit frmOptions(UserOptions &options, QWidget *parent = nullptr);

private:
    void Form_Load();
    void cmdSave_Click();

    UserOptions &m_options;
    QRadioButton *m_optNewWindow[2] = {};
    QRadioButton *m_optWhenClosingTab[2] = {};
    QCheckBox *m_chkGoToLastPage = nullptr;
    QCheckBox *m_chkAllowAllSearch = nullptr;
};

} // namespace bw::settings
