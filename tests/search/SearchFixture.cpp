/*
 * Provides the fixtures the search tests share: a catalogue file written from given rows, an
 * interceptor that records top-level addresses and blocks web traffic to hosts that are not
 * loopback addresses, and a bare window that hosts the search controls and real browser tabs. The
 * window wires its profile to the interceptor before any tab exists, builds its widgets, then
 * hands them to a search panel as one controls bundle. Tests call writeCatalogue before building
 * the window and populate after it, because the site list is filled from the catalogue on disk.
 */
#include "SearchFixture.h"

#include "browser/TabbedBrowser.h"
#include "catalogue/Connection.h"
#include "catalogue/SiteList.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bw::test {

// Creates the catalogue at the program's catalogue path using the schema text. It then inserts one
// row per site through a single prepared statement. If the schema file cannot be opened, qFatal
// ends the whole run. An empty list yields a catalogue with the schema and no rows.
void writeCatalogue(const QList<TestSite> &sites)
{
    QFile schema(TestEnvironment::sourcePath(QStringLiteral("data/schema.sql")));
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("The catalogue schema cannot be read");
    const QString path = catalogue::cataloguePath();
    catalogue::createCatalogue(path, catalogue::cataloguePassword(), QString::fromUtf8(schema.readAll()));
    catalogue::Connection connection(path);
    catalogue::Statement insert = connection.prepare(QStringLiteral(
        "INSERT INTO tblSearch (SearchID, SearchName, SearchURL, SearchType, PostData, ActionURL) VALUES (?, ?, ?, ?, ?, ?)"));
    for (const TestSite &site : sites) {
        // The six values follow the column order named in the INSERT above.
        insert.bindAll({site.id, site.name, site.searchUrl, site.searchType, site.postData, site.actionUrl});
        insert.run();
        // Reset after each run so the same prepared statement can be bound and run again for the
        // next site.
        insert.reset();
    }
}

void RequestRecorder::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    // Only top-level navigations are recorded and filtered; images, scripts and other subresources
    // are neither recorded nor blocked.
    if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    const QUrl address = info.requestUrl();
    requested.append(address);
    // The tabs' own pages (data:, about:) reach no network: blocking them would fail
    // the load of a search tab that opens on one.
    const bool reachesOut = address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https");
    if (reachesOut && !QHostAddress(address.host()).isLoopback())
        info.block(true);
}

SearchWindow::SearchWindow()
{
    // Installed before the tabbed browser is created, so the very first tab's requests already
    // pass through the recorder.
    m_profile.setUrlRequestInterceptor(&requests);
    lstvSearch = new QTreeWidget(this);
    // Object names let tests find widgets with findChild by name, as the batch-search tests do
    // with their focus column.
    lstvSearch->setObjectName(QStringLiteral("lstvSearch"));
    lstvSearch->setHeaderLabels({QStringLiteral("Site Name"), QStringLiteral("Search URL")});
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    cmdSearch = new QPushButton(QStringLiteral("&Search"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmbSearchParam = new QComboBox(this);
    cmbSearchParam->setObjectName(QStringLiteral("cmbSearchParam"));
    cmdSelectAll = new QPushButton(QStringLiteral("Select All"), this);
    cmdSelectAll->setObjectName(QStringLiteral("cmdSelectAll"));
    cmdUnselectAll = new QPushButton(QStringLiteral("UnSelect All"), this);
    cmdUnselectAll->setObjectName(QStringLiteral("cmdUnselectAll"));
    google = new QAction(QStringLiteral("Search Google"), this);
    google->setObjectName(QStringLiteral("Google"));
    sitesChecked = new QLabel(this);
    sitesChecked->setObjectName(QStringLiteral("SitesChecked"));
    m_tabs = new browser::TabbedBrowser(*this, &m_profile, this);

    auto *layout = new QVBoxLayout(this);
    for (QWidget *widget : std::initializer_list<QWidget *> {txtSearch, cmdSearch, cmbSearchParam, cmdSelectAll,
                                                              cmdUnselectAll, lstvSearch, m_tabs, sitesChecked})
        layout->addWidget(widget);
    resize(900, 700);

    // Built last: controls() copies every widget pointer, so each one must exist by now or the
    // panel would receive nulls.
    m_panel = new search::SearchPanel(controls(), options, this);
}

SearchWindow::~SearchWindow()
{
    // The panel, which was given the tabs, goes first. Deleting the tabs here also runs before the
    // profile member is destroyed; left as child widgets, the tabs would only be deleted in the
    // QWidget destructor, after the profile is gone.
    delete m_panel;
    delete m_tabs;
}

void SearchWindow::populate()
{
    catalogue::PopulateBrambleworx(lstvSearch);
}

search::SearchControls SearchWindow::controls()
{
    search::SearchControls controls;
    controls.window = this;
    controls.lstvSearch = lstvSearch;
    controls.txtSearch = txtSearch;
    controls.cmdSearch = cmdSearch;
    controls.cmbSearchParam = cmbSearchParam;
    controls.cmdSelectAll = cmdSelectAll;
    controls.cmdUnselectAll = cmdUnselectAll;
    controls.googleButton = google;
    controls.sitesCheckedPanel = sitesChecked;
    controls.tabs = m_tabs;
    // Lets the panel clear the Ctrl state that ctrlDown() reports; bCtrlDown starts out true.
    controls.clearCtrlDown = [this] { bCtrlDown = false; };
    return controls;
}

QStringList SearchWindow::tabCaptions() const
{
    QStringList captions;
    // Trimmed so tests compare bare names whatever spacing the tab text carries.
    for (int index = 0; index < m_tabs->TabStrip1()->count(); ++index)
        captions.append(m_tabs->TabStrip1()->tabText(index).trimmed());
    return captions;
}

int SearchWindow::frontTab() const
{
    return m_tabs->lngCurrentBrowser();
}

QTreeWidgetItem *SearchWindow::item(int position) const
{
    // Positions are 1-based, like the tests' site numbers: position 1 is index 0, the top row. A
    // position past the end gives a null item.
    return lstvSearch->topLevelItem(position - 1);
}

void SearchWindow::check(int position, bool checked)
{
    // Column 0 holds the check box. The position must name an existing row, since item() can
    // return null.
    item(position)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

} // namespace bw::test
