#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace bw {
class LinkLabel;
}

namespace bw::shell {

// The start-up window that explains why the program cannot run: its catalogue
// cannot be opened. It is shown only when the catalogue's self test fails, and it
// stays the only window; OK closes it and so ends the program.
class frmMDAC : public QWidget
{
    Q_OBJECT

public:
    explicit frmMDAC(QWidget *parent = nullptr);

private:
    void lblURL2_Click();

    QLabel *m_label1;
    QLabel *m_label4;
    LinkLabel *m_lblURL2;
    QPushButton *m_cmdOK;
};

} // namespace bw::shell
