#include "search/SearchParamList.h"

#include <algorithm>

namespace bw::search {

namespace {
constexpr int batchSizes[] = {5, 10, 15, 20, 25, 30, 40, 50, 60};
constexpr int searchAllLimit = 15;
} // namespace

QList<SearchParamEntry> searchParamEntries(int checkedCount, bool allowAllSearch)
{
    if (checkedCount <= 0)
        return {{QStringLiteral("Please select a site"), selectSiteEntry}};

    QList<SearchParamEntry> entries;
    for (const int size : batchSizes) {
        if (size < checkedCount)
            entries.append({QStringLiteral("Search %1 sites at a time").arg(size), size});
    }
    if (checkedCount <= searchAllLimit || allowAllSearch)
        entries.append({QStringLiteral("Search All Selected Sites"), searchAllEntry});
    return entries;
}

int restoredSearchParam(int remembered, int entryCount)
{
    if (remembered < 0 || entryCount == 0)
        return entryCount > 0 ? 0 : -1;
    if (remembered < entryCount)
        return remembered;
    // A list shrinks one entry at a time as sites are unchecked, so the entry
    // before the lost one is the nearest; the last entry bounds larger jumps.
    return remembered <= 1 ? 0 : std::min(remembered - 1, entryCount - 1);
}

bool needsMemoryWarning(int siteCount, qint64 availableBytes)
{
    return siteCount >= memoryWarningSites && availableBytes < memoryWarningBytes;
}

} // namespace bw::search
