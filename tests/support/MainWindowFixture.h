#pragma once

#include "shell/frmMain.h"
#include "support/DesktopOpener.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QString>
#include <QWebEngineProfile>

#include <memory>

class QLabel;
class QWebEngineView;

namespace bw::browser {
class TabbedBrowser;
}

namespace bw::test {

// A main window on its own program folder and settings, its start page served
// from a local server, prompts recorded and the desktop's browser replaced by a
// recorder. The window is made by open(), once the test has put a catalogue into
// the program folder and stored whatever the window should find.
class MainWindowFixture
{
public:
    static const QString guid;

    MainWindowFixture();
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture &) = delete;
    MainWindowFixture &operator=(const MainWindowFixture &) = delete;

    // Makes the window, not shown yet.
    shell::frmMain &open(const QString &commandLine = QString());

    // The start page's address as the first tab asks for it, the GUID included.
    QString startAddress() const;

    template<typename T = QObject>
    T *child(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    // The same for a control the test cannot do without: the test stops when it is missing.
    template<typename T = QObject>
    T *control(const QString &name) const
    {
        T *found = child<T>(name);
        if (!found)
            qFatal("No control %s", qPrintable(name));
        return found;
    }
    browser::TabbedBrowser &tabs() const;
    QWebEngineView *firstView() const;
    // A status bar panel by its key.
    QLabel *panel(const QString &key) const;

    TestEnvironment env;
    ScriptedPrompt prompt;
    TestHttpServer server;
    DesktopOpener desktop;
    QWebEngineProfile profile; // off the record; outlives the window
    std::unique_ptr<shell::frmMain> window;
};

} // namespace bw::test
