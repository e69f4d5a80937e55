#pragma once

#include "catalogue/SearchSite.h"
#include "search/SearchRun.h"
#include "health/SiteHealth.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace bw::health {

// A site to check: its search as stored, and the titles it is known to list.
struct HealthSite
{
    qint64 searchId = 0;
    QString name;
    std::optional<catalogue::SearchSite> record; // nothing: the site has no search
    QStringList knownTitles;
};

// Searches sites for a made-up term, then for each of their known titles, one
// search run after another a pace apart, and groups each site by its verdicts.
// The window's "Try a site" and the self-check command both check through it.
class HealthCheck : public QObject
{
    Q_OBJECT

public:
    HealthCheck(QList<HealthSite> sites, QString madeUpTerm, const search::RunServices &services, QObject *parent = nullptr);

    // The first run goes out at once; finished comes from the event loop.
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
        QList<search::RunSite> sites;
    };

    void runNext();
    void record(const search::RunSite &site, const QString &term, const verdicts::PageVerdict &verdict);

    QList<HealthSite> m_sites;
    QString m_madeUpTerm;
    search::RunServices m_services;
    QList<Pass> m_passes;
    std::unique_ptr<search::SearchRun> m_run;
    QMap<qint64, QList<TitleVerdict>> m_known;
    QMap<qint64, TitleVerdict> m_madeUp;
    bool m_storeFailed = false;
};

} // namespace bw::health
