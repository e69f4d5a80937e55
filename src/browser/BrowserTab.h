#pragma once

#include "browser/BrowserProperties.h"

#include <QByteArray>
#include <QString>
#include <QWebEnginePage>
#include <QWidget>

#include <optional>

class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWebEngineView;

namespace bw::browser {

class BrowserPage;
class PageDialogs;

// The two history commands whose state a tab reports, by their event numbers.
enum class HistoryCommand : qint32 {
    Forward = 1,
    Back = 2,
};

// One browser tab: its view ("WebBrowser_<browser index>"), the view's page and the
// tab's record. It turns the engine's signals into the browser events the tabs
// handle, each announced by a signal of its own.
class BrowserTab : public QWidget
{
    Q_OBJECT

public:
    // profile: the program's one profile; it must outlive the tab.
    BrowserTab(QWebEngineProfile *profile, qint32 browserIndex, const QString &tabTitle, qint32 siteIndexID,
               QWidget *parent = nullptr);

    // The browser index, never reused while a higher one is open.
    qint32 browserIndex() const { return m_record->Current_Index(); }
    const BrowserRecord &record() const { return m_record; }
    QWebEngineView *view() const { return m_view; }
    BrowserPage *page() const { return m_page; }
    // What the page asks the program to show, and the notice of what was answered.
    PageDialogs *dialogs() const;

    // What the find bar last looked for in this tab.
    const QString &findText() const { return m_findText; }
    void setFindText(const QString &text) { m_findText = text; }
    // The product title a search tab was opened for; empty for other tabs.
    const QString &searchedTitle() const { return m_searchedTitle; }
    void setSearchedTitle(const QString &title) { m_searchedTitle = title; }
    // The site a search tab searches, by its SearchID and name, whatever becomes of
    // the site list meanwhile; 0 and empty for other tabs.
    qint64 searchSiteId() const { return m_searchSiteId; }
    const QString &searchSiteName() const { return m_searchSiteName; }
    void setSearchSite(qint64 searchId, const QString &name)
    {
        m_searchSiteId = searchId;
        m_searchSiteName = name;
    }
    // The search verdict in words, with its reason and evidence; empty for other
    // tabs. TabbedBrowser::showVerdict sets it with the tab's icon and tooltip.
    const QString &verdictNote() const { return m_verdictNote; }
    void setVerdictNote(const QString &note) { m_verdictNote = note; }

    // A search tab waits for its verdict, which is read from the live page: until
    // then the tab is neither frozen nor discarded.
    bool awaitingVerdict() const { return m_awaitingVerdict; }
    void setAwaitingVerdict(bool awaiting);

    // Loads url; a POST with postData as its body when given, with the header lines
    // of headers (see headerLines).
    void navigate(const QUrl &url, const std::optional<QByteArray> &postData = std::nullopt,
                  const QString &headers = QString());

Q_SIGNALS:
    // The address under the pointer (StatusTextChange).
    void statusTextChanged(const QString &text);
    // Loading progress out of progressMax; -1 when loading finished (ProgressChange).
    void progressChanged(qint32 progress, qint32 progressMax);
    // Going forward or back became possible or impossible (CommandStateChange).
    void commandStateChanged(bw::browser::HistoryCommand command, bool enabled);
    void titleChanged(const QString &title);
    // A navigation is about to start (BeforeNavigate2).
    void navigationStarting();
    // The page finished loading (DocumentComplete), right after progress -1.
    void documentCompleted();
    // The page asks to close its window (WindowClosing).
    void windowClosing();
    // Loading failed with the engine's error code (NavigateError).
    void navigateError(qint32 statusCode);
    // A page's dialog was answered for the user: the tab's notice of it.
    void dialogNoticeChanged(const QString &notice);
    void renderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status);
    // The page opens a window (NewWindow2): a receiver that accepts it opens the
    // request in a page of its own at once; one left alone is refused.
    void newWindowRequested(QWebEngineNewWindowRequest &request);
    void awaitingVerdictChanged();

private:
    void followPage();

    BrowserRecord m_record;
    QWebEngineView *m_view;
    BrowserPage *m_page;
    QString m_findText;
    QString m_searchedTitle;
    qint64 m_searchSiteId = 0;
    QString m_searchSiteName;
    QString m_verdictNote;
    bool m_awaitingVerdict = false;
};

} // namespace bw::browser
