#include "shell/frmMain.h"

#include "browser/BrowserRules.h"
#include "browser/DownloadManager.h"
#include "browser/PopupBlocker.h"
#include "browser/SavePage.h"
#include "browser/TabbedBrowser.h"
#include "browser/TabCommands.h"
#include "catalogue/ProgramState.h"
#include "catalogue/SiteList.h"
#include "catalogue/StoredImageLabel.h"
#include "common/AppPaths.h"
#include "common/frmAbout.h"
#include "common/Hyperlink.h"
#include "common/LinkLabel.h"
#include "common/MakerAddresses.h"
#include "common/OpenLink.h"
#include "common/ProgramInfo.h"
#include "common/Prompt.h"
#include "common/SlotGuard.h"
#include "common/Twips.h"
#include "search/SearchPanel.h"
#include "settings/frmOptions.h"
#include "settings/WindowSettings.h"
#include "shell/CommandSwitch.h"
#include "update/frmWaitDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace bw::shell {

namespace {

const QString statusTextPanel = QStringLiteral("StatusText");
const QString sitesCheckedPanel = QStringLiteral("SitesChecked");
const QString popUpBlockerPanel = QStringLiteral("PopUpBlocker");
const QString progressPanel = QStringLiteral("Progress");

// The Useful links entries by element: caption and the page it opens.
QList<std::pair<QString, QString>> usefulLinks()
{
    return {
        {QStringLiteral("PAD File Validation Tool"), maker::padValidationPage},
        {maker::articlesSiteName + QStringLiteral(" - articles for authors"), maker::articlesSite},
        {QStringLiteral("PAD General Information"), maker::padInformationPage},
        {QStringLiteral("Thornvale FAQ"), maker::faqPage},
        {QStringLiteral("About Thornvale"), maker::aboutPage},
    };
}

constexpr long normalWindow = 1;
constexpr long maximisedWindow = 3;

// Design sizes of the top strip, in twips.
constexpr int searchBoxWidthTwips = 2400;
constexpr int toolbarGapTwips = 10;
constexpr int listGapTwips = 145;
constexpr int popUpPanelWidthTwips = 1500;

// The first tab opens the maker's start page for this installation. Tests point
// BRAMBLEWORX_START_PAGE at a page of their own; like the built-in address, its
// value must end in "GID=", which the installation GUID follows.
QString startPageAddress()
{
    const QString configured = qEnvironmentVariable("BRAMBLEWORX_START_PAGE");
    return configured.isEmpty() ? maker::startPage : configured;
}

QString sitesCheckedText(qint32 count)
{
    return QStringLiteral("Sites Checked: ") + QString::number(count) + QStringLiteral("  ");
}

// The maker's logo: its name on a plain badge.
QPixmap makerLogo()
{
    QPixmap logo(150, 36);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(58, 32, 74));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(logo.rect().adjusted(1, 1, -1, -1), 6, 6);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSize(12);
    painter.setFont(font);
    painter.drawText(logo.rect(), Qt::AlignCenter, program::makerName);
    return logo;
}

QAction *addNamedAction(QWidget *owner, const QString &name, const QString &caption)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(name);
    owner->addAction(action);
    return action;
}

QAction *addSeparator(QMenu *menu, const QString &name)
{
    QAction *separator = menu->addSeparator();
    separator->setObjectName(name);
    return separator;
}

// A toolbar button: an action named by its key, with the key as caption and tooltip
// unless the button says otherwise.
QAction *addButton(QToolBar *toolbar, const QString &key, const QIcon &icon, const QString &caption,
                   const QString &toolTip)
{
    QAction *action = toolbar->addAction(icon, caption);
    action->setObjectName(key);
    action->setToolTip(toolTip);
    return action;
}

} // namespace

