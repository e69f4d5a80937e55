/*
 * Runs a "Try a site" check for one search site and shows what it found. The constructor fills the
 * title box from the site's hints. Try builds a HealthCheck over that one site, with the typed
 * title as its only known title and a fresh made-up term, on off-screen pages made from the
 * window's profile. While m_check is set, Try stays disabled and the title box is read-only. When
 * the check emits finished, showOutcome renders the first result as HTML, frees the check later,
 * re-enables input and emits tried.
 */
#include "health/TrySiteDialog.h"

#include "catalogue/SearchSite.h"
#include "common/OutsideText.h"
#include "health/HealthCheck.h"
#include "health/HealthReport.h"
#include "search/OffscreenPages.h"
#include "search/Searching.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace bw::health {

TrySiteDialog::TrySiteDialog(qint64 searchId, const QString &siteName, search::Searching &searching,
                             QWebEngineProfile *profile, QWidget *parent)
    : QDialog(parent)
    , m_searchId(searchId)
    , m_siteName(siteName)
    , m_searching(searching)
    , m_profile(profile)
    , m_title(new QLineEdit(this))
    , m_try(new QPushButton(QStringLiteral("&Try"), this))
    , m_status(new QLabel(this))
    , m_outcome(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("frmTrySite"));
    setWindowTitle(windowTitleText(QStringLiteral("Try a site: ") + siteName));
    m_title->setObjectName(QStringLiteral("txtKnownTitle"));
    m_title->setPlaceholderText(QStringLiteral("a title this site lists"));
    m_try->setObjectName(QStringLiteral("cmdTry"));
    m_try->setDefault(true);
    m_status->setObjectName(QStringLiteral("lblTryStatus"));
    m_status->setTextFormat(shownTextFormat);
    m_status->setWordWrap(true);
    m_outcome->setObjectName(QStringLiteral("txtTryOutcome"));
    m_outcome->setOpenLinks(false); // evidence from a site is read, never followed
    m_outcome->setMinimumSize(520, 220);

    // Only the first known title from the hints for the site's search address is used. A site that
    // is not found, or has no hints, leaves the box empty and Try disabled.
    if (const std::optional<catalogue::SearchSite> site = catalogue::GetSearchSite(searchId)) {
        const QStringList titles = m_searching.hints().forAddress(QUrl(site->actionUrl.toString())).knownTitles;
        if (!titles.isEmpty())
            m_title->setText(titles.constFirst());
    }

    auto *intro = new QLabel(QStringLiteral("Searches %1 for a title you know it lists and for a made-up term that "
                                            "no site lists, and tells whether its search still works.")
                                 .arg(siteName),
                             this);
    intro->setTextFormat(shownTextFormat);
    intro->setWordWrap(true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Known &title:"), m_title);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(m_try, QDialogButtonBox::ActionRole);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(m_outcome, 1);
    layout->addWidget(buttons);

    // Try is enabled only when no check is running and the box holds more than white space. It is
    // called once at the end so that the first state matches a filled or an empty box.
    const auto canTry = [this] { m_try->setEnabled(!m_check && !m_title->text().trimmed().isEmpty()); };
    connect(m_title, &QLineEdit::textChanged, this, canTry);
    connect(m_try, &QPushButton::clicked, this, &TrySiteDialog::cmdTry_Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    canTry();
}

TrySiteDialog::~TrySiteDialog() = default;

void TrySiteDialog::cmdTry_Click()
{
    const QString title = m_title->text().trimmed();
    // cmdTry_Click is public, so a call while a check runs must be refused here and not only by
    // the disabled button.
    if (title.isEmpty() || m_check)
        return;
    // The off-screen pages are made on the first try and reused by every later try on this dialog.
    if (!m_pages)
        m_pages = std::make_unique<search::OffscreenPages>(m_profile);
    // A new secure seed on each try gives each search its own made-up term.
    QRandomGenerator random = QRandomGenerator::securelySeeded();
    m_check = std::make_unique<HealthCheck>(QList<HealthSite> {{m_searchId, m_siteName, {title}}}, madeUpTerm(random),
                                            m_searching, *m_pages);
    connect(m_check.get(), &HealthCheck::finished, this, &TrySiteDialog::showOutcome);
    // Both stay locked until showOutcome, so the title in the box is the one being searched.
    m_try->setEnabled(false);
    m_title->setReadOnly(true);
    m_outcome->clear();
    m_status->setText(QStringLiteral("Searching the site for \u201c%1\u201d and for a made-up term\u2026").arg(title));
    m_check->start();
}

void TrySiteDialog::showOutcome()
{
    const QList<SiteCheck> results = m_check->results();
    m_check.release()->deleteLater(); // it is still in its signal
    m_status->setText(QStringLiteral("Done."));
    // An empty result list leaves the outcome box cleared, showing only "Done."
    if (!results.isEmpty())
        m_outcome->setHtml(siteTrialHtml(results.constFirst()));
    // m_check is null after release, so canTry can enable Try again as the box is edited.
    m_title->setReadOnly(false);
    m_try->setEnabled(!m_title->text().trimmed().isEmpty());
    Q_EMIT tried();
}

} // namespace bw::health
