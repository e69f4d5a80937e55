#pragma once

#include "settings/UserOptions.h"
#include "settings/WindowPlacement.h"

#include <QSize>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QWidget;

namespace bw::settings {

// The site list as the window settings see it; the search side's site list
// implements it. Columns are 1-based.
class SiteListSettings
{
public:
    virtual ~SiteListSettings() = default;

    // The SearchIDs of the checked sites, in list order.
    virtual QStringList checkedSearchIds() const = 0;
    // Checks the sites with these SearchIDs (an ID no longer in the list is skipped)
    // and counts the checked sites, without the handling of a user's check.
    virtual void checkSearchIds(const QStringList &searchIds) = 0;
    virtual void SetAllSitesChecked(bool bChecked) = 0;

    virtual bool isSorted() const = 0;
    virtual void setSorted(bool sorted) = 0;
    // The column last used for sorting (intSortColumn).
    virtual int sortColumn() const = 0;
    // The icon key shown on a column header: "UP", "DOWN" or "" for none.
    virtual QString headerIcon(int column) const = 0;
    // Shows the icon on that column's header only and sorts by the column, downwards
    // for "DOWN"; a column the list does not have is left alone.
    virtual void sortByColumn(int column, const QString &icon) = 0;
};

// The parts of the main window whose state the settings keep.
struct MainWindowSettings
{
    QWidget *window = nullptr;
    QLineEdit *txtSearch = nullptr;
    QComboBox *cmbSearchParam = nullptr;
    SiteListSettings *siteList = nullptr;
    UserOptions *options = nullptr;
};

// Writes the window's placement, search text, batch choice, options, checked sites
// and sort state; a failure shows and logs the common error report.
void SaveWindowSettings(const MainWindowSettings &main);

// Reads them back; a normal window takes the stored placement. A stored value that
// does not convert shows and logs the common error report, and every value after
// it takes its default instead of the stored text.
void LoadWindowSettings(const MainWindowSettings &main);

inline const QString reinitialiseQuestion = QStringLiteral(
    "If you wish to proceed this will remove all of your user settings like window size, window positions, and "
    "last search. Do you wish to proceed?");

// The "Restore Default Settings" command: asks, clears the window values (the
// options and the batch choice stay), unchecks every site and puts the window in
// its default place for a screen of screenPixels.
void mnuReinitialize_Settings_Click(const MainWindowSettings &main, const QSize &screenPixels);

} // namespace bw::settings