frmMain::frmMain(const QString &commandLine, QWebEngineProfile *profile, QWidget *parent)
    : QMainWindow(parent)
    , m_updatePrompt(reportingErrors(QStringLiteral("mnuCheckForUpdate_Click"), [this] { mnuCheckForUpdate_Click(); }))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(program::productName + QStringLiteral("..."));
    createControls(profile);
    createToolbars();
    createMenus();
    createStatusBar();
    createSearch();
    createCommands(profile);

    Form_Initialize();
    Form_Load(commandLine);

    // The window sees every key before its controls do, the browser views included.
    qApp->installEventFilter(this);
    setNewTabHandler(reportingErrors(QStringLiteral("Browse_To_URL"), [this](const QString &address) {
        m_browser->Browse_To_URL(address, browser::TabTarget::New);
    }));
}

frmMain::~frmMain()
{
    setNewTabHandler({});
    qApp->removeEventFilter(this);
}

void frmMain::createControls(QWebEngineProfile *profile)
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("picClient"));
    client->setMouseTracking(true);
    client->installEventFilter(this);
    setCentralWidget(client);

    m_topStrip = new QWidget(client);
    m_topStrip->setObjectName(QStringLiteral("picTopStrip"));
    m_topStrip->setMouseTracking(true);
    m_topStrip->installEventFilter(this);

    m_tbMain = new QToolBar(m_topStrip);
    m_tbMain->setObjectName(QStringLiteral("tbMain"));
    m_tbGoogle = new QToolBar(m_topStrip);
    m_tbGoogle->setObjectName(QStringLiteral("tbGoogle"));
    m_tbPopUp = new QToolBar(m_topStrip);
    m_tbPopUp->setObjectName(QStringLiteral("tbPopUp"));

    m_lblSearch = new QLabel(QStringLiteral("Search Expression:"), m_topStrip);
    m_lblSearch->setObjectName(QStringLiteral("lblSearch"));
    m_txtSearch = new QLineEdit(QStringLiteral("Enter what you are looking for"), m_topStrip);
    m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
    m_txtSearch->setFixedWidth(toPixels(searchBoxWidthTwips));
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
    m_picBack->hide();
    m_picBanner = new LinkLabel(m_topStrip);
    m_picBanner->setObjectName(QStringLiteral("picBanner"));

    auto *toolbarRow = new QHBoxLayout;
    toolbarRow->setSpacing(toPixels(toolbarGapTwips));
    toolbarRow->addWidget(m_tbMain);
    toolbarRow->addWidget(m_tbGoogle);
    toolbarRow->addWidget(m_tbPopUp);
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
    m_cmbSearchParam->setFixedWidth(m_txtSearch->width() + m_cmdSearch->sizeHint().width()
                                    + searchRow->spacing());

    m_lstvSearch = new QTreeWidget;
    m_lstvSearch->setObjectName(QStringLiteral("lstvSearch"));
    m_lstvSearch->setRootIsDecorated(false);
    m_lstvSearch->setUniformRowHeights(true);
    m_lstvSearch->setColumnCount(2);
    m_lstvSearch->setHeaderLabels({QStringLiteral("Site Name"), QStringLiteral("Search URL")});
    m_lstvSearch->headerItem()->setData(0, columnKeyRole, QStringLiteral("SearchName"));
    m_lstvSearch->headerItem()->setData(1, columnKeyRole, QStringLiteral("SearchURL"));
    m_lstvSearch->setColumnHidden(1, true);
    // The name column keeps the width that fits the names; the divider's limit
    // depends on it.
    m_lstvSearch->header()->setStretchLastSection(false);
    // The divider's own limits decide how narrow the list may get, not the list's.
    m_lstvSearch->setMinimumWidth(1);

    m_browser = new browser::TabbedBrowser(*this, profile);
    m_browser->setObjectName(QStringLiteral("TabbedBrowser"));

    m_splitter = new QSplitter(Qt::Horizontal, client);
    m_splitter->setObjectName(QStringLiteral("picSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(std::max(1, toPixels(layout::dividerWidthTwips)));
    m_splitter->addWidget(m_lstvSearch);
    m_splitter->addWidget(m_browser);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->handle(1)->setObjectName(QStringLiteral("SlidingDivider"));
    connect(m_splitter, &QSplitter::splitterMoved, this, [this](int position) { SlidingDivider_Moved(position); });

    auto *clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(toPixels(listGapTwips, true));
    clientLayout->addWidget(m_topStrip);
    clientLayout->addWidget(m_splitter, 1);

    connect(m_imgLogo, &LinkLabel::clicked, this, &frmMain::imgLogo_Click);
    connect(m_picBanner, &LinkLabel::clicked, this, &frmMain::picBanner_Click);
    connect(m_picBanner, &LinkLabel::hovered, m_picBack, &QWidget::setVisible);

    // Timers of the pop-up blocker's notice and of the tab double-click.
    auto *tmrPopUpBlocker = new QTimer(this);
    tmrPopUpBlocker->setObjectName(QStringLiteral("tmrPopUpBlocker"));
    tmrPopUpBlocker->setInterval(25);
    auto *tmrDoubleClickTabs = new QTimer(this);
    tmrDoubleClickTabs->setObjectName(QStringLiteral("tmrDouble_Click_Tabs"));
    tmrDoubleClickTabs->setInterval(300);
}

void frmMain::createToolbars()
{
    QStyle *look = style();
    m_tbMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QAction *newTab = addButton(m_tbMain, QStringLiteral("New"), look->standardIcon(QStyle::SP_FileIcon),
                                QStringLiteral("New"), QStringLiteral("New"));
    auto *newMenu = new QMenu(m_tbMain);
    newMenu->setObjectName(QStringLiteral("NewMenu"));
    addNamedAction(newMenu, QStringLiteral("NewCurrent"), QStringLiteral("New Current"));
    addNamedAction(newMenu, QStringLiteral("NewHome"), QStringLiteral("New Home"));
    addNamedAction(newMenu, QStringLiteral("NewBlank"), QStringLiteral("New Blank"));
    newTab->setMenu(newMenu);
    if (auto *newButton = qobject_cast<QToolButton *>(m_tbMain->widgetForAction(newTab)))
        newButton->setPopupMode(QToolButton::MenuButtonPopup);
    for (const auto &[key, icon] : {std::pair {QStringLiteral("Back"), QStyle::SP_ArrowBack},
                                    std::pair {QStringLiteral("Forward"), QStyle::SP_ArrowForward},
                                    std::pair {QStringLiteral("Stop"), QStyle::SP_BrowserStop},
                                    std::pair {QStringLiteral("Refresh"), QStyle::SP_BrowserReload}}) {
        addButton(m_tbMain, key, look->standardIcon(icon), key, key)->setEnabled(false);
    }

    m_tbGoogle->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addButton(m_tbGoogle, QStringLiteral("Google"), look->standardIcon(QStyle::SP_FileDialogContentsView),
              QStringLiteral("Google"), QStringLiteral("Search Google"));

    m_tbPopUp->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addButton(m_tbPopUp, QStringLiteral("popup_button"), look->standardIcon(QStyle::SP_DialogApplyButton),
              QString(), QStringLiteral("PopUp Blocker Active"));
}

void frmMain::createMenus()
{
    QMenu *mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    connect(addNamedAction(mnuFile, QStringLiteral("mnuCheckForUpdate"), QStringLiteral("Check for an &update")),
            &QAction::triggered, this,
            reportingErrors(QStringLiteral("mnuCheckForUpdate_Click"), [this] { mnuCheckForUpdate_Click(); }));
    addNamedAction(mnuFile, QStringLiteral("mnuAlways_on_Top"), QStringLiteral("Always on &top"))->setCheckable(true);
    QAction *mnuPopUpStopper = addNamedAction(mnuFile, QStringLiteral("mnuPopUpStopper"), QStringLiteral("Popup Stopper"));
    mnuPopUpStopper->setCheckable(true);
    mnuPopUpStopper->setChecked(true);
    addNamedAction(mnuFile, QStringLiteral("mnuOptions"), QStringLiteral("Options"));
    addSeparator(mnuFile, QStringLiteral("mnuDash0"));
    addNamedAction(mnuFile, QStringLiteral("mnuSaveAs"), QStringLiteral("Save current window as"));
    addSeparator(mnuFile, QStringLiteral("mnuDash1"));
    connect(addNamedAction(mnuFile, QStringLiteral("mnuExit"), QStringLiteral("E&xit")), &QAction::triggered, this,
            &QWidget::close);

    m_mnuUseful_links = menuBar()->addMenu(QStringLiteral("Useful links"));
    m_mnuUseful_links->setObjectName(QStringLiteral("mnuUseful_links"));

    QMenu *mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    addNamedAction(mnuHelp, QStringLiteral("mnuHelpDoc"), QStringLiteral("Contents"))->setShortcut(Qt::Key_F1);
    m_mnuShowScriptErrors = addNamedAction(mnuHelp, QStringLiteral("mnuShowScriptErrors"),
                                           QStringLiteral("Show Critical Errors and Security Alerts "));
    m_mnuShowScriptErrors->setCheckable(true);
    addNamedAction(mnuHelp, QStringLiteral("mnuReinitialize_Settings"), QStringLiteral("Restore Default Settings"));
    addNamedAction(mnuHelp, QStringLiteral("mnuAbout"), QStringLiteral("&About"));

    m_mnuPopupMainTab = new QMenu(QStringLiteral("PopupMainTab"), this);
    m_mnuPopupMainTab->setObjectName(QStringLiteral("mnuPopupMainTab"));
    m_mnuClose = addNamedAction(m_mnuPopupMainTab, QStringLiteral("mnuClose"), QStringLiteral("Close"));
    addNamedAction(m_mnuPopupMainTab, QStringLiteral("mnuCloseAll"), QStringLiteral("Close all"));
    addNamedAction(m_mnuPopupMainTab, QStringLiteral("mnuGoto_First_Tab"), QStringLiteral("Go to first tab"));
    addNamedAction(m_mnuPopupMainTab, QStringLiteral("mnuGoto_Last_Tab"), QStringLiteral("Go to last tab"));
}

void frmMain::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    const auto addPanel = [bar](const QString &key, int stretch) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(key);
        bar->addWidget(panel, stretch);
        return panel;
    };
    addPanel(statusTextPanel, 1);
    addPanel(sitesCheckedPanel, 0);
    addPanel(popUpBlockerPanel, 0)->setMinimumWidth(toPixels(popUpPanelWidthTwips));
    addPanel(progressPanel, 0)->setFixedWidth(toPixels(layout::progressPanelWidthTwips));
}

