#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace bw::search {

// A row of the site list as the batch search sees it.
struct SiteRow
{
    qint64 searchId;
    QString key; // "_" + SearchID
    QString name;
    bool checked;
};

// The cycle of batches over the checked sites: which sites the presses of Search
// have covered so far. A cycle ends with the batch that takes the last remaining
// checked site; the next press starts again from the first.
class SearchCycle
{
public:
    struct Batch
    {
        QList<qint64> searchIds; // in list order; empty when none
        bool more = false;       // a checked, uncovered site remains after this batch
    };

    // The next batch of at most batchSize checked, uncovered sites, in list order.
    Batch Next_Set_Search(const QList<SiteRow> &rows, int batchSize);

    bool IsSiteSearched(const QString &key) const;

    // Discards the cycle (UnSelect All).
    void reset() { m_colSearchedSites.reset(); }
    bool isRunning() const { return m_colSearchedSites.has_value(); }

private:
    // key -> site name, for the sites covered by the running cycle.
    std::optional<QMap<QString, QString>> m_colSearchedSites;
};

} // namespace bw::search
