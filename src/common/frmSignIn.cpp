/*
 * Shows the given message over a user name field and a hidden password field. OK accepts the
 * dialog and Cancel rejects it, after which the caller reads userName and password. Neither button
 * checks the fields, so either may come back empty.
 */
#include "common/frmSignIn.h"

#include "common/OutsideText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bw {

frmSignIn::frmSignIn(const QString &text, const QString &caption, QWidget *parent)
    : QDialog(parent)
    , m_lblMessage(new QLabel(text, this))
    , m_txtUserName(new QLineEdit(this))
    , m_txtPassword(new QLineEdit(this))
    , m_cmdOK(new QPushButton(QStringLiteral("OK"), this))
    , m_cmdCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmSignIn"));
    setWindowTitle(caption);
    m_lblMessage->setObjectName(QStringLiteral("lblMessage"));
    m_txtUserName->setObjectName(QStringLiteral("txtUserName"));
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    // The site chooses the text: shown as it is, never as markup.
    m_lblMessage->setTextFormat(shownTextFormat);
    m_lblMessage->setWordWrap(true);
    m_txtPassword->setEchoMode(QLineEdit::Password);
    // OK is the default button, so Enter in either field accepts.
    m_cmdOK->setDefault(true);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("User name:"), m_txtUserName);
    fields->addRow(QStringLiteral("Password:"), m_txtPassword);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblMessage);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Typing starts in the user name field.
    m_txtUserName->setFocus();
}

QString frmSignIn::userName() const
{
    // The text as typed, untrimmed, and empty when nothing was typed.
    return m_txtUserName->text();
}

QString frmSignIn::password() const
{
    return m_txtPassword->text();
}

} // namespace bw
