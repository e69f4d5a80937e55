/*
 * Carries out the My sites menu: adding a site blank, from the tab in front or from an OpenSearch
 * file, editing, removing, exporting and importing. Every route that makes or changes a site ends
 * in propose, which opens frmMySite on it and calls the sitesChanged callback only when the dialog
 * is accepted; removal and import call the callback themselves. Adding from a tab runs a script in
 * the page. It then either fetches the OpenSearch description the page names or falls back to
 * asking for the searched word. Handlers run inside reportingErrors, and the asynchronous
 * callbacks are wrapped again where they run.
 */
#include "shell/MySitesCommands.h"

#include "browser/TabbedBrowser.h"
#include "catalogue/SiteListItem.h"
#include "catalogue/frmMySite.h"
#include "common/CDialog.h"
#include "common/ErrorLog.h"
#include "common/OutputFile.h"
#include "common/ProgramInfo.h"
#include "common/Prompt.h"
#include "common/SlotGuard.h"
#include "common/WebAddress.h"
#include "shell/MainMenus.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QInputDialog>
#include <QPointer>
#include <QTreeWidget>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace bw::shell {

namespace {

// Written as caption|patterns pairs for CDialog::setFilter.
const QString openSearchFilter = QStringLiteral("OpenSearch descriptions|*.xml;*.osdx|All Files|*.*");
const QString sitesFilter = QStringLiteral("My sites|*.json|All Files|*.*");

void tell(const QString &text)
{
    showMessage(text, program::productName);
}

// The file's bytes, or nothing when it cannot be read or is over the limit; the
// readers refuse a file over the limit with their own words.
std::optional<QByteArray> readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Up to one byte past the limit is read, so a file over the limit arrives longer than it for
    // the reader to refuse; with a limit of 1000, a 5000-byte file would yield 1001 bytes.
    return file.read(catalogue::mySitesInputLimit + 1);
}

} // namespace

MySitesCommands::MySitesCommands(QWidget &window, const MainMenus &menus, const browser::TabbedBrowser &browser,
                                 QTreeWidget &siteList, std::function<void()> sitesChanged)
    : QObject(&window)
    , m_window(window)
    , m_browser(browser)
    , m_siteList(siteList)
    , m_sitesChanged(std::move(sitesChanged))
{
    // Each handler is wrapped under the name its errors are reported with, so all seven
    // connections share one shape.
    const auto bind = [this](QAction *entry, const QString &name, void (MySitesCommands::*command)()) {
        connect(entry, &QAction::triggered, this, reportingErrors(name, [this, command] { (this->*command)(); }));
    };
    bind(menus.mnuAddMySite, QStringLiteral("mnuAddMySite_Click"), &MySitesCommands::mnuAddMySite_Click);
    bind(menus.mnuAddThisSitesSearch, QStringLiteral("mnuAddThisSitesSearch_Click"),
         &MySitesCommands::mnuAddThisSitesSearch_Click);
    bind(menus.mnuImportOpenSearch, QStringLiteral("mnuImportOpenSearch_Click"),
         &MySitesCommands::mnuImportOpenSearch_Click);
    bind(menus.mnuEditMySite, QStringLiteral("mnuEditMySite_Click"), &MySitesCommands::mnuEditMySite_Click);
    bind(menus.mnuRemoveMySite, QStringLiteral("mnuRemoveMySite_Click"), &MySitesCommands::mnuRemoveMySite_Click);
    bind(menus.mnuExportMySites, QStringLiteral("mnuExportMySites_Click"), &MySitesCommands::mnuExportMySites_Click);
    bind(menus.mnuImportMySites, QStringLiteral("mnuImportMySites_Click"), &MySitesCommands::mnuImportMySites_Click);
}

void MySitesCommands::mnuAddMySite_Click()
{
    // An empty site opens the dialog blank.
    propose(catalogue::MySite {});
}

void MySitesCommands::mnuAddThisSitesSearch_Click()
{
    QWebEngineView *front = m_browser.frontBrowser();
    // Without a tab in front, or when the page is not at a web address, there is no search to
    // take.
    if (!front || !isWebAddress(front->url().toString())) {
        tell(QStringLiteral("Search the site in a tab first, then add its search from that tab."));
        return;
    }
    // The address and title are copied now because the script answers later.
    const QString address = front->url().toString(QUrl::FullyEncoded);
    const QString title = front->title();
    // The QPointer becomes null if these commands are destroyed before the script answers, and the
    // answer is then dropped.
    const QPointer<MySitesCommands> self(this);
    front->page()->runJavaScript(search::siteOfPageScript(), QWebEngineScript::ApplicationWorld,
                                 [self, address, title](const QVariant &facts) {
                                     if (!self)
                                         return;
                                     // reportingErrors returns a callable, and the trailing ()
                                     // runs it at once.
                                     reportingErrors(QStringLiteral("mnuAddThisSitesSearch_Click"), [&] {
                                         self->addFromPage(address, title, facts.toString().toUtf8());
                                     })();
                                 });
}

void MySitesCommands::addFromPage(const QString &address, const QString &title, const QByteArray &facts)
{
    const search::SearchPageFacts page = search::searchPageFacts(facts);
    // A page with no OpenSearch link can only be described from the search the user made.
    if (page.openSearchAddress.isEmpty()) {
        addFromSearchedWord(address, title, page);
        return;
    }
    // Parented to this; the deleteLater in the handler frees it once its result is read.
    auto *fetching = new QFutureWatcher<search::OpenSearchSite>(this);
    connect(fetching, &QFutureWatcherBase::finished, this,
            reportingErrors(QStringLiteral("mnuAddThisSitesSearch_Click"), [this, fetching, address, title, page] {
                fetching->deleteLater();
                const search::OpenSearchSite described = fetching->result();
                // A described site goes straight to the dialog; otherwise the user is told why and
                // asked for the searched word instead.
                if (described.site) {
                    propose(*described.site);
                    return;
                }
                tell(described.problem
                     + QStringLiteral("\nThe site's search can still be taken from the search you made."));
                addFromSearchedWord(address, title, page);
            }));
    // The future is set only after the connection is made, so its finished signal cannot be
    // missed.
    fetching->setFuture(search::fetchOpenSearch(page.openSearchAddress));
}

