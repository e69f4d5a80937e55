#pragma once

#include "results/RunRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace bw::results {

// How many of a run's sites got each answer. Error and unknown count together:
// neither tells whether the title is there.
struct RunCounts
{
    qint64 runId = 0;
    QDateTime started;
    int listed = 0;
    int notListed = 0;
    int blocked = 0;
    int failed = 0; // error or unknown
};

RunCounts countsOf(const RunRecord &run);

// A bar chart of runs, oldest first, as inline SVG that fetches and runs nothing:
// a legend, then one group of bars per run (listed, not listed, blocked, error or
// unknown), each bar with its count written above it and in its tooltip, and the
// run's start under the group. Each group is a <g class="run"> whose data-run,
// data-listed, data-not-listed, data-blocked and data-failed attributes carry its
// numbers.
QString historyChartSvg(const QList<RunCounts> &runs);

} // namespace bw::results
