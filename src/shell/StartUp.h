#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QWebEngineProfile;

namespace bw::shell {

class SingleInstanceGuard;
class frmMDAC;
class frmMain;
class frmSplash;

// The windows of a start, strictly one after the other: the catalogue's self test
// (frmMDAC, shown only when it fails), the single-instance guard, the splash, and
// the main window. The main window is made, hidden, while the splash is on screen
// and shown when the splash has gone. Its unloading ends the program.
class StartUp : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Running, Refused };

    // The guard must outlive the start-up. onSearchBox: the main window comes up
    // with the search box focused, as View > Search box leaves it.
    StartUp(QString commandLine, SingleInstanceGuard &guard, bool onSearchBox = false);
    ~StartUp() override;

    // Refused: another instance runs; its message has been shown and the program
    // ends now. Running: a window is up and the event loop takes over.
    Outcome begin();

    frmMDAC *mdacWindow() const { return m_mdac.get(); }
    frmSplash *splashWindow() const { return m_splash.get(); }
    frmMain *mainWindow() const { return m_main.get(); }

Q_SIGNALS:
    void mainWindowShown();

private:
    // Makes the browser profile and the main window, unless they are made or being
    // made (a message of the window's loading may run events meanwhile).
    void makeMainWindow();
    void endSplash();
    void showMainWindow();

    QString m_commandLine;
    SingleInstanceGuard &m_guard;
    bool m_onSearchBox;
    std::unique_ptr<frmMDAC> m_mdac;
    std::unique_ptr<frmSplash> m_splash;
    // The browser profile is made with the main window, not before: a refused or
    // failed start never starts the browser engine. It outlives the window.
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<frmMain> m_main;
    bool m_splashEnded = false;
};

} // namespace bw::shell