void frmMain::Form_Initialize()
{
    m_strHomeURL = startPageAddress() + catalogue::UserGUID();

    // The Useful links entries, one element after the other.
    m_mnuUseful_links->clear();
    const QList<std::pair<QString, QString>> links = usefulLinks();
    for (int element = 0; element < links.size(); ++element) {
        QAction *entry =
            addNamedAction(m_mnuUseful_links, QStringLiteral("mnuUseful_links_SubMenu"), links[element].first);
        entry->setData(element);
    }
}

void frmMain::Form_Load(const QString &commandLine)
{
    catalogue::GetImageFromDB(QStringLiteral("Banner"), m_picBanner);
    m_picBanner->adjustSize();
    m_bCommandSwitch = commandSwitchFrom(commandLine);

    if (!m_bCommandSwitch) {
        setMinimumSize(layout::minimumWindowPixels(dotsPerInch(false), dotsPerInch(true)));
        setMaximumSize(screen()->size());
    }

    catalogue::PopulateBrambleworx(m_lstvSearch);
    // Until saved settings place it, the window takes its normal size, centred.
    setGeometry(layout::centredNormalGeometry(screen()->size(), dotsPerInch(false), dotsPerInch(true),
                                              layout::normalWidthTwips, layout::normalHeightTwips));
    LoadWindowSettings();

    m_browser->setHomeUrl(m_strHomeURL);
    m_browser->Browse_To_URL(m_strHomeURL, browser::TabTarget::First);

    if (m_lstvSearch->topLevelItemCount() > 0)
        m_lstvSearch->setCurrentItem(m_lstvSearch->topLevelItem(0));

    m_search->restoreSearchParam();

    m_browser->TabStrip1()->setTabText(0, browser::makerSiteName());
    setPanelText(sitesCheckedPanel, sitesCheckedText(lngSitesChecked()));
}

