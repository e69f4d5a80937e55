#pragma once

#include "verdicts/SiteHints.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;
class QWebEngineProfile;

namespace bw::results {
class ResultsStore;
}
namespace bw::search {
class OffscreenPages;
}
namespace bw::health {

class HealthCheck;

// "Try a site": searches one site for a title the user knows it lists and for a
// made-up term, on pages of the window's profile that are never shown, and shows
// both verdicts with their evidence and what they say about the site's search.
// The pages are off screen rather than tabs so that a try leaves the user's tabs
// and a running batch alone, while it sees the site as the window's tabs do.
class TrySiteDialog : public QDialog
{
    Q_OBJECT

public:
    // profile must outlive the dialog.
    TrySiteDialog(qint64 searchId, const QString &siteName, QWebEngineProfile *profile, QWidget *parent = nullptr);
    ~TrySiteDialog() override;

    // The Try button: searches the site for the title in the box.
    void cmdTry_Click();

Q_SIGNALS:
    // Both searches are judged and the outcome is shown.
    void tried();

private:
    void showOutcome();

    qint64 m_searchId;
    QString m_siteName;
    QWebEngineProfile *m_profile;
    verdicts::SiteHintsTable m_hints;
    QLineEdit *m_title;
    QPushButton *m_try;
    QLabel *m_status;
    QTextBrowser *m_outcome;
    std::unique_ptr<results::ResultsStore> m_store;
    std::unique_ptr<search::OffscreenPages> m_pages;
    std::unique_ptr<HealthCheck> m_check;
};

} // namespace bw::health
