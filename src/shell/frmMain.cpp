/*
 * Builds the main window: a top strip of toolbars, the search box and its buttons, the batch
 * combo, a logo and a banner, above a splitter that holds the site list and the tabbed browser.
 * The behaviour lives in helper objects that get the window's controls: the search panel, the key
 * watcher, the layout, the shortcuts and the command groups. Construction order matters: controls,
 * then menus and status panels, then the key watcher, which needs the browser, then the search
 * panel and last the commands, which need the search panel's store; only then do Form_Initialize
 * and Form_Load fill in data and open the start page. Window events map onto the Form_ handlers:
 * activation asks about updates, resizes and state changes go to the layout, and closing saves the
 * settings and emits unloaded.
 */
#include "shell/frmMain.h"

#include "browser/BrowserRules.h"
#include "browser/DownloadManager.h"
#include "browser/PopupBlocker.h"
#include "browser/TabbedBrowser.h"
#include "browser/TabCommands.h"
#include "catalogue/ProgramState.h"
#include "catalogue/SiteList.h"
#include "catalogue/StoredImageLabel.h"
#include "common/Hyperlink.h"
#include "common/LinkLabel.h"
#include "common/AppPaths.h"
#include "common/OpenLink.h"
#include "common/OutsideText.h"
#include "common/ProgramInfo.h"
#include "common/Prompt.h"
#include "common/SlotGuard.h"
#include "search/SearchPanel.h"
#include "search/SearchVerdicts.h"
#include "settings/LayoutRules.h"
#include "settings/SettingsTable.h"
#include "settings/frmOptions.h"
#include "settings/WindowSettings.h"
#include "shell/CommandSwitch.h"
#include "shell/MainCommands.h"
#include "shell/MainLayout.h"
#include "shell/StartPage.h"
#include "shell/MySitesCommands.h"
#include "shell/ResultsCommands.h"
#include "shell/WindowKeys.h"
#include "shell/WindowShortcuts.h"
#include "shell/WindowTwips.h"
#include "update/frmWaitDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace bw::shell {

namespace {

// Design sizes of the top strip, in twips.
constexpr int searchBoxWidthTwips = 2400;
// Space between the toolbars, horizontal.
constexpr int toolbarGapTwips = 10;
// Vertical space between the top strip and the splitter.
constexpr int listGapTwips = 145;

// The maker's logo: its name on a plain badge.
QPixmap makerLogo()
{
    // A 150 by 36 pixel transparent image, so only the rounded badge shows.
    QPixmap logo(150, 36);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(58, 32, 74));
    painter.setPen(Qt::NoPen);
    // Inset by one pixel on each side so the antialiased edge is not clipped; the corner radius is
    // 6.
    painter.drawRoundedRect(logo.rect().adjusted(1, 1, -1, -1), 6, 6);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSize(12);
    painter.setFont(font);
    painter.drawText(logo.rect(), Qt::AlignCenter, program::makerName);
    return logo;
}

// The timer is returned unstarted, with only its name and interval set; its owner deletes it.
QTimer *namedTimer(const QString &name, int interval, QObject *owner)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(name);
    timer->setInterval(interval);
    return timer;
}

} // namespace

// The update prompt's check runs through reportingErrors under the handler's name.
frmMain::frmMain(const QString &commandLine, QWebEngineProfile *profile, QWidget *parent)
    : QMainWindow(parent)
    , m_updatePrompt(reportingErrors(QStringLiteral("mnuCheckForUpdate_Click"), [this] { mnuCheckForUpdate_Click(); }))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(program::productName + QStringLiteral("..."));
    createControls(profile);
    m_menus = createMenus(*this);
    m_panels = createStatusPanels(statusBar());
    // Needs m_browser, so it comes after createControls.
    m_keys = std::make_unique<WindowKeys>(*this, *m_browser);
    // Reads the menus, toolbars and status panels made above; its clearCtrlDown callback reaches
    // m_keys only when called.
    createSearch();
    // Needs m_search's store, so it comes after createSearch.
    createCommands(profile);

    // Sets m_strHomeURL, which Form_Load browses to.
    Form_Initialize();
    Form_Load(commandLine);

    // The handler opens any address it is given in a new tab of this window.
    setNewTabHandler(reportingErrors(QStringLiteral("Browse_To_URL"), [this](const QString &address) {
        m_browser->Browse_To_URL(address, browser::TabTarget::New);
    }));
}

frmMain::~frmMain()
{
    // The handler captures this window, so it is cleared here before the window goes.
    setNewTabHandler({});
}

