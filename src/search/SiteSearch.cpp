#include "search/SiteSearch.h"

#include "browser/BrowserProperties.h"
#include "browser/BrowserTab.h"
#include "browser/TabbedBrowser.h"
#include "catalogue/SearchSite.h"
#include "catalogue/SiteList.h"
#include "common/AppError.h"
#include "common/ErrorLog.h"
#include "common/Waits.h"
#include "search/BatchPace.h"
#include "search/SearchRequest.h"
#include "search/SearchTerm.h"
#include "search/SiteRecords.h"
#include "search/frmWaitSearch.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabBar>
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

SiteSearch::SiteSearch(const SearchControls &controls, SearchFlags &flags)
    : m_controls(controls)
    , m_flags(flags)
{
}

void SiteSearch::Actual_Search(const QString &strSites, frmWaitSearch *wait)
{
    if (strSites.trimmed().isEmpty())
        return;
    if (m_controls.clearCtrlDown)
        m_controls.clearCtrlDown();

    QElapsedTimer batchClock;
    batchClock.start();
    QList<int> positions;
    for (const QString &part : strSites.split(QLatin1Char(',')))
        positions.append(part.trimmed().toInt());
    const SiteRecords records = SiteRecords::read(searchIdsAt(positions));
    int sent = 0;
    try {
        for (const int position : positions) {
            // The term is encoded for each site from the box as it is then.
            try {
                searchSite(position, m_controls.txtSearch->text(), records, wait);
            } catch (const AppError &error) {
                if (error.number() != browser::colBrowser_Properties::errDuplicateKey)
                    throw;
            }
            advanceProgress(wait);
            if (m_flags.bCancelSearch) {
                m_flags.bCancelSearch = false;
                break;
            }
            ++sent;
            WaitWithEventsUntil(QDeadlineTimer(paceWaitMs(sent, batchClock.elapsed())));
        }
    } catch (const AppError &error) {
        ShowAndLogError(error, QStringLiteral("Actual_Search"), QStringLiteral("Actual_Search "));
        return;
    }

    if (wait && wait->isVisible())
        wait->unload();
    if (m_controls.clearCtrlDown)
        m_controls.clearCtrlDown();
}

const QTreeWidgetItem *SiteSearch::itemAt(int position) const
{
    return position >= 1 ? m_controls.lstvSearch->topLevelItem(position - 1) : nullptr;
}

std::optional<qint64> SiteSearch::searchIdAt(int position) const
{
    const QTreeWidgetItem *item = itemAt(position);
    return item ? catalogue::siteIdFromKey(item->data(0, catalogue::siteKeyRole).toString()) : std::nullopt;
}

QList<qint64> SiteSearch::searchIdsAt(const QList<int> &positions) const
{
    QList<qint64> searchIds;
    for (const int position : positions) {
        if (const std::optional<qint64> searchId = searchIdAt(position))
            searchIds.append(*searchId);
    }
    return searchIds;
}

void SiteSearch::searchSite(int position, const QString &title, const SiteRecords &records, frmWaitSearch *wait)
{
    // A position without a row, like a site gone from the catalogue, sends nothing.
    const std::optional<qint64> searchId = searchIdAt(position);
    const std::optional<catalogue::SearchSite> site = searchId ? records.site(*searchId) : std::nullopt;
    if (!site)
        return;

    const QString siteName = itemAt(position)->text(0);
    if (wait)
        wait->lblCurrentDomain()->setText(siteName);

    // Only the term is encoded: the address and the form data are used as stored.
    const std::optional<SearchRequest> request = searchRequest(*site, encodeSearchTerm(title));
    if (!request)
        return;
    m_controls.tabs->Browse_To_URL(request->address, browser::TabTarget::NewSearch, false, siteName,
                                   request->postData, searchRequestHeaders, position);
    // The search opened the last tab; its find bar starts from the title.
    if (browser::BrowserTab *opened = m_controls.tabs->tab(m_controls.tabs->TabStrip1()->count()))
        opened->setSearchedTitle(title.trimmed());
}

} // namespace bw::search
