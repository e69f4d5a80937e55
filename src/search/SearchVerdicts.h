#pragma once

#include "search/PageProbe.h"
#include "search/ResultsStore.h"
#include "search/SiteHints.h"
#include "search/Verdict.h"

#include <QMap>
#include <QObject>
#include <QPointer>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QUrl;

namespace bw::browser {
class BrowserTab;
class TabbedBrowser;
}

namespace bw::search {

// The site list column that shows the verdict of the current run.
inline constexpr int verdictColumn = 2;

// Judges every search tab: a probe on the tab's page from before its first load,
// the verdict as the tab's icon, as a word and icon in the site list's verdict
// column and summed up in the status bar, and each final verdict written into the
// results history under the current run.
class SearchVerdicts : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QTreeWidget *lstvSearch = nullptr;
        QLineEdit *txtSearch = nullptr;
        browser::TabbedBrowser *tabs = nullptr;
        QLabel *summaryPanel = nullptr;
    };

    SearchVerdicts(const Controls &controls, QObject *parent = nullptr);

    ResultsStore &store() { return m_store; }
    // Tests shorten the waits of the probes made from now on.
    void setTimings(const ProbeTimings &timings) { m_timings = timings; }

    // The cycle of batches is over: the next search starts a new run. Verdicts of
    // the last batch that arrive until then still belong to this one.
    void cycleEnded() { m_cycleEnded = true; }

private:
    struct Site
    {
        qint64 searchId = 0;
        QString name;
        qint64 runId = 0;
    };

    void searchTabOpened(browser::BrowserTab *tab, const QUrl &address);
    void startRun(const QString &term);
    void show(const Site &site, const QPointer<browser::BrowserTab> &tab, const PageVerdict &verdict);
    void showInList(qint64 searchId, Verdict verdict);

    Controls m_controls;
    ResultsStore m_store;
    SiteHintsTable m_hints;
    ProbeTimings m_timings;
    qint64 m_runId = 0;
    QString m_runTerm;
    bool m_cycleEnded = false;
    // The latest verdict of every site searched in the current run.
    QMap<qint64, Verdict> m_runVerdicts;
};

} // namespace bw::search