void frmMain::Form_Activate()
{
    // After the activation has been handled: the question is a modal box.
    QTimer::singleShot(0, this, [this] { m_updatePrompt.PromptForUpdate(); });
}

void frmMain::Form_Unload()
{
    SaveWindowSettings();
    Q_EMIT unloaded();
}

void frmMain::mnuCheckForUpdate_Click()
{
    showMessage(QStringLiteral("Please make sure that you are connected to the internet."), program::productName);
    SaveWindowSettings();
    update::frmWaitDialog dialog(m_bCommandSwitch, [this] { search::selectLastTab(*m_browser); }, this);
    dialog.exec();
    if (!dialog.NewVersionAvailable()) {
        catalogue::PopulateBrambleworx(m_lstvSearch);
        catalogue::GetImageFromDB(QStringLiteral("Banner"), m_picBanner);
        m_picBanner->adjustSize();
        placeBannerAndLogo();
    }
    LoadWindowSettings();
    if (dialog.NewVersionAvailable()) {
        // The new version's download page is open in the desktop's browser.
        close();
        return;
    }
    if (!isMinimized() && !isMaximized())
        Form_Resize();
}

void frmMain::Form_KeyEvent(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control)
        m_bCtrlDown = event->type() == QEvent::KeyPress;
    else
        m_bCtrlDown = event->modifiers().testFlag(Qt::ControlModifier);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != this)
            break;
        const auto *key = static_cast<QKeyEvent *>(event);
        Form_KeyEvent(key);
        if (event->type() == QEvent::KeyRelease && key->key() == Qt::Key_F2 && !key->isAutoRepeat()) {
            // The front tab's page, in the desktop's browser. Consumed here, so the
            // key's way up through the parents does not open it twice.
            if (const auto record = m_browser->colBrowsers().Item(m_browser->lngCurrentBrowser())) {
                if (const QWebEngineView *view = m_browser->WebBrowser(record->Current_Index()))
                    openLinkOutside(view->url().toString());
            }
            return true;
        }
        break;
    }
    case QEvent::MouseMove:
        if (watched == centralWidget() || watched == m_topStrip)
            setPanelText(statusTextPanel, QString());
        break;
    case QEvent::Resize:
        if (watched == m_topStrip)
            placeBannerAndLogo();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        Form_Activate();
    } else if (event->type() == QEvent::WindowStateChange) {
        // A maximised window restores to a centred window of the normal size.
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        if (isMaximized()) {
            m_restoredGeometry = layout::centredNormalGeometry(screen()->size(), dotsPerInch(false),
                                                               dotsPerInch(true), layout::normalWidthTwips,
                                                               layout::normalHeightTwips);
        } else if (change->oldState().testFlag(Qt::WindowMaximized) && windowState() == Qt::WindowNoState
                   && m_restoredGeometry.isValid()) {
            QTimer::singleShot(0, this, [this] {
                if (windowState() == Qt::WindowNoState)
                    setGeometry(m_restoredGeometry);
            });
        }
    }
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmMain::Form_Resize()
{
    if (isMinimized())
        return;
    if (layout::forcesMaximised(screen()->size()) && !isMaximized())
        QTimer::singleShot(0, this, &QWidget::showMaximized);

    const int innerWidth = toTwips(width());
    setListWidth(toPixels(layout::listWidthAfterResize(innerWidth)));
    m_dividerLimits = layout::dividerLimits(innerWidth, toTwips(m_lstvSearch->header()->sectionSize(0)));
}