void frmMain::createControls(QWebEngineProfile *profile)
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("picClient"));
    client->setMouseTracking(true);
    // Mouse tracking and this filter let pointer moves over the background reach eventFilter
    // without a button held.
    client->installEventFilter(this);
    setCentralWidget(client);

    createTopStrip(client);
    createSiteList();

    m_browser = new browser::TabbedBrowser(*this, profile);
    m_browser->setObjectName(QStringLiteral("TabbedBrowser"));

    m_splitter = new QSplitter(Qt::Horizontal, client);
    m_splitter->setObjectName(QStringLiteral("picSplitter"));
    m_splitter->setChildrenCollapsible(false);
    // The divider is at least one pixel wide, even if the twips round to zero pixels.
    m_splitter->setHandleWidth(std::max(1, toPixels(*this, layout::dividerWidthTwips)));
    m_splitter->addWidget(m_lstvSearch);
    m_splitter->addWidget(m_browser);
    // The browser takes the extra width when the window grows; the list keeps its own.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->handle(1)->setObjectName(QStringLiteral("SlidingDivider"));

    auto *clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(toPixels(*this, listGapTwips, true));
    clientLayout->addWidget(m_topStrip);
    clientLayout->addWidget(m_splitter, 1);

    // The layout is given every control it sizes or places.
    m_layout = new MainLayout({this, m_topStrip, m_splitter, m_lstvSearch, m_imgLogo, m_picBack, m_picBanner,
                               m_cmdSearch, m_txtSearch});
}

// The strip above the list and the tabs: the toolbars, the search box and its
// buttons, the batch choice, the maker's logo and the banner.
void frmMain::createTopStrip(QWidget *client)
{
    m_topStrip = new QWidget(client);
    m_topStrip->setObjectName(QStringLiteral("picTopStrip"));
    m_topStrip->setMouseTracking(true);
    m_topStrip->installEventFilter(this);

    m_toolbars = createToolbars(m_topStrip);

    m_lblSearch = new QLabel(QStringLiteral("Search Expression:"), m_topStrip);
    m_lblSearch->setObjectName(QStringLiteral("lblSearch"));
    m_txtSearch = new QLineEdit(QStringLiteral("Enter what you are looking for"), m_topStrip);
    m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
    // A fixed width from the design size in twips, scaled by the screen's resolution.
    m_txtSearch->setFixedWidth(toPixels(*this, searchBoxWidthTwips));
    // Shows the prompt text from its start.
    m_txtSearch->setCursorPosition(0);
    m_lblSearch->setBuddy(m_txtSearch);
    m_cmdSearch = new QPushButton(QStringLiteral("&Search"), m_topStrip);
    m_cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    m_cmbSearchParam = new QComboBox(m_topStrip);
    m_cmbSearchParam->setObjectName(QStringLiteral("cmbSearchParam"));
    m_cmdSelectAll = new QPushButton(QStringLiteral("Select All"), m_topStrip);
    m_cmdSelectAll->setObjectName(QStringLiteral("cmdSelectAll"));
    m_cmdUnselectAll = new QPushButton(QStringLiteral("UnSelect All"), m_topStrip);
    m_cmdUnselectAll->setObjectName(QStringLiteral("cmdUnselectAll"));

    // Logo and banner are placed by rule whenever the strip changes size; the
    // banner's frame lies behind it and lights up while the pointer is over it.
    m_imgLogo = new LinkLabel(m_topStrip);
    m_imgLogo->setObjectName(QStringLiteral("imgLogo"));
    m_imgLogo->setPixmap(makerLogo());
    m_imgLogo->adjustSize();
    m_picBack = new QFrame(m_topStrip);
    m_picBack->setObjectName(QStringLiteral("picBack"));
    m_picBack->setAutoFillBackground(true);
    m_picBack->setBackgroundRole(QPalette::Highlight);
    // Hidden until the pointer is over the banner.
    m_picBack->hide();
    m_picBanner = new LinkLabel(m_topStrip);
    m_picBanner->setObjectName(QStringLiteral("picBanner"));
    connect(m_imgLogo, &LinkLabel::clicked, this, &frmMain::imgLogo_Click);
    connect(m_picBanner, &LinkLabel::clicked, this, &frmMain::picBanner_Click);
    // hovered carries whether the pointer is over the banner, so the frame shows only while it is.
    connect(m_picBanner, &LinkLabel::hovered, m_picBack, &QWidget::setVisible);

    auto *toolbarRow = new QHBoxLayout;
    toolbarRow->setSpacing(toPixels(*this, toolbarGapTwips));
    toolbarRow->addWidget(m_toolbars.tbMain);
    toolbarRow->addWidget(m_toolbars.tbGoogle);
    toolbarRow->addWidget(m_toolbars.tbPopUp);
    toolbarRow->addStretch(1);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_txtSearch);
    searchRow->addWidget(m_cmdSearch);
    searchRow->addStretch(1);

    auto *selectRow = new QHBoxLayout;
    selectRow->addWidget(m_cmdSelectAll);
    selectRow->addWidget(m_cmdUnselectAll);
    selectRow->addStretch(1);

    auto *stripLayout = new QVBoxLayout(m_topStrip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addLayout(toolbarRow);
    stripLayout->addWidget(m_lblSearch);
    stripLayout->addLayout(searchRow);
    stripLayout->addWidget(m_cmbSearchParam);
    stripLayout->addLayout(selectRow);
    // The combo spans the search box, the row's gap and the button's preferred width.
    m_cmbSearchParam->setFixedWidth(m_txtSearch->width() + m_cmdSearch->sizeHint().width()
                                    + searchRow->spacing());
}

