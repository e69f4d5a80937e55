#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace bw {

// Asks for a user name and password, as a browser does for a site's sign-in. The
// password is typed unseen.
class frmSignIn : public QDialog
{
    Q_OBJECT

public:
    frmSignIn(const QString &text, const QString &caption, QWidget *parent = nullptr);

    QString userName() const;
    QString password() const;

private:
    QLabel *m_lblMessage;
    QLineEdit *m_txtUserName;
    QLineEdit *m_txtPassword;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
};

} // namespace bw