void frmMain::SlidingDivider_Moved(int position)
{
    const int left = toPixels(layout::clampDividerLeft(toTwips(position), toTwips(width()), m_dividerLimits));
    if (left != position)
        setListWidth(left);
}

void frmMain::setListWidth(int pixels)
{
    m_splitter->setSizes({pixels, std::max(0, m_splitter->width() - pixels - m_splitter->handleWidth())});
}

void frmMain::placeBannerAndLogo()
{
    const int innerWidth = toTwips(m_topStrip->width());
    m_imgLogo->move(toPixels(layout::logoLeft(innerWidth, toTwips(m_imgLogo->width()))), 0);

    const int border = std::max(1, toPixels(layout::bannerBorderTwips));
    const QSize frameSize = m_picBanner->size() + QSize(2 * border, 2 * border);
    const int searchButtonRight = m_cmdSearch->mapTo(m_topStrip, QPoint(m_cmdSearch->width(), 0)).x();
    const int left = toPixels(layout::bannerFrameLeft(toTwips(searchButtonRight), innerWidth,
                                                      toTwips(frameSize.width())));
    const int top = m_txtSearch->mapTo(m_topStrip, QPoint(0, 0)).y();
    m_picBack->setGeometry(QRect(QPoint(left, top), frameSize));
    m_picBanner->move(left + border, top + border);

    // The strip is tall enough for whatever of the banner and logo reaches lowest.
    const int needed = std::max({m_topStrip->layout()->sizeHint().height(), top + frameSize.height(),
                                 m_imgLogo->height()});
    if (m_topStrip->minimumHeight() != needed)
        m_topStrip->setMinimumHeight(needed);
}

