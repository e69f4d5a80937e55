#pragma once

#include <QWebEnginePage>

class QWebEngineProfile;

namespace bw::browser {

class PageDialogs;

// The page of one tab. It keeps the tab's silent mode (whether security questions
// are kept from the user), announces every navigation before it starts, and puts
// every dialog the page asks for to its PageDialogs.
class BrowserPage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit BrowserPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    bool isSilent() const { return m_silent; }
    void setSilent(bool silent) { m_silent = silent; }

    PageDialogs *dialogs() const { return m_dialogs; }

    // The page has sent a POST for its main frame (a form, or a site's search request):
    // loading it again could send that again. Kept for the page's whole life.
    bool hasSentPost() const { return m_sentPost; }

Q_SIGNALS:
    // A navigation is about to start; navigations are never refused.
    void navigationStarting();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;

private:
    class PostWatch;

    bool m_silent = true;
    bool m_sentPost = false;
    PageDialogs *m_dialogs;
};

// The program's one browser profile, kept under the user's data folder. It must
// outlive every page made with it.
QWebEngineProfile *createProgramProfile(QObject *parent);

} // namespace bw::browser
