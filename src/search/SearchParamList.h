#pragma once

#include <QList>
#include <QString>

namespace bw::search {

// One entry of the batch-size list: its text and the number it carries
// (0 "Please select a site", 1 "Search All Selected Sites", else the batch size).
struct SearchParamEntry
{
    QString text;
    int batchSize;

    bool operator==(const SearchParamEntry &) const = default;
};

inline constexpr int selectSiteEntry = 0;
inline constexpr int searchAllEntry = 1;

// The entries offered for a number of checked sites: every batch size below the
// count, then "Search All Selected Sites" up to 15 sites, or above that when
// allowAllSearch is on.
QList<SearchParamEntry> searchParamEntries(int checkedCount, bool allowAllSearch);

// The position selected after the list was rebuilt, from the position remembered
// before (-1 for none; 0 when no site was checked) and the new number of entries.
int restoredSearchParam(int remembered, int entryCount);

// The number of sites at or above which an all-at-once search asks about memory,
// and the available memory below which it does.
inline constexpr int memoryWarningSites = 50;
inline constexpr qint64 memoryWarningBytes = 128'000'000;

bool needsMemoryWarning(int siteCount, qint64 availableBytes);

} // namespace bw::search