void frmMain::imgLogo_Click()
{
    openLinkOutside(catalogue::BannerLink());
}

void frmMain::picBanner_Click()
{
    openLinkOutside(catalogue::BannerLink(), program::productName);
    m_picBack->hide();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    QMainWindow::closeEvent(event);
}

void frmMain::setWindowCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void frmMain::setToolbarButtonEnabled(const QString &key, bool enabled)
{
    if (QAction *button = m_tbMain->findChild<QAction *>(key))
        button->setEnabled(enabled);
}

void frmMain::setPanelText(const QString &key, const QString &text)
{
    if (auto *panel = statusBar()->findChild<QLabel *>(key))
        panel->setText(text);
}

void frmMain::setCloseMenuEnabled(bool enabled)
{
    m_mnuClose->setEnabled(enabled);
}

QString frmMain::siteListText(int row) const
{
    const QTreeWidgetItem *item = row >= 1 ? m_lstvSearch->topLevelItem(row - 1) : nullptr;
    return item ? item->text(0) : QString();
}

bool frmMain::showCriticalErrors() const
{
    return m_mnuShowScriptErrors->isChecked();
}

double frmMain::dotsPerInch(bool vertical) const
{
    return vertical ? screen()->logicalDotsPerInchY() : screen()->logicalDotsPerInchX();
}

int frmMain::toPixels(int twips, bool vertical) const
{
    return twipsToPixels(twips, dotsPerInch(vertical));
}

int frmMain::toTwips(int pixels, bool vertical) const
{
    return pixels * layout::twipsPerPixel(dotsPerInch(vertical));
}


// Searching, window and user settings: the behaviour lives in the search panel and
// the settings; the window hands them its controls.

