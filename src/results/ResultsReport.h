#pragma once

#include "results/RunRecord.h"

#include <QList>
#include <QString>

namespace bw::results {

class ResultsStore;

// The report page of a run: whether it was cut short, what changed since the
// previous run of its term, how the answer moved over the term's history (a chart
// of each run's counts and the sites that changed at each step), and each site
// with its verdict, match count and a link to its result page. history holds the
// runs of the term up to this one (ResultsStore::history). Everything from outside
// is escaped; only http(s) addresses become links, and the page allows no scripts.
QString resultsReportHtml(const RunRecord &run, const RunHistory &history);

// The report of a check, given its titles' runs in the order checked: for one
// title, the run's report page; for several, one page that opens with a row per
// title (listed now, the change since its previous run) linking to the title's
// report further down. Runs the store does not have are left out.
QString checkReportHtml(const QList<qint64> &runIds, ResultsStore &store);

} // namespace bw::results
