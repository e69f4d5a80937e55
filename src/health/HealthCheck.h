#pragma once

#include "search/SearchRun.h"
#include "health/SiteHealth.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <memory>

namespace bw::search {
class Searching;
}
namespace bw::health {

// A site to check, and the titles it is known to list.
struct HealthSite
{
    qint64 searchId = 0;
    QString name;
    QStringList knownTitles;
};

// Searches sites for a made-up term, then for each of their known titles, one
// search run after another a pace apart, each a run of its own in the results
// history, and groups each site by its verdicts. The window's "Try a site" and the
// self-check command both check through it; a host that asked one pass to wait is
// left alone by the passes after it.
class HealthCheck : public QObject
{
    Q_OBJECT

public:
    // searching and pages must outlive the check.
    HealthCheck(QList<HealthSite> sites, QString madeUpTerm, search::Searching &searching, search::PageHost &pages,
                QObject *parent = nullptr);

    // Begins the first pass; its sites and finished come from the event loop.
    void start();
    // Each site's verdicts and group, in the order of the sites given.
    QList<SiteCheck> results() const;
    // Some verdict could not be stored in the results history.
    bool storeFailed() const { return m_storeFailed; }

Q_SIGNALS:
    // One search of a site was judged.
    void searched(const bw::search::RunSite &site, const QString &term, const bw::verdicts::PageVerdict &verdict);
    void finished();

private:
    struct Pass
    {
        QString term;
        QList<qint64> searchIds;
    };

    void runNext();
    void record(const search::RunSite &site, const QString &term, const verdicts::PageVerdict &verdict);

    QList<HealthSite> m_sites;
    QString m_madeUpTerm;
    search::Searching &m_searching;
    search::PageHost &m_pages;
    QList<Pass> m_passes;
    std::unique_ptr<search::SearchRun> m_run;
    QMap<qint64, QList<TitleVerdict>> m_known;
    QMap<qint64, TitleVerdict> m_madeUp;
    bool m_storeFailed = false;
};

} // namespace bw::health
