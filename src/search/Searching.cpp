#include "search/Searching.h"

#include "search/PageTimeout.h"
#include "search/SearchRequest.h"
#include "search/SearchRun.h"
#include "search/SearchTerm.h"
#include "search/SiteRecords.h"

#include <QFutureWatcher>

namespace bw::search {

namespace {

QList<RunSite> runSites(const SiteRecords &records, const QList<qint64> &searchIds, const SearchTerm &term)
{
    // Only the term is encoded: the address and the form data are used as stored.
    const QString encodedTerm = term.encoded();
    QList<RunSite> sites;
    for (const qint64 searchId : searchIds) {
        RunSite site {searchId, {}, std::nullopt};
        if (const std::optional<catalogue::SearchSite> record = records.site(searchId)) {
            site.name = record->searchName.toString();
            site.request = searchRequest(*record, encodedTerm);
        }
        sites << site;
    }
    return sites;
}

} // namespace

Searching::Searching()
    : m_hints(verdicts::SiteHintsTable::load())
    , m_timings(configuredProbeTimings())
{
}

SearchRun *Searching::search(const SearchTerm &term, const QList<qint64> &searchIds, PageHost &pages, QObject *parent)
{
    auto *run = new SearchRun(term.text(), {&pages, &m_store, &m_hints, m_timings, &m_hosts}, parent);
    // Gone with the run: a run deleted before its records are in never starts.
    auto *reading = new QFutureWatcher<SiteRecords>(run);
    QObject::connect(reading, &QFutureWatcherBase::finished, run, [run, reading, searchIds, term] {
        reading->deleteLater();
        run->start(runSites(reading->result(), searchIds, term));
    });
    reading->setFuture(SiteRecords::readAside(searchIds));
    return run;
}

} // namespace bw::search
