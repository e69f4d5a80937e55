#pragma once

#include "verdicts/Verdict.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace bw::results {

// One site's verdict within a run.
struct SiteResult
{
    qint64 searchId = 0;
    QString siteName;
    verdicts::PageVerdict page;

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

// The sites of a run and the times they were judged, in any order, in a few
// bytes: two runs with the same footprint hold the same sites judged at the same
// times (two that do not share one by chance once in 2^64).
class RunFootprint
{
public:
    void add(qint64 searchId, const QDateTime &checked)
    {
        ++m_sites;
        m_sum += mixed(mixed(quint64(searchId)) + quint64(checked.toSecsSinceEpoch()));
    }
    qsizetype sites() const { return m_sites; }

    bool operator==(const RunFootprint &) const = default;

private:
    // SplitMix64's finaliser: each bit of the input moves half the output's.
    static quint64 mixed(quint64 value)
    {
        value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
        value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
        return value ^ (value >> 31);
    }

    qsizetype m_sites = 0;
    quint64 m_sum = 0;
};

// A run brought in from elsewhere, known before its verdicts are written: its
// term as first written, its first and last verdict's times, and its footprint.
struct RunOutline
{
    QString term;
    QDateTime started;
    QDateTime finished;
    RunFootprint footprint;

    bool operator==(const RunOutline &) const = default;
};

// Takes the verdicts of runs brought in from elsewhere one by one, each with the
// index of its run among them.
using VerdictSink = std::function<void(qsizetype run, const SiteResult &result)>;

// Dates of runs and verdicts as stored and exported: "YYYY-MM-DD HH:MM:SS".
inline const QString resultDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace bw::results
