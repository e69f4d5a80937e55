/*
 * Drives the site list of the search window. It wires the header, check boxes, buttons, search box
 * and a context menu to handlers, and keeps the checked count in m_lngSitesChecked and the status
 * bar. It also implements the settings interface that saves and restores checks and sorting.
 * Sorting uses 1-based columns and stores its direction as an icon key on the header item, which
 * headerIcon reads back to flip the direction on the next click. Mouse events arrive through an
 * event filter on the list's viewport and on the search box. A double click on the list is
 * deferred through the event loop, then either searches that site for the typed term or opens its
 * home.
 */
#include "search/SiteListControl.h"

#include "browser/TabbedBrowser.h"
#include "catalogue/SiteList.h"
#include "catalogue/SiteListRows.h"
#include "common/ProgramInfo.h"
#include "common/Prompt.h"
#include "common/SlotGuard.h"
#include "search/SearchTerm.h"
#include "search/SiteAddress.h"
#include "search/SiteSearch.h"
#include "health/TrySiteDialog.h"
#include "settings/SettingsTable.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>

namespace bw::search {

namespace {

// The header item keeps the key of the icon it shows in this role.
constexpr int headerIconRole = Qt::UserRole;

} // namespace

SiteListControl::SiteListControl(const SearchControls &controls, const settings::UserOptions &options,
                                 SiteSearch &siteSearch, Searching &searching, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_options(options)
    , m_siteSearch(siteSearch)
    , m_searching(searching)
{
    QTreeWidget *list = m_controls.lstvSearch;
    QHeaderView *header = list->header();
    // Until a column is chosen the list sorts by names, upwards.
    header->setSortIndicator(0, Qt::AscendingOrder);
    header->setSortIndicatorShown(false);
    header->setSectionsClickable(true);
    // Header sections count from 0, while ColumnClick and the settings count columns from 1.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) { ColumnClick(section + 1); });
    connect(list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // Only changes in the name column, which holds the check box, are passed on.
        if (column == 0)
            ItemCheck(item);
    });
    // The filter watches the viewport, where the list's mouse events arrive, and the search box
    // for its double click.
    list->viewport()->installEventFilter(this);
    m_controls.txtSearch->installEventFilter(this);
    connect(m_controls.txtSearch, &QLineEdit::textChanged, this, &SiteListControl::txtSearch_Change);
    connect(m_controls.cmdSelectAll, &QPushButton::clicked, this, &SiteListControl::cmdSelectAll_Click);
    connect(m_controls.cmdUnselectAll, &QPushButton::clicked, this, &SiteListControl::cmdUnselectAll_Click);
    connect(m_controls.googleButton, &QAction::triggered, this,
            reportingErrors(QStringLiteral("GoogleSiteSearch"), [this] { GoogleSiteSearch(); }));

    auto *siteMenu = new QMenu(list);
    siteMenu->setObjectName(QStringLiteral("mnuPopupSiteList"));
    QAction *trySite = siteMenu->addAction(QStringLiteral("Try this site..."));
    trySite->setObjectName(QStringLiteral("mnuTrySite"));
    connect(trySite, &QAction::triggered, this, reportingErrors(QStringLiteral("TrySite"), [this] { TrySite(); }));
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Right-clicking a row makes it the current item first, because TrySite acts on the current
    // item. A click outside any row shows no menu.
    connect(list, &QWidget::customContextMenuRequested, this, [list, siteMenu](const QPoint &position) {
        QTreeWidgetItem *item = list->itemAt(position);
        if (!item)
            return;
        list->setCurrentItem(item);
        siteMenu->popup(list->viewport()->mapToGlobal(position));
    });
}

QList<SiteRow> SiteListControl::rows() const
{
    QList<SiteRow> rows;
    const QTreeWidget *list = m_controls.lstvSearch;
    for (int index = 0; index < list->topLevelItemCount(); ++index) {
        const QTreeWidgetItem *item = list->topLevelItem(index);
        const QString key = catalogue::siteKeyOf(item);
        // A key that does not parse gives SearchID 0.
        rows.append(
            {catalogue::siteIdFromKey(key).value_or(0), key, item->text(0), item->checkState(0) == Qt::Checked});
    }
    return rows;
}

void SiteListControl::showCheckedCount()
{
    m_controls.sitesCheckedPanel->setText(QStringLiteral("Sites Checked: %1  ").arg(m_lngSitesChecked));
}

void SiteListControl::ColumnClick(int column)
{
    setSorted(true);
    // The direction flips only from settings::iconUp. A column showing iconUp sorts downwards,
    // while one showing iconDown or no icon sorts upwards.
    sortByColumn(column, headerIcon(column) == settings::iconUp ? settings::iconDown : settings::iconUp);
}

void SiteListControl::ItemCheck(QTreeWidgetItem *item)
{
    // itemChanged also reports other changes of the name column: only a change of
    // the count is a check.
    const int checked = countChecked();
    if (checked == m_lngSitesChecked)
        return;
    m_lngSitesChecked = checked;
    Q_EMIT checkedCountChanged(m_lngSitesChecked);
    showCheckedCount();
    // The row whose box changed becomes the current item, which TrySite, GoogleSiteSearch and the
    // double click act on.
    m_controls.lstvSearch->setCurrentItem(item);
}

void SiteListControl::cmdSelectAll_Click()
{
    SetAllSitesChecked(true);
}

void SiteListControl::cmdUnselectAll_Click()
{
    SetAllSitesChecked(false);
    // Unlike Select All, UnSelect All also emits allSitesUnselected.
    Q_EMIT allSitesUnselected();
}

void SiteListControl::MouseUp(Qt::MouseButton button, const QPoint &position)
{
    if (button != Qt::LeftButton)
        return;
    // The Google button follows whether the left-button release landed on a row and whether the
    // search box holds text.
    setGoogleEnabled(m_controls.lstvSearch->itemAt(position) != nullptr);
}

void SiteListControl::TrySite()
{
    const QTreeWidgetItem *item = m_controls.lstvSearch->currentItem();
    if (!item)
        return;
    const std::optional<qint64> searchId = catalogue::siteIdFromKey(catalogue::siteKeyOf(item));
    if (!searchId)
        return;
    // The dialog deletes itself when closed. It opens window-modal through open(), so this method
    // returns at once.
    auto *dialog =
        new health::TrySiteDialog(*searchId, item->text(0), m_searching, m_controls.tabs->profile(), m_controls.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void SiteListControl::txtSearch_Change()
{
    setGoogleEnabled(m_controls.lstvSearch->currentItem() != nullptr);
}

void SiteListControl::txtSearch_DblClick()
{
    if (!m_controls.txtSearch->text().isEmpty())
        m_controls.txtSearch->selectAll();
}

void SiteListControl::DblClick()
{
    QTreeWidget *list = m_controls.lstvSearch;
    // An empty list only gets a hint. A list with rows but no current item does nothing.
    if (list->topLevelItemCount() == 0) {
        showMessage(QStringLiteral("In order to visit a site you must select a site and then double click on it."),
                    program::productName);
        return;
    }
    QTreeWidgetItem *item = list->currentItem();
    if (!item)
        return;
    // A non-blank term searches just this one site, and in that case the site is not also opened.
    if (const SearchTerm term(m_controls.txtSearch->text()); !term.isEmpty()) {
        const std::optional<qint64> searchId = catalogue::siteIdFromKey(catalogue::siteKeyOf(item));
        SearchRun *run = searchId ? m_siteSearch.Actual_Search(term, {*searchId}) : nullptr;
        // With GoToLastPage set, the last tab is brought to the front each time the run emits
        // siteSent.
        if (run && m_options.GoToLastPage)
            connect(run, &SearchRun::siteSent, this, [this] { selectLastTab(*m_controls.tabs); });
        return;
    }
    const QString domain = siteDomain(item->text(1));
    if (!domain.isEmpty())
        m_controls.tabs->Browse_To_URL(QStringLiteral("http://") + domain, browser::TabTarget::New);
}

void SiteListControl::GoogleSiteSearch()
{
    const QTreeWidgetItem *item = m_controls.lstvSearch->currentItem();
    if (!item || !hasTerm())
        return;
    const QString domain = siteDomain(item->text(1));
    if (domain.isEmpty())
        return;
    // The raw box text is passed; googleSiteSearchUrl trims it while encoding it.
    m_controls.tabs->Browse_To_URL(googleSiteSearchUrl(m_controls.txtSearch->text(), domain), browser::TabTarget::New);
}

QStringList SiteListControl::checkedSearchIds() const
{
    QStringList ids;
    for (const SiteRow &row : rows()) {
        if (row.checked)
            ids.append(QString::number(catalogue::siteIdFromKey(row.key).value_or(0)));
    }
    return ids;
}

void SiteListControl::checkSearchIds(const QStringList &searchIds)
{
    // A site is checked when its key is "_" and the stored text: "017" checks no site.
    QSet<qint64> ids;
    ids.reserve(searchIds.size());
    for (const QString &searchId : searchIds) {
        // Texts whose key does not give an exact SearchID are dropped, and repeated IDs collapse
        // in the set.
        if (const std::optional<qint64> id = catalogue::exactSiteIdFromKey(catalogue::siteKey(searchId)))
            ids.insert(*id);
    }
    m_lngSitesChecked = catalogue::checkSitesWithIds(m_controls.lstvSearch, ids);
    showCheckedCount();
}

void SiteListControl::SetAllSitesChecked(bool bChecked)
{
    QTreeWidget *list = m_controls.lstvSearch;
    QList<QTreeWidgetItem *> items;
    items.reserve(list->topLevelItemCount());
    for (int index = 0; index < list->topLevelItemCount(); ++index)
        items.append(list->topLevelItem(index));
    catalogue::setSitesChecked(list, items, bChecked);
    // The count is set from the row count rather than counted, and the signal is emitted even when
    // the count did not change.
    m_lngSitesChecked = bChecked ? list->topLevelItemCount() : 0;
    Q_EMIT checkedCountChanged(m_lngSitesChecked);
    showCheckedCount();
}

bool SiteListControl::isSorted() const
{
    return m_controls.lstvSearch->isSortingEnabled();
}

void SiteListControl::setSorted(bool sorted)
{
    QTreeWidget *list = m_controls.lstvSearch;
    // Sorting is switched only when it changes; switching it on re-sorts the list at once by the
    // header's indicator.
    if (list->isSortingEnabled() != sorted)
        list->setSortingEnabled(sorted);
    // The header shows the icons instead of its own indicator, and its clicks
    // always reach ColumnClick.
    list->header()->setSortIndicatorShown(false);
    list->header()->setSectionsClickable(true);
}

QString SiteListControl::headerIcon(int column) const
{
    const QTreeWidget *list = m_controls.lstvSearch;
    // Columns are 1-based, and any column outside 1 to columnCount gives an empty key.
    if (column < 1 || column > list->columnCount())
        return {};
    return list->headerItem()->data(column - 1, headerIconRole).toString();
}

void SiteListControl::sortByColumn(int column, const QString &icon)
{
    QTreeWidget *list = m_controls.lstvSearch;
    if (column < 1 || column > list->columnCount())
        return;
    QTreeWidgetItem *header = list->headerItem();
    // The icon and key of every section are cleared first, so only the sorted column shows an
    // icon.
    for (int section = 0; section < list->columnCount(); ++section) {
        header->setData(section, headerIconRole, QVariant());
        header->setIcon(section, QIcon());
    }
    // Any icon other than settings::iconDown, including an empty one, sorts upwards.
    const bool down = icon == settings::iconDown;
    header->setData(column - 1, headerIconRole, down ? settings::iconDown : settings::iconUp);
    header->setIcon(column - 1, QApplication::style()->standardIcon(down ? QStyle::SP_ArrowDown : QStyle::SP_ArrowUp));
    // With sorting on, the list follows its header's order at once.
    list->header()->setSortIndicator(column - 1, down ? Qt::DescendingOrder : Qt::AscendingOrder);
    // Kept 1-based, as sortColumn reports it.
    m_intSortColumn = column;
}

bool SiteListControl::eventFilter(QObject *watched, QEvent *event)
{
    // Only mouse events matter. The others include those a widget sends while it is
    // destroyed, when the list must not be asked for its viewport.
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    // Returning true stops the line edit's own double-click word selection, so a non-empty box
    // selects all its text instead.
    if (watched == m_controls.txtSearch && event->type() == QEvent::MouseButtonDblClick) {
        txtSearch_DblClick();
        return true;
    }
    // List events are only observed here: the filter falls through at the end, so the list still
    // handles them.
    if (watched == m_controls.lstvSearch->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            MouseUp(mouse->button(), mouse->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // After the list has handled the click that selects the item.
            QMetaObject::invokeMethod(
                this, reportingErrors(QStringLiteral("lstvSearch_DblClick"), [this] { DblClick(); }),
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

int SiteListControl::countChecked() const
{
    int checked = 0;
    const QTreeWidget *list = m_controls.lstvSearch;
    for (int index = 0; index < list->topLevelItemCount(); ++index) {
        if (list->topLevelItem(index)->checkState(0) == Qt::Checked)
            ++checked;
    }
    return checked;
}

void SiteListControl::setGoogleEnabled(bool hasSite)
{
    // The button needs both a non-blank term and a site; whether there is a site is decided by the
    // caller.
    m_controls.googleButton->setEnabled(hasTerm() && hasSite);
}

bool SiteListControl::hasTerm() const
{
    return !m_controls.txtSearch->text().trimmed().isEmpty();
}

void selectLastTab(browser::TabbedBrowser &tabs)
{
    tabs.TabStrip1()->setCurrentIndex(tabs.TabStrip1()->count() - 1);
}

} // namespace bw::search