void frmMain::createSiteList()
{
    // Made without a parent; the splitter takes it in createControls.
    m_lstvSearch = new QTreeWidget;
    m_lstvSearch->setObjectName(QStringLiteral("lstvSearch"));
    m_lstvSearch->setRootIsDecorated(false);
    m_lstvSearch->setUniformRowHeights(true);
    m_lstvSearch->setColumnCount(3);
    m_lstvSearch->setHeaderLabels({QStringLiteral("Site Name"), QStringLiteral("Search URL"), QStringLiteral("Verdict")});
    // Each column carries a key in columnKeyRole, the name that other code uses for it.
    m_lstvSearch->headerItem()->setData(0, columnKeyRole, QStringLiteral("SearchName"));
    m_lstvSearch->headerItem()->setData(1, columnKeyRole, QStringLiteral("SearchURL"));
    m_lstvSearch->headerItem()->setData(search::verdictColumn, columnKeyRole, QStringLiteral("Verdict"));
    fitVerdictColumn(*m_lstvSearch);
    // The columns keep the widths that fit them; the divider's limit depends on
    // them. Before the column is hidden: a header that stretches its last column
    // would leave the hidden one's width as a gap before the verdicts.
    m_lstvSearch->header()->setStretchLastSection(false);
    // The search URL column is kept but hidden; only the name and the verdict show.
    m_lstvSearch->setColumnHidden(1, true);
    // The divider's own limits decide how narrow the list may get, not the list's.
    m_lstvSearch->setMinimumWidth(1);
}

void frmMain::Form_Initialize()
{
    // Built from the stored start-page setting, the shipped start page and the user's GUID.
    m_strHomeURL = startPageAddress(settings::storedText(settings::setting::StartPage), paths::startPage(),
                                    catalogue::UserGUID());

    fillUsefulLinks(m_menus.mnuUseful_links, usefulLinks());
}

// Order matters: the list is filled before the settings load and before the batch choice is
// restored from them, and the default geometry is set before the settings can replace it.
void frmMain::Form_Load(const QString &commandLine)
{
    catalogue::GetImageFromDB(QStringLiteral("Banner"), m_picBanner);
    m_picBanner->adjustSize();
    m_bCommandSwitch = commandSwitchFrom(commandLine);

    if (!m_bCommandSwitch) {
        // Without a command switch, the window's size is held between the minimum from the layout
        // rules and the screen's size.
        setMinimumSize(layout::minimumWindowPixels(dotsPerInch(*this, false), dotsPerInch(*this, true)));
        setMaximumSize(screen()->size());
    }

    catalogue::PopulateBrambleworx(m_lstvSearch);
    // Until saved settings place it, the window takes its normal size, centred.
    setGeometry(layout::centredNormalGeometry(screen()->size(), dotsPerInch(*this, false), dotsPerInch(*this, true),
                                              layout::normalWidthTwips, layout::normalHeightTwips));
    LoadWindowSettings();

    m_browser->setHomeUrl(m_strHomeURL);
    // Forced: the shipped start page is a local file, no web address.
    m_browser->Browse_To_URL(m_strHomeURL, browser::TabTarget::First, true);

    // Only when the list has rows; an empty list has no current item.
    if (m_lstvSearch->topLevelItemCount() > 0)
        m_lstvSearch->setCurrentItem(m_lstvSearch->topLevelItem(0));

    // After the list is filled and the settings are loaded, so the batch choices match both.
    m_search->restoreSearchParam();

    m_browser->TabStrip1()->setTabText(0, tabBarText(browser::makerSiteName()));
    m_search->siteList().showCheckedCount();
}