void frmMain::createSearch()
{
    search::SearchControls controls;
    controls.window = this;
    controls.lstvSearch = m_lstvSearch;
    controls.txtSearch = m_txtSearch;
    controls.cmdSearch = m_cmdSearch;
    controls.cmbSearchParam = m_cmbSearchParam;
    controls.cmdSelectAll = m_cmdSelectAll;
    controls.cmdUnselectAll = m_cmdUnselectAll;
    // Its clicks run GoogleSiteSearch through the search panel.
    controls.googleButton = m_tbGoogle->findChild<QAction *>(QStringLiteral("Google"));
    controls.sitesCheckedPanel = statusBar()->findChild<QLabel *>(sitesCheckedPanel);
    controls.tabs = m_browser;
    controls.clearCtrlDown = [this] { m_bCtrlDown = false; };
    m_search = new search::SearchPanel(controls, m_options, this);

    connect(findChild<QAction *>(QStringLiteral("mnuOptions")), &QAction::triggered, this,
            reportingErrors(QStringLiteral("mnuOptions_Click"), [this] { mnuOptions_Click(); }));
    connect(findChild<QAction *>(QStringLiteral("mnuReinitialize_Settings")), &QAction::triggered, this,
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
    applyOptionsToTabs();
}

void frmMain::mnuOptions_Click()
{
    settings::frmOptions dialog(m_options, this);
    dialog.exec();
    m_search->batchSearch().BuildSearchParamList(lngSitesChecked());
    applyOptionsToTabs();
}

void frmMain::mnuReinitialize_Settings_Click()
{
    settings::mnuReinitialize_Settings_Click(m_search->windowSettings(), screen()->size());
}

void frmMain::applyOptionsToTabs()
{
    m_browser->setNewWindow(m_options.NewWindow);
    m_browser->setWhenClosingTab(m_options.WhenClosingTab);
}

// The browser, File, Useful links and Help commands: the behaviour lives in the
// tab commands, the pop-up blocker and the dialogs; the window hands them its
// controls.

void frmMain::createCommands(QWebEngineProfile *profile)
{
    auto *popupBlocker = new browser::PopupBlocker(
        findChild<QAction *>(QStringLiteral("mnuPopUpStopper")), m_tbPopUp->findChild<QAction *>(QStringLiteral("popup_button")),
        findChild<QTimer *>(QStringLiteral("tmrPopUpBlocker")), statusBar()->findChild<QLabel *>(statusTextPanel), this);
    m_browser->setPopupBlocker(popupBlocker);
    browser::installDialogAliases(profile);
    auto *downloads = new browser::DownloadManager(profile, statusBar(), this);
    connect(m_browser, &browser::TabbedBrowser::batchRunningChanged, downloads,
            &browser::DownloadManager::setQuestionsHeld);
    m_tabCommands = new browser::TabCommands(*m_browser, m_tbMain, m_mnuPopupMainTab,
                                             findChild<QTimer *>(QStringLiteral("tmrDouble_Click_Tabs")), this);

    const auto onTrigger = [this](const char *name, auto handler) {
        connect(findChild<QAction *>(QLatin1String(name)), &QAction::triggered, this,
                reportingErrors(QLatin1String(name) + QStringLiteral("_Click"), handler));
    };
    onTrigger("mnuAlways_on_Top", [this](bool checked) { mnuAlways_on_Top_Click(checked); });
    onTrigger("mnuAbout", [this] { mnuAbout_Click(); });
    onTrigger("mnuSaveAs", [this] { mnuSaveAs_Click(); });
    onTrigger("mnuHelpDoc", [this] { mnuHelpDoc_Click(); });
    connect(m_mnuUseful_links, &QMenu::triggered, this,
            [this](QAction *entry) { mnuUseful_links_SubMenu_Click(entry->data().toInt()); });
}

void frmMain::mnuAlways_on_Top_Click(bool checked)
{
    // A window changing its flags is hidden by the window system until shown again.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, checked);
    if (shown)
        show();
}

void frmMain::mnuAbout_Click()
{
    // The About box must not open underneath a window that stays on top.
    QAction *onTop = findChild<QAction *>(QStringLiteral("mnuAlways_on_Top"));
    const bool wasOnTop = onTop->isChecked();
    if (wasOnTop)
        onTop->trigger();
    frmAbout about(this);
    about.exec();
    if (wasOnTop)
        onTop->trigger();
}

void frmMain::mnuSaveAs_Click()
{
    if (const QWebEngineView *front = m_browser->frontBrowser())
        browser::SavePageAs(front->page(), this);
}

void frmMain::mnuUseful_links_SubMenu_Click(int index)
{
    const QList<std::pair<QString, QString>> links = usefulLinks();
    if (index >= 0 && index < links.size())
        openLink(links[index].second, true, normalWindow);
}

void frmMain::mnuHelpDoc_Click()
{
    openLink(paths::helpDocument(), false, maximisedWindow);
}

} // namespace bw::shell
