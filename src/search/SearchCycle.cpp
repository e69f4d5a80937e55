#include "search/SearchCycle.h"

namespace bw::search {

SearchCycle::Batch SearchCycle::Next_Set_Search(const QList<SiteRow> &rows, int batchSize)
{
    if (!m_colSearchedSites)
        m_colSearchedSites.emplace();

    Batch batch;
    int taken = 0;
    for (const SiteRow &row : rows) {
        if (!row.checked || IsSiteSearched(row.key))
            continue;
        if (taken >= batchSize) {
            batch.more = true;
            return batch;
        }
        m_colSearchedSites->insert(row.key, row.name);
        batch.searchIds << row.searchId;
        ++taken;
    }
    m_colSearchedSites.reset();
    return batch;
}

bool SearchCycle::IsSiteSearched(const QString &key) const
{
    // Covered means present: a site with a blank name is covered like any other.
    return m_colSearchedSites && m_colSearchedSites->contains(key);
}

} // namespace bw::search
