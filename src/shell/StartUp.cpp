#include "shell/StartUp.h"

#include "catalogue/SelfTest.h"
#include "common/ProgramInfo.h"
#include "common/Prompt.h"
#include "shell/CommandSwitch.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/frmMDAC.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"

#include <QAction>
#include <QApplication>
#include <QWebEngineProfile>

namespace bw::shell {

StartUp::StartUp(QString commandLine, SingleInstanceGuard &guard, bool onSearchBox)
    : m_commandLine(std::move(commandLine))
    , m_guard(guard)
    , m_onSearchBox(onSearchBox)
{
}

StartUp::~StartUp() = default;

StartUp::Outcome StartUp::begin()
{
    // The self test has logged its failure; the explanation stays the only window.
    if (catalogue::Check_For_MDAC() != 0) {
        m_mdac = std::make_unique<frmMDAC>();
        m_mdac->show();
        return Outcome::Running;
    }

    // Before any of the splash's content is loaded.
    if (!m_guard.tryAcquire()) {
        showMessage(program::productName + QStringLiteral(" is already running, check your task bar."),
                    program::productName);
        return Outcome::Refused;
    }

    m_splash = std::make_unique<frmSplash>(commandSwitchFrom(m_commandLine));
    connect(m_splash.get(), &frmSplash::finished, this, &StartUp::endSplash);
    // Queued: the picture is painted first, then the main window is made behind it.
    connect(m_splash.get(), &frmSplash::pictureShown, this, &StartUp::makeMainWindow, Qt::QueuedConnection);
    m_splash->Form_Load();
    m_splash->show();
    return Outcome::Running;
}

void StartUp::makeMainWindow()
{
    if (m_profile)
        return;
    m_profile = std::make_unique<QWebEngineProfile>(program::productName);
    auto main = std::make_unique<frmMain>(m_commandLine, m_profile.get());
    connect(main.get(), &frmMain::unloaded, qApp, [] {
        QApplication::closeAllWindows();
        QApplication::quit();
    }, Qt::QueuedConnection);
    // Its native window too, with the GL surface that its web view draws through:
    // making them is a good part of what showing it costs.
    main->winId();
    m_main = std::move(main);
    if (m_splashEnded)
        showMainWindow();
}

void StartUp::endSplash()
{
    // The splash is gone before the main window appears; it is hidden rather than
    // closed so that the program does not take it for its last window.
    m_splash.release()->deleteLater();
    m_splashEnded = true;
    if (m_main)
        showMainWindow();
    else
        makeMainWindow(); // which shows it once made
}

void StartUp::showMainWindow()
{
    m_main->show();
    m_main->activateWindow();
    if (m_onSearchBox)
        m_main->findChild<QAction *>(QStringLiteral("mnuSearchBox"))->trigger();
    Q_EMIT mainWindowShown();
}

} // namespace bw::shell