void MySitesCommands::addFromSearchedWord(const QString &address, const QString &title,
                                          const search::SearchPageFacts &page)
{
    QInputDialog ask(&m_window);
    ask.setObjectName(QStringLiteral("dlgSearchedWord"));
    ask.setWindowTitle(QStringLiteral("Add this site's search"));
    ask.setLabelText(QStringLiteral("Which word did you search this site for?"));
    // Cancelling the question adds nothing.
    if (ask.exec() != QDialog::Accepted)
        return;
    const QString word = ask.textValue();
    // A blank page title falls back to the address's host, for example "example.org".
    const QString name = title.trimmed().isEmpty() ? QUrl(address).host() : title.trimmed();
    const search::SiteFromSearch made = search::siteFromTab(name, address, word, page.postForms);
    if (!made.site) {
        tell(made.problem);
        return;
    }
    propose(*made.site);
}

void MySitesCommands::mnuImportOpenSearch_Click()
{
    const std::optional<QByteArray> bytes = readChosenFile(QStringLiteral("Import OpenSearch description"),
                                                           openSearchFilter);
    if (!bytes)
        return;
    const search::OpenSearchSite described = search::readOpenSearch(*bytes);
    if (!described.site) {
        tell(described.problem);
        return;
    }
    propose(*described.site);
}

void MySitesCommands::mnuEditMySite_Click()
{
    if (const std::optional<catalogue::MySite> site = chosenMySite())
        propose(*site);
}

void MySitesCommands::mnuRemoveMySite_Click()
{
    const std::optional<catalogue::MySite> site = chosenMySite();
    if (!site || !askYesNo(QStringLiteral("Remove \"%1\" from your sites?").arg(site->name), program::productName))
        return;
    // The site is removed by its searchId, and then the callback is told.
    catalogue::MySitesStore::remove(site->searchId);
    m_sitesChanged();
}

void MySitesCommands::mnuExportMySites_Click()
{
    const QString path = chooseFile(false, QStringLiteral("Export my sites"), QStringLiteral("my-sites.json"),
                                    sitesFilter);
    if (path.isEmpty())
        return;
    // writeOutput returns an empty reason on success and the reason otherwise.
    if (const QString why = writeOutput(path, catalogue::MySitesStore::exportJson()); !why.isEmpty())
        tell(QStringLiteral("Your sites could not be written to %1: %2.").arg(QDir::toNativeSeparators(path), why));
}

void MySitesCommands::mnuImportMySites_Click()
{
    const std::optional<QByteArray> bytes = readChosenFile(QStringLiteral("Import my sites"), sitesFilter);
    if (!bytes)
        return;
    try {
        const int imported = catalogue::MySitesStore::importJson(*bytes);
        m_sitesChanged();
        // One import gives "1 site imported.", and three give "3 sites imported.".
        tell(imported == 1 ? QStringLiteral("1 site imported.") : QStringLiteral("%1 sites imported.").arg(imported));
    } catch (const AppError &error) {
        // Only the my-sites error is told here; any other AppError goes on up to the
        // reportingErrors wrapper.
        if (error.number() != catalogue::MySitesStore::mySiteErrorNumber)
            throw;
        tell(QStringLiteral("Nothing was imported: %1").arg(error.description()));
    }
}

void MySitesCommands::propose(const catalogue::MySite &site)
{
    catalogue::frmMySite dialog(site, &m_window);
    if (dialog.exec() == QDialog::Accepted)
        m_sitesChanged();
}

std::optional<catalogue::MySite> MySitesCommands::chosenMySite() const
{
    const QTreeWidgetItem *item = m_siteList.currentItem();
    // An item with no exact site id, or whose id is not a My site id, yields nothing, and so does
    // an id the store cannot find.
    const std::optional<qint64> id = item ? catalogue::exactSiteIdOf(item) : std::nullopt;
    const std::optional<catalogue::MySite> site =
        id && catalogue::isMySiteId(*id) ? catalogue::MySitesStore::find(*id) : std::nullopt;
    if (!site)
        tell(QStringLiteral("Choose one of your own sites in the site list first."));
    return site;
}

QString MySitesCommands::chooseFile(bool open, const QString &title, const QString &fileName,
                                    const QString &filter) const
{
    CDialog dialog;
    dialog.setHWnd(&m_window);
    dialog.setModeOpen(open);
    dialog.setTitle(title);
    dialog.setFileName(fileName);
    dialog.setFilter(filter);
    if (!open)
        dialog.setDefaultExtension(QStringLiteral("json"));
    dialog.setStartDir(QDir::homePath());
    // Callers treat an empty path from Action() as a cancel.
    return dialog.Action();
}

std::optional<QByteArray> MySitesCommands::readChosenFile(const QString &title, const QString &filter) const
{
    const QString path = chooseFile(true, title, QString(), filter);
    if (path.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> bytes = readSmallFile(path);
    // A cancelled dialog stays silent; only a file that will not open is reported.
    if (!bytes)
        tell(QStringLiteral("%1 could not be read.").arg(QDir::toNativeSeparators(path)));
    return bytes;
}

} // namespace bw::shell
