#pragma once

#include "search/Verdict.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace bw::search {

// One site's verdict within a run.
struct SiteResult
{
    qint64 searchId = 0;
    QString siteName;
    PageVerdict page;

    bool operator==(const SiteResult &) const = default;
};

// One search term over one or more batches, with the latest verdict of every
// site checked in it, in SearchID order.
struct RunRecord
{
    qint64 runId = 0;
    QString term;
    QDateTime started;
    // When the last site was judged or the run was cancelled; invalid while the
    // run goes on, or when it was stopped before its end (a killed check).
    QDateTime finished;
    // Cancelled before every site was searched.
    bool cancelled = false;
    QList<SiteResult> results;

    bool operator==(const RunRecord &) const = default;
};

// The runs of one term, oldest first, as far back as a history goes.
struct RunHistory
{
    QList<RunRecord> runs;
    // Earlier runs of the term beyond the length of a history.
    int olderLeftOut = 0;
};

// Dates of runs and verdicts as stored and exported: "YYYY-MM-DD HH:MM:SS".
inline const QString resultDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace bw::search
