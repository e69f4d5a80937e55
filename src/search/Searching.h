#pragma once

#include "search/HostPoliteness.h"
#include "search/PageProbe.h"
#include "results/ResultsStore.h"
#include "verdicts/SiteHints.h"

#include <QList>

class QObject;

namespace bw::search {

class PageHost;
class SearchRun;
class SearchTerm;

// The one way a search starts, in the window (its batches, a site searched on its
// own, "Try this site") and in the commands without one. It holds what every run
// of the process shares: the one results history, the one care of the hosts, so
// that a host that asked one search to wait is left alone by all of them, and the
// site hints and page timings, read once.
class Searching
{
public:
    Searching();
    Searching(const Searching &) = delete;
    Searching &operator=(const Searching &) = delete;

    // A search of term over the sites with those SearchIDs, in that order, its pages
    // opened by pages (which must outlive the run); the run is parent's child, or
    // the caller's when parent is nullptr. The sites' catalogue records are read off
    // the event loop, and each site is made once from its record: SearchID, name and
    // request for the term (none when the catalogue has no such site). The run then
    // starts from the event loop, so that the caller sets it up and connects to it
    // first; nothing is sent before.
    SearchRun *search(const SearchTerm &term, const QList<qint64> &searchIds, PageHost &pages,
                      QObject *parent = nullptr);

    results::ResultsStore &store() { return m_store; }
    const verdicts::SiteHintsTable &hints() const { return m_hints; }

private:
    results::ResultsStore m_store;
    verdicts::SiteHintsTable m_hints;
    ProbeTimings m_timings;
    HostPoliteness m_hosts;
};

} // namespace bw::search