// Repopulating rebuilds the rows, so the checked sites are saved by id first and checked again
// afterwards.
void frmMain::reloadSiteList()
{
    const QStringList checked = m_search->siteList().checkedSearchIds();
    catalogue::PopulateBrambleworx(m_lstvSearch);
    m_search->siteList().checkSearchIds(checked);
}

// Runs on each activation; whether a question appears is up to PromptForUpdate.
void frmMain::Form_Activate()
{
    // After the activation has been handled: the question is a modal box.
    QTimer::singleShot(0, this, [this] { m_updatePrompt.PromptForUpdate(); });
}

// The settings are saved before unloaded is emitted.
void frmMain::Form_Unload()
{
    SaveWindowSettings();
    Q_EMIT unloaded();
}

// The settings are saved before the wait dialog and loaded again after it, whatever it found.
void frmMain::mnuCheckForUpdate_Click()
{
    showMessage(QStringLiteral("Please make sure that you are connected to the internet."), program::productName);
    SaveWindowSettings();
    // The dialog gets the command switch and a callback that selects the browser's last tab.
    update::frmWaitDialog dialog(m_bCommandSwitch, [this] { search::selectLastTab(*m_browser); }, this);
    dialog.exec();
    // With no new version, the list and banner are read again from the catalogue, and the layout
    // places the banner at its new size.
    if (!dialog.NewVersionAvailable()) {
        catalogue::PopulateBrambleworx(m_lstvSearch);
        catalogue::GetImageFromDB(QStringLiteral("Banner"), m_picBanner);
        m_picBanner->adjustSize();
        m_layout->placeBannerAndLogo();
    }
    LoadWindowSettings();
    if (dialog.NewVersionAvailable()) {
        // The new version's download page is open in the desktop's browser.
        close();
        return;
    }
    // The checks came back with the settings: the batch list follows them.
    m_search->restoreSearchParam();
    // Only in the normal state; a minimized or maximized window is not laid out here.
    if (!isMinimized() && !isMaximized())
        m_layout->Form_Resize();
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The pointer over the window's background clears the status text.
    if (event->type() == QEvent::MouseMove && (watched == centralWidget() || watched == m_topStrip))
        m_panels.StatusText->setText(QString());
    // The event always goes on to the base class; this filter never swallows it.
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Only when the window becomes active, not when it loses activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
    else if (event->type() == QEvent::WindowStateChange)
        m_layout->windowStateChanged(static_cast<QWindowStateChangeEvent *>(event)->oldState());
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Runs after the base class, on every resize.
    m_layout->Form_Resize();
}

void frmMain::imgLogo_Click()
{
    openLinkOutside(catalogue::BannerLink());
}

void frmMain::picBanner_Click()
{
    openLinkOutside(catalogue::BannerLink(), program::productName);
    // Hidden after the click so the banner's frame does not stay lit.
    m_picBack->hide();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Settings are saved before the base class handles the close.
    Form_Unload();
    QMainWindow::closeEvent(event);
}

void frmMain::setWindowCaption(const QString &caption)
{
    setWindowTitle(windowTitleText(caption));
}

void frmMain::setToolbarButtonEnabled(const QString &key, bool enabled)
{
    // An unknown key finds no button and changes nothing.
    if (QAction *button = m_toolbars.browserButton(key))
        button->setEnabled(enabled);
}

void frmMain::setPanelText(const QString &key, const QString &text)
{
    // As with buttons, an unknown panel key is ignored.
    if (QLabel *panel = m_panels.panel(key))
        panel->setText(text);
}

void frmMain::setCloseMenuEnabled(bool enabled)
{
    m_menus.mnuClose->setEnabled(enabled);
}

bool frmMain::showCriticalErrors() const
{
    // The answer is the checked state of the Show Script Errors menu entry.
    return m_menus.mnuShowScriptErrors->isChecked();
}

bool frmMain::ctrlDown() const
{
    // Whether Ctrl was down at the last key in this window, as WindowKeys tracked it.
    return m_keys->bCtrlDown();
}

// Searching, window and user settings: the behaviour lives in the search panel and
// the settings; the window hands them its controls.

