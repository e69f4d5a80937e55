#pragma once

#include <QWebEnginePage>

#include <functional>

class QWebEngineProfile;

namespace bw::browser {

// The page of one tab. It knows its browser index, keeps the tab's silent mode
// (whether security questions are kept from the user) and hands the two requests
// that need an answer at once, navigation and new windows, to its owner.
class BrowserPage : public QWebEnginePage
{
    Q_OBJECT

public:
    BrowserPage(QWebEngineProfile *profile, qint32 browserIndex, QObject *parent = nullptr);

    qint32 browserIndex() const { return m_browserIndex; }

    bool isSilent() const { return m_silent; }
    void setSilent(bool silent) { m_silent = silent; }

    // Called for every navigation before it starts; navigations are never refused.
    void setNavigationHandler(std::function<void(qint32 browserIndex)> handler);
    // Called when the page opens a window; returns the page that shows it, or
    // nullptr to refuse it.
    void setNewWindowHandler(std::function<QWebEnginePage *(qint32 browserIndex)> handler);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    qint32 m_browserIndex;
    bool m_silent = true;
    std::function<void(qint32)> m_navigationHandler;
    std::function<QWebEnginePage *(qint32)> m_newWindowHandler;
};

// The program's one browser profile, kept under the user's data folder. It must
// outlive every page made with it.
QWebEngineProfile *createProgramProfile(QObject *parent);

} // namespace bw::browser
