/*
 * Prepares what the main window finds before it exists: a locally served start page, stored as the
 * StartPage setting, and a fixed user GUID. open() then builds the window on the fixture's own
 * profile, so tabs(), firstView() and panel() need open() first.
 */
#include "support/MainWindowFixture.h"

#include "browser/TabbedBrowser.h"
#include "catalogue/ProgramState.h"
#include "settings/RegistryStore.h"

#include <QLabel>
#include <QStatusBar>

namespace bw::test {

namespace {

const QString startPagePath = QStringLiteral("/start.html");
const QByteArray startPage = "<html><head><title>Start page</title></head><body>Welcome</body></html>";

} // namespace

const QString MainWindowFixture::guid = QStringLiteral("{0F8E3A52-7C1D-4B6E-9A20-5D44C3B1E7F9}");

MainWindowFixture::MainWindowFixture()
{
    server.setPage(startPagePath, startPage);
    // The stored address ends in an empty GID query, which startAddress() expects to find
    // completed with the GUID.
    registry::SaveSetting(QStringLiteral("StartPage"), server.url(startPagePath + QStringLiteral("?GID=")).toString());
    catalogue::setUserGUID(guid);
}

MainWindowFixture::~MainWindowFixture()
{
    // The window goes first, while the profile, server and recorders it may still use are alive.
    window.reset();
}

shell::frmMain &MainWindowFixture::open(const QString &commandLine)
{
    window = std::make_unique<shell::frmMain>(commandLine, &profile);
    return *window;
}

QString MainWindowFixture::startAddress() const
{
    return server.url(startPagePath + QStringLiteral("?GID=")).toString() + guid;
}

browser::TabbedBrowser &MainWindowFixture::tabs() const
{
    return *window->tabbedBrowser();
}

QWebEngineView *MainWindowFixture::firstView() const
{
    return tabs().WebBrowser(1);
}

QLabel *MainWindowFixture::panel(const QString &key) const
{
    return window->statusBar()->findChild<QLabel *>(key);
}

} // namespace bw::test
