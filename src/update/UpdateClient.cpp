/*
 * Runs the three update steps against the update server and applies their replies to the
 * catalogue. Each step reads what it needs inside a block whose Connection ends before the POST,
 * builds a query from its since dates, posts the user's GID as form data, opens the reply's
 * envelope, and hands the body to the reply grammar and the apply functions. tblSiteData is the
 * state the steps share: UpdateSites rewrites its addresses, and UpdateDatabase and UpdateImages
 * take their request addresses from it, falling back to the maker's addresses. Any AppError in a
 * step is logged, the bar is moved to the step's last mark, and -1 is returned.
 */
#include "update/UpdateClient.h"

#include "catalogue/Connection.h"
#include "catalogue/ProgramState.h"
#include "common/ErrorLog.h"
#include "common/Hyperlink.h"
#include "common/MakerAddresses.h"
#include "common/ProgramInfo.h"
#include "common/WebAddress.h"
#include "settings/SettingsTable.h"
#include "update/ApplyUpdates.h"
#include "update/PostRequest.h"
#include "update/ReplyGrammar.h"

#include <optional>

namespace bw::update {

namespace {

constexpr long showNormal = 1;

// The single row of tblSiteData; a missing row or a NULL field reads as nothing.
struct SiteData
{
    std::optional<QString> databaseAddress;
    std::optional<QString> imagesAddress;
    std::optional<QString> sitesAddress;
    QString lastUpdate;
};

// Only the first row is read. With no row, every address stays nothing and lastUpdate stays empty,
// so callers fall back to the maker's addresses and the earliest since date.
SiteData readSiteData(catalogue::Connection &connection)
{
    SiteData data;
    catalogue::Statement row = connection.prepare(
        QStringLiteral("SELECT SiteUpdateDB, SiteUpdateIMG, SiteUpdateURLs, LastUpdate FROM tblSiteData LIMIT 1"));
    if (!row.next())
        return data;
    const auto field = [&row](int column) {
        return row.isNull(column) ? std::nullopt : std::optional<QString>(row.text(column));
    };
    data.databaseAddress = field(0);
    data.imagesAddress = field(1);
    data.sitesAddress = field(2);
    data.lastUpdate = row.text(3);
    return data;
}

// MAX(LastUpdate) of a table as a date; the earliest date when there is none.
QDateTime newestChange(catalogue::Connection &connection, const QString &table)
{
    // The table name goes into the SQL text, and callers pass only tblSearch or tblImage. When no
    // row comes back or parseServerDate rejects the text, the earliest since date is used, which
    // asks the server for everything since then.
    catalogue::Statement newest =
        connection.prepare(QStringLiteral("SELECT MAX(LastUpdate) AS MAXDate FROM %1").arg(table));
    const QString text = newest.next() ? newest.text(0) : QString();
    return parseServerDate(text).value_or(earliestSince());
}

QString formData()
{
    return QStringLiteral("GID=") + catalogue::UserGUID();
}

// Fields 1 to 3 are the three addresses and field 4 is the change date; field 0 is not stored. The
// date is converted first, so a bad date throws before the transaction opens. A table that has
// rows is updated in place, and an empty one gets its first row.
void storeServerAddresses(const QStringList &fields, const QString &source)
{
    const QString lastUpdate = catalogueDateOf(fields[4], source);
    catalogue::Connection connection;
    catalogue::Transaction transaction(connection);
    catalogue::Statement count = connection.prepare(QStringLiteral("SELECT COUNT(*) FROM tblSiteData"));
    const bool hasRow = count.next() && count.integer(0) > 0;
    catalogue::Statement store = connection.prepare(
        hasRow ? QStringLiteral("UPDATE tblSiteData SET SiteUpdateDB = ?, SiteUpdateIMG = ?, SiteUpdateURLs = ?, "
                                "LastUpdate = ?")
               : QStringLiteral("INSERT INTO tblSiteData (SiteUpdateDB, SiteUpdateIMG, SiteUpdateURLs, LastUpdate) "
                                "VALUES (?, ?, ?, ?)"));
    store.bindAll({fields[1], fields[2], fields[3], lastUpdate});
    store.run();
    transaction.commit();
}

} // namespace

UpdateClient::UpdateClient(UpdateProgress *progress, bool useSamplePictures)
    : m_progress(progress)
    , m_useSamplePictures(useSamplePictures)
{
}

long UpdateClient::UpdateSites()
{
    const QString step = QStringLiteral("UpdateSites");
    try {
        report(m_progress, 5);
        QString address;
        QDateTime since;
        {
            catalogue::Connection connection;
            const SiteData data = readSiteData(connection);
            address = data.sitesAddress.value_or(maker::updateSites);
            since = parseServerDate(data.lastUpdate).value_or(earliestSince());
        }
        // With no stored date, the query starts MO=1&DA=1&YE=1900, then carries the hour and
        // minute, then &VER= and the program version.
        const QString reply = PostRequest(address + QLatin1Char('?') + sinceQuery(since) + QStringLiteral("&VER=")
                                              + program::versionText(),
                                          formData());
        report(m_progress, 10);
        const QString body = openEnvelope(reply, step);

        // The announcement is checked before the server-error and no-update markers, so it wins
        // over both. The step returns 88 whether or not the desktop took the page; a page that is
        // not a web address throws instead, and the step returns -1.
        if (const std::optional<QString> page = announcedVersionPage(body)) {
            if (!isWebAddress(*page))
                raiseUpdateError(QStringLiteral("The new version's page is not a web address : ") + *page, step);
            m_newVersionPage = *page;
            m_newVersionPageOpened = hyperlinkLaunched(LaunchHyperlink(*page, true, showNormal));
            if (!m_newVersionPageOpened) {
                LogOnly(AppError(updateErrorNumber,
                                 QStringLiteral("The new version's page could not be handed to the desktop : ") + *page,
                                 step),
                        step);
            }
            report(m_progress, 20);
            return 88;
        }
        if (body.contains(serverError))
            raiseUpdateError(body, step);
        // A no-update body returns 0 without touching tblSiteData. Any other body must split into
        // exactly five fields, or the field count error makes the step return -1.
        const bool nothingNew = body.contains(noUpdate);
        if (!nothingNew)
            storeServerAddresses(serverAddressFields(body, step), step);
        report(m_progress, 15);
        report(m_progress, 20);
        return nothingNew ? 0 : 1;
    } catch (const AppError &error) {
        LogOnly(error, step);
        report(m_progress, 20);
        return -1;
    }
}

long UpdateClient::UpdateDatabase()
{
    const QString step = QStringLiteral("UpdateDatabase");
    try {
        report(m_progress, 21);
        QString address;
        QDateTime changedSince;
        {
            catalogue::Connection connection;
            changedSince = newestChange(connection, QStringLiteral("tblSearch"));
            address = readSiteData(connection).databaseAddress.value_or(maker::updateDatabase);
        }
        // Without a stored LastUpdateDelete, the default is the changed-since date itself, so
        // deletions are asked for since the same moment. A stored text that does not parse falls
        // back the same way.
        const QString deletedText = settings::storedText(settings::setting::LastUpdateDelete, catalogueDate(changedSince));
        const QDateTime deletedSince = parseServerDate(deletedText).value_or(changedSince);
        report(m_progress, 24);

        const QString reply = PostRequest(address + QLatin1Char('?') + sinceQuery(changedSince, QStringLiteral("1"))
                                              + QLatin1Char('&') + sinceQuery(deletedSince, QStringLiteral("2")),
                                          formData());
        report(m_progress, 35);
        const QString body = openEnvelope(reply, step);
        report(m_progress, 38);
        if (body.contains(serverError))
            raiseUpdateError(body, step);

        long result = 0;
        // Each set is skipped on its own when it carries the no-update marker. Only the changed
        // set's count becomes the result; deletions add nothing to it.
        if (const std::optional<CatalogueSets> sets = catalogueSets(body)) {
            if (!sets->changed.contains(noUpdate))
                result = ProcessUpdateData(sets->changed, m_progress);
            if (!sets->deleted.contains(noUpdate))
                ProcessUpdateDeletes(sets->deleted);
            // Only a reply with its two sets has sets to apply.
            report(m_progress, 60);
        } else if (!body.contains(noUpdate)) {
            raiseUpdateError(QStringLiteral("Missing the delimiter between the IU's and The Del's!"), step);
        }
        report(m_progress, 65);
        return result;
    } catch (const AppError &error) {
        LogOnly(error, step);
        report(m_progress, 65);
        return -1;
    }
}

long UpdateClient::UpdateImages()
{
    const QString step = QStringLiteral("UpdateImages");
    try {
        QString address;
        QDateTime since;
        {
            catalogue::Connection connection;
            since = newestChange(connection, QStringLiteral("tblImage"));
            address = readSiteData(connection).imagesAddress.value_or(maker::updateImages);
        }
        // No progress is reported before this request, so after UpdateDatabase the bar stays at 65
        // until the reply has been checked.
        const QString reply = PostRequest(address + QLatin1Char('?') + sinceQuery(since), formData());
        const QString body = openEnvelope(reply, step);
        const std::optional<PictureParts> parts = pictureParts(body);
        if (!parts)
            raiseUpdateError(QStringLiteral("Did not receive to sets of data."), step);
        if (parts->pictures.contains(serverError))
            raiseUpdateError(body, step);

        report(m_progress, 80);
        const long result =
            parts->pictures.contains(noUpdate) ? 0 : ProcessUpdateImages(parts->pictures, m_useSamplePictures);
        report(m_progress, 100);

        const QString ownPage = parts->thankYouPage.trimmed();
        // The server's own page, when it is a web address, gets ?VER= and the version; otherwise
        // the version is appended straight to the maker's thank-you address.
        const QString thankYou = isWebAddress(ownPage) ? ownPage + QStringLiteral("?VER=") + program::versionText()
                                                       : maker::thankYouPage + program::versionText();
        // The launch result is not checked here, so a refused thank-you page does not fail the
        // step. m_selectLastTab runs only after the launch.
        LaunchHyperlink(thankYou, false, showNormal);
        if (m_selectLastTab)
            m_selectLastTab();
        return result;
    } catch (const AppError &error) {
        LogOnly(error, step);
        report(m_progress, 100);
        return -1;
    }
}

} // namespace bw::update
