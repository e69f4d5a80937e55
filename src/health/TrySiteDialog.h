#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;
class QWebEngineProfile;

namespace bw::search {
class OffscreenPages;
class Searching;
}
namespace bw::health {

class HealthCheck;

// "Try a site": searches one site for a title the user knows it lists and for a
// made-up term, on pages of the window's profile that are never shown, and shows
// both verdicts with their evidence and what they say about the site's search.
// The pages are off screen rather than tabs so that a try leaves the user's tabs
// alone, while it sees the site as the window's tabs do; it searches through the
// window's searching, so that a host the window's batch is asking, or that asked
// it to wait, is not asked meanwhile.
class TrySiteDialog : public QDialog
{
    Q_OBJECT

public:
    // searching and profile must outlive the dialog.
    TrySiteDialog(qint64 searchId, const QString &siteName, search::Searching &searching, QWebEngineProfile *profile,
                  QWidget *parent = nullptr);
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
    search::Searching &m_searching;
    QWebEngineProfile *m_profile;
    QLineEdit *m_title;
    QPushButton *m_try;
    QLabel *m_status;
    QTextBrowser *m_outcome;
    std::unique_ptr<search::OffscreenPages> m_pages;
    std::unique_ptr<HealthCheck> m_check;
};

} // namespace bw::health
