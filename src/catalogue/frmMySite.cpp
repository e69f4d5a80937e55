/*
 * Builds the add-or-edit dialog for one of the user's sites and stores its result. The constructor
 * fills each field from the given MySite and lays them out. showMethod keeps the form-fields box
 * enabled only for the POST method. cmdOK_Click turns the fields into a MySite with siteOfFields,
 * hands it to MySitesStore, and only on success keeps it in m_site and accepts; Cancel rejects
 * without touching m_site.
 */
#include "catalogue/frmMySite.h"

#include "common/ErrorLog.h"
#include "common/OutsideText.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bw::catalogue {

// Every widget is created with the dialog as parent, so Qt deletes them with it; the pointer
// members do not own them.
frmMySite::frmMySite(const MySite &site, QWidget *parent)
    : QDialog(parent)
    , m_site(site)
    , m_txtName(new QLineEdit(site.name, this))
    , m_cmbMethod(new QComboBox(this))
    , m_txtAddress(new QLineEdit(site.actionUrl, this))
    , m_txtFormFields(new QLineEdit(site.postData, this))
    , m_txtKnownTitles(new QPlainTextEdit(site.knownTitles.join(QLatin1Char('\n')), this))
    , m_lblProblem(new QLabel(this))
    , m_cmdOK(new QPushButton(QStringLiteral("OK"), this))
    , m_cmdCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmMySite"));
    // The title follows isMySiteId, the same test cmdOK_Click uses to choose update over add.
    setWindowTitle(isMySiteId(site.searchId) ? QStringLiteral("Edit my site") : QStringLiteral("Add my site"));
    m_txtName->setObjectName(QStringLiteral("txtName"));
    m_cmbMethod->setObjectName(QStringLiteral("cmbMethod"));
    m_txtAddress->setObjectName(QStringLiteral("txtAddress"));
    m_txtFormFields->setObjectName(QStringLiteral("txtFormFields"));
    m_txtKnownTitles->setObjectName(QStringLiteral("txtKnownTitles"));
    m_lblProblem->setObjectName(QStringLiteral("lblProblem"));
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    m_cmbMethod->addItem(QStringLiteral("By its address (GET)"), searchByAddress);
    m_cmbMethod->addItem(QStringLiteral("By posting a form (POST)"), searchByForm);
    // Any searchType other than searchByForm selects the GET item; findData gives the index of the
    // item carrying that value.
    m_cmbMethod->setCurrentIndex(m_cmbMethod->findData(site.searchType == searchByForm ? searchByForm : searchByAddress));
    m_txtAddress->setPlaceholderText(QStringLiteral("https://example.com/search?q=") + termPlaceholder);
    m_txtFormFields->setPlaceholderText(QStringLiteral("q=%1&category=software").arg(termPlaceholder));
    m_txtKnownTitles->setPlaceholderText(QStringLiteral("One title a line"));
    m_txtKnownTitles->setTabChangesFocus(true);
    m_txtKnownTitles->setMaximumHeight(m_txtKnownTitles->fontMetrics().lineSpacing() * 5);
    // Texts from a description or a file: shown as they are, never as markup.
    m_lblProblem->setTextFormat(shownTextFormat);
    m_lblProblem->setWordWrap(true);
    m_lblProblem->setStyleSheet(QStringLiteral("color: #b00000"));
    // Makes Enter in a line edit press OK.
    m_cmdOK->setDefault(true);

    auto *hint = new QLabel(QStringLiteral("Write %1 where the searched words go.").arg(termPlaceholder), this);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Name:"), m_txtName);
    fields->addRow(QStringLiteral("&Searched:"), m_cmbMethod);
    fields->addRow(QStringLiteral("&Address:"), m_txtAddress);
    fields->addRow(QStringLiteral("&Form fields:"), m_txtFormFields);
    // An empty label makes the hint sit in the field column, just below the form fields it
    // explains.
    fields->addRow(QString(), hint);
    fields->addRow(QStringLiteral("&Known titles:"), m_txtKnownTitles);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_lblProblem);
    layout->addLayout(buttons);
    resize(560, sizeHint().height());

    // This is connected only after setCurrentIndex above, so that first choice triggers nothing
    // here and showMethod is called by hand below.
    connect(m_cmbMethod, &QComboBox::currentIndexChanged, this, &frmMySite::showMethod);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmMySite::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    showMethod();
    m_txtName->setFocus();
}

MySite frmMySite::siteOfFields() const
{
    // Starting from m_site keeps every member the dialog has no field for, such as searchId, as it
    // was.
    MySite site = m_site;
    site.name = m_txtName->text().trimmed();
    site.searchType = m_cmbMethod->currentData().toInt();
    site.actionUrl = m_txtAddress->text().trimmed();
    // With GET the form fields are dropped even if text was left in the disabled box.
    site.postData = site.searchType == searchByForm ? m_txtFormFields->text().trimmed() : QString();
    site.searchUrl = homeOf(site.actionUrl);
    site.knownTitles.clear();
    // Lines are trimmed, blank ones skipped and repeats kept: the three lines " Alpha ", "" and
    // "Beta" give Alpha and Beta.
    for (const QString &title : m_txtKnownTitles->toPlainText().split(QLatin1Char('\n'))) {
        if (!title.trimmed().isEmpty())
            site.knownTitles << title.trimmed();
    }
    return site;
}

void frmMySite::showMethod()
{
    m_txtFormFields->setEnabled(m_cmbMethod->currentData().toInt() == searchByForm);
}

void frmMySite::cmdOK_Click()
{
    MySite site = siteOfFields();
    try {
        // add returns the new SearchID, which is kept so site() reports it after accept.
        if (isMySiteId(site.searchId))
            MySitesStore::update(site);
        else
            site.searchId = MySitesStore::add(site);
    } catch (const AppError &error) {
        // Only the store's own refusal goes to the red label; any other AppError gets the
        // program's error report. Either way the dialog stays open with the user's input.
        if (error.number() != MySitesStore::mySiteErrorNumber) {
            ShowAndLogError(error, QStringLiteral("frmMySite"));
            return;
        }
        m_lblProblem->setText(error.description());
        return;
    }
    // m_site changes only here, after a successful store, so a refused or cancelled dialog leaves
    // site() as it was given.
    m_site = site;
    accept();
}

} // namespace bw::catalogue
