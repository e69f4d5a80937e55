#pragma once

#include <QWebEnginePage>

class QWebEngineProfile;

namespace bw::browser {

// The page of one tab. It keeps the tab's silent mode (whether security questions
// are kept from the user) and announces every navigation before it starts.
class BrowserPage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit BrowserPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    bool isSilent() const { return m_silent; }
    void setSilent(bool silent) { m_silent = silent; }

Q_SIGNALS:
    // A navigation is about to start; navigations are never refused.
    void navigationStarting();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    bool m_silent = true;
};

// The program's one browser profile, kept under the user's data folder. It must
// outlive every page made with it.
QWebEngineProfile *createProgramProfile(QObject *parent);

} // namespace bw::browser
