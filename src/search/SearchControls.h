#pragma once

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace bw::browser {
class TabbedBrowser;
}

namespace bw::search {

// The main window's controls that searching works with, found by their names.
struct SearchControls
{
    QWidget *window = nullptr; // frmMain, owner of the wait dialog
    QTreeWidget *lstvSearch = nullptr;
    QLineEdit *txtSearch = nullptr;
    QPushButton *cmdSearch = nullptr;
    QComboBox *cmbSearchParam = nullptr;
    QPushButton *cmdSelectAll = nullptr;
    QPushButton *cmdUnselectAll = nullptr;
    QAction *googleButton = nullptr; // the "Google" button of tbGoogle
    QLabel *sitesCheckedPanel = nullptr; // status bar panel "SitesChecked"
    QLabel *verdictsPanel = nullptr; // status bar panel "Verdicts"; none: verdicts are not judged
    browser::TabbedBrowser *tabs = nullptr;
    // bCtrlDown := False
    std::function<void()> clearCtrlDown;
};

// The program-wide flags of a running search.
struct SearchFlags
{
    // From the moment the wait dialog starts the search until the batch is sent,
    // or cancelled, and the dialog is closed.
    bool bSearchStarted = false;
    // Set by the wait dialog's Cancel, consumed by Actual_Search.
    bool bCancelSearch = false;
};

} // namespace bw::search
