#pragma once

#include "catalogue/MySites.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace bw::catalogue {

// Adds one of the user's sites, or edits one: its name, how it is searched (by an
// address, GET, or by posting a form, POST), the address with NAKITA where the
// searched words go, the form's fields, and titles known to be listed there. OK
// stores the site; a field the store refuses is named under the fields and the
// dialog stays open.
class frmMySite : public QDialog
{
    Q_OBJECT

public:
    // A site with a SearchID of the user's is edited; any other is added.
    explicit frmMySite(const MySite &site, QWidget *parent = nullptr);

    // The site as stored, once the dialog was accepted.
    const MySite &site() const { return m_site; }

private:
    MySite siteOfFields() const;
    void showMethod();
    void cmdOK_Click();

    MySite m_site;
    QLineEdit *m_txtName;
    QComboBox *m_cmbMethod;
    QLineEdit *m_txtAddress;
    QLineEdit *m_txtFormFields;
    QPlainTextEdit *m_txtKnownTitles;
    QLabel *m_lblProblem;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
};

} // namespace bw::catalogue