void frmMain::createSearch()
{
    // Gathers the controls the search panel drives; all of them exist by this point.
    search::SearchControls controls;
    controls.window = this;
    controls.lstvSearch = m_lstvSearch;
    controls.txtSearch = m_txtSearch;
    controls.cmdSearch = m_cmdSearch;
    controls.cmbSearchParam = m_cmbSearchParam;
    controls.cmdSelectAll = m_cmdSelectAll;
    controls.cmdUnselectAll = m_cmdUnselectAll;
    // Its clicks run GoogleSiteSearch through the search panel.
    controls.googleButton = m_toolbars.Google;
    controls.sitesCheckedPanel = m_panels.SitesChecked;
    controls.verdictsPanel = m_panels.Verdicts;
    controls.tabs = m_browser;
    // Lets the search panel reset WindowKeys's Ctrl state.
    controls.clearCtrlDown = [this] { m_keys->clearCtrlDown(); };
    // The options object is shared with the search panel, so changes made in the Options dialog
    // reach it.
    m_search = new search::SearchPanel(controls, m_options, this);

    // Errors in these handlers are reported under the handler's name.
    connect(m_menus.mnuOptions, &QAction::triggered, this,
            reportingErrors(QStringLiteral("mnuOptions_Click"), [this] { mnuOptions_Click(); }));
    connect(m_menus.mnuReinitialize_Settings, &QAction::triggered, this,
            reportingErrors(QStringLiteral("mnuReinitialize_Settings_Click"), [this] { mnuReinitialize_Settings_Click(); }));
}

qint32 frmMain::lngSitesChecked() const
{
    return m_search->siteList().lngSitesChecked();
}

int frmMain::intSortColumn() const
{
    return m_search->siteList().sortColumn();
}

void frmMain::SaveWindowSettings()
{
    settings::SaveWindowSettings(m_search->windowSettings());
}

void frmMain::LoadWindowSettings()
{
    settings::LoadWindowSettings(m_search->windowSettings());
    // Loaded settings may change the options, so the tab behaviour is set again from them.
    applyOptionsToTabs();
}

void frmMain::mnuOptions_Click()
{
    settings::frmOptions dialog(m_options, this);
    dialog.exec();
    // The batch list is rebuilt for the current number of checked sites, whatever the dialog
    // changed.
    m_search->batchSearch().BuildSearchParamList(lngSitesChecked());
    applyOptionsToTabs();
}

void frmMain::mnuReinitialize_Settings_Click()
{
    settings::mnuReinitialize_Settings_Click(m_search->windowSettings(), screen()->size());
}

void frmMain::applyOptionsToTabs()
{
    // New-window handling and the closing-tab rule come from the options.
    m_browser->setNewWindow(m_options.NewWindow);
    m_browser->setWhenClosingTab(m_options.WhenClosingTab);
}

// The browser, File, Useful links and Help commands: the behaviour lives in the
// tab commands, the pop-up blocker and the main commands; the window hands them
// its controls.

void frmMain::createCommands(QWebEngineProfile *profile)
{
    // The blocker's timer ticks every 25 ms.
    auto *popupBlocker =
        new browser::PopupBlocker(m_menus.mnuPopUpStopper, m_toolbars.popup_button,
                                  namedTimer(QStringLiteral("tmrPopUpBlocker"), 25, this), m_panels.StatusText, this);
    m_browser->setPopupBlocker(popupBlocker);
    browser::installDialogAliases(profile);
    auto *downloads = new browser::DownloadManager(profile, statusBar(), this);
    // While a batch runs, the download manager holds its questions.
    connect(m_browser, &browser::TabbedBrowser::batchRunningChanged, downloads,
            &browser::DownloadManager::setQuestionsHeld);
    // A 300 ms timer for telling double clicks on tabs from single ones.
    new browser::TabCommands(*m_browser, m_toolbars.tbMain, m_menus.mnuPopupMainTab,
                             namedTimer(QStringLiteral("tmrDouble_Click_Tabs"), 300, this), this);
    // These command groups are not kept in members; they work through the controls they are given.
    new MainCommands(*this, m_menus, *m_browser);
    new WindowShortcuts(*this, m_menus, m_toolbars, *m_browser, m_txtSearch);
    new ResultsCommands(*this, m_menus, *m_browser, m_search->store());
    // Gets reloadSiteList so the list can be rebuilt with its checks kept.
    new MySitesCommands(*this, m_menus, *m_browser, *m_lstvSearch, [this] { reloadSiteList(); });
    connect(m_menus.mnuCheckForUpdate, &QAction::triggered, this,
            reportingErrors(QStringLiteral("mnuCheckForUpdate_Click"), [this] { mnuCheckForUpdate_Click(); }));
    // Exit closes the window, so closeEvent saves the settings as any other close does.
    connect(m_menus.mnuExit, &QAction::triggered, this, &QWidget::close);
}

} // namespace bw::shell
