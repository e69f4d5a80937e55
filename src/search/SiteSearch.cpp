#include "search/SiteSearch.h"

#include "catalogue/SiteList.h"
#include "search/SearchRequest.h"
#include "search/SearchTerm.h"
#include "search/SiteRecords.h"
#include "search/frmWaitSearch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTreeWidget>

namespace bw::search {

namespace {

void advanceProgress(frmWaitSearch *wait)
{
    if (!wait)
        return;
    QProgressBar *progress = wait->pbSites();
    if (progress->maximum() >= progress->value() + 1)
        progress->setValue(progress->value() + 1);
}

} // namespace

SiteSearch::SiteSearch(const SearchControls &controls, SearchFlags &flags, const RunServices &services)
    : m_controls(controls)
    , m_flags(flags)
    , m_services(services)
{
}

SearchRun *SiteSearch::Actual_Search(const QString &strSites, frmWaitSearch *wait)
{
    if (strSites.trimmed().isEmpty())
        return nullptr;
    if (m_controls.clearCtrlDown)
        m_controls.clearCtrlDown();

    QList<int> positions;
    for (const QString &part : strSites.split(QLatin1Char(',')))
        positions.append(part.trimmed().toInt());
    const QString term = m_controls.txtSearch->text();
    auto *run = new SearchRun(term.trimmed(), sitesAt(positions, term), m_services, m_services.host);

    const QPointer<frmWaitSearch> dialog(wait);
    QObject::connect(run, &SearchRun::sending, run, [dialog](const RunSite &site) {
        if (dialog)
            dialog->lblCurrentDomain()->setText(site.name);
    });
    QObject::connect(run, &SearchRun::siteSent, run, [dialog] { advanceProgress(dialog); });
    run->setCancelCheck([this] {
        if (!m_flags.bCancelSearch)
            return false;
        m_flags.bCancelSearch = false;
        return true;
    });
    QObject::connect(run, &SearchRun::dispatched, run, [this, dialog] {
        if (dialog && dialog->isVisible())
            dialog->unload();
        if (m_controls.clearCtrlDown)
            m_controls.clearCtrlDown();
    });
    QObject::connect(run, &SearchRun::finished, run, &QObject::deleteLater);
    if (m_runWatcher)
        m_runWatcher(*run);
    run->start();
    return run;
}

QList<RunSite> SiteSearch::sitesAt(const QList<int> &positions, const QString &term) const
{
    // A position without a row, like a site gone from the catalogue, sends nothing
    // but keeps its place in the pace.
    QList<RunSite> sites;
    QList<qint64> searchIds;
    for (const int position : positions) {
        RunSite site;
        site.listPosition = position;
        if (const QTreeWidgetItem *item = position >= 1 ? m_controls.lstvSearch->topLevelItem(position - 1) : nullptr) {
            site.searchId = catalogue::siteIdFromKey(item->data(0, catalogue::siteKeyRole).toString()).value_or(0);
            site.name = item->text(0);
        }
        if (site.searchId != 0)
            searchIds.append(site.searchId);
        sites.append(site);
    }
    // Only the term is encoded: the address and the form data are used as stored.
    const QString encodedTerm = encodeSearchTerm(term);
    const SiteRecords records = SiteRecords::read(searchIds);
    for (RunSite &site : sites) {
        if (site.searchId == 0)
            continue;
        if (const std::optional<catalogue::SearchSite> record = records.site(site.searchId))
            site.request = searchRequest(*record, encodedTerm);
    }
    return sites;
}

} // namespace bw::search
