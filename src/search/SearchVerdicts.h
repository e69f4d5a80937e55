#pragma once

#include "verdicts/Verdict.h"

#include <QMap>
#include <QObject>

class QLabel;
class QTreeWidget;
class QWebEnginePage;

namespace bw::search {

class SearchRun;
class SearchTabs;
struct RunSite;

// The site list column that shows the verdict of the current run.
inline constexpr int verdictColumn = 2;

// Shows what the search runs report, by SearchID: each verdict as its tab's icon,
// as a word and icon in the site list's verdict column, and summed up in the
// status bar, which also says when the run's verdicts could not be stored.
class SearchVerdicts : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QTreeWidget *lstvSearch = nullptr;
        SearchTabs *tabs = nullptr;
        QLabel *summaryPanel = nullptr;
    };

    SearchVerdicts(const Controls &controls, QObject *parent = nullptr);

    // A run starts: its verdicts are shown from now on.
    void watch(SearchRun &run);

private:
    bool isShown(const SearchRun &run) const;
    void show(const SearchRun &run, qint64 searchId, QWebEnginePage *page, const verdicts::PageVerdict &verdict);
    void showInList(qint64 searchId, const verdicts::PageVerdict &verdict);
    void showSummary();

    Controls m_controls;
    // The run of the results history the list shows.
    qint64 m_shownRunId = -1;
    QString m_shownTerm;
    bool m_storeFailed = false;
    // The latest verdict of every site searched in the shown run.
    QMap<qint64, verdicts::Verdict> m_runVerdicts;
};

} // namespace bw::search
