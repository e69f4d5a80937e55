#pragma once

#include "search/SearchControls.h"
#include "search/SearchCycle.h"
#include "settings/UserOptions.h"
#include "settings/WindowSettings.h"

#include <QObject>

class QTreeWidgetItem;

namespace bw::search {

class Searching;
class SiteSearch;

// The site list's own behaviour: checking and the checked count, sorting by a
// column with the "UP"/"DOWN" header icons, Select All / UnSelect All, the double
// click, the search box's small behaviours, the Google "site:" query and the
// context menu of a site (mnuPopupSiteList).
class SiteListControl : public QObject, public settings::SiteListSettings
{
    Q_OBJECT

public:
    // searching: what "Try this site..." searches through.
    SiteListControl(const SearchControls &controls, const settings::UserOptions &options, SiteSearch &siteSearch,
                    Searching &searching, QObject *parent = nullptr);

    // lngSitesChecked: the number of checked sites.
    int lngSitesChecked() const { return m_lngSitesChecked; }
    // The rows in list order, as the batch search walks them.
    QList<SiteRow> rows() const;
    // Shows "Sites Checked: " and the count in the status bar.
    void showCheckedCount();

    // Header click on a 1-based column: sorts upwards, or downwards when the
    // column already shows "UP".
    void ColumnClick(int column);
    // A check box changed by the user.
    void ItemCheck(QTreeWidgetItem *item);
    void cmdSelectAll_Click();
    void cmdUnselectAll_Click();
    void MouseUp(Qt::MouseButton button, const QPoint &position);
    void txtSearch_Change();
    void txtSearch_DblClick();
    void DblClick();
    void GoogleSiteSearch();
    // The list's context menu entry "Try this site...": the try dialog for the
    // current site.
    void TrySite();

    // settings::SiteListSettings
    QStringList checkedSearchIds() const override;
    void checkSearchIds(const QStringList &searchIds) override;
    void SetAllSitesChecked(bool bChecked) override;
    bool isSorted() const override;
    void setSorted(bool sorted) override;
    int sortColumn() const override { return m_intSortColumn; }
    QString headerIcon(int column) const override;
    void sortByColumn(int column, const QString &icon) override;

Q_SIGNALS:
    // The number of checked sites changed (BuildSearchParamList follows it).
    void checkedCountChanged(int lngSitesChecked);
    // UnSelect All: the running cycle of batches ends.
    void allSitesUnselected();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int countChecked() const;
    void setGoogleEnabled(bool hasSite);
    bool hasTerm() const;

    SearchControls m_controls;
    const settings::UserOptions &m_options;
    SiteSearch &m_siteSearch;
    Searching &m_searching;
    int m_lngSitesChecked = 0;
    int m_intSortColumn = 1;
};

// Brings the last tab to the front.
void selectLastTab(browser::TabbedBrowser &tabs);

} // namespace bw::search
