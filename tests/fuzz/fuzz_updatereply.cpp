// libFuzzer target: any bytes as an update server's reply, read by the update
// steps' own functions. Crashes, sanitizer reports and broken invariants are
// findings; the update errors a malformed reply raises are not. The invariants:
// - a date the reader accepts is stored as "YYYY-MM-DD HH:MM:SS", the form the
//   catalogue keeps and compares as text, and reads back as the same time;
// - forEachSiteRecord hands over the same sites as splitting records, then fields,
//   then undoing "&amp;" by hand, and fails exactly where that reading fails;
// - undoing "&amp;" before splitting gives the same fields as splitting first: no
//   delimiter holds a character of "&amp;", so no escape can make or hide one.

#include "common/WebAddress.h"
#include "http/ReplyText.h"
#include "update/ReplyGrammar.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace bw::update;

namespace {

const QString source = QStringLiteral("fuzz");

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// "YYYY-MM-DD HH:MM:SS" in ASCII digits, the form the catalogue compares as text.
bool isCatalogueDate(const QString &text)
{
    static const QString form = QStringLiteral("0000-00-00 00:00:00");
    if (text.size() != form.size())
        return false;
    for (qsizetype i = 0; i < form.size(); ++i) {
        const bool digitWanted = form[i] == QLatin1Char('0');
        const bool digit = text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9');
        if (digitWanted ? !digit : text[i] != form[i])
            return false;
    }
    return true;
}

// Runs a step's reading; true when it went through, false when it raised the
// update error.
template<typename Step>
bool tryStep(Step step)
{
    try {
        step();
        return true;
    } catch (const bw::AppError &error) {
        require(error.number() == updateErrorNumber);
        return false;
    }
}

void requireStoredDate(const QString &stored)
{
    require(isCatalogueDate(stored));
    require(parseServerDate(stored).has_value());
    require(catalogueDate(*parseServerDate(stored)) == stored);
}

// A date as the steps read it: accepted, it is stored in the catalogue's form and
// reads back as the same time.
void readDate(const QString &text)
{
    QString stored;
    if (!tryStep([&] { stored = catalogueDateOf(text, source); })) {
        require(!parseServerDate(text).has_value());
        return;
    }
    requireStoredDate(stored);
    require(parseServerDate(stored) == parseServerDate(text));
    require(sinceQuery(*parseServerDate(text)).startsWith(QStringLiteral("MO=")));
}

// Whole numbers must survive being written back.
void readNumber(QStringView text)
{
    if (const std::optional<qint64> value = wholeNumber(text))
        require(wholeNumber(QString::number(*value)) == value);
}

// Records split, then fields, then "&amp;" undone in each field.
QList<QStringList> splitThenUnescape(const QString &text)
{
    QList<QStringList> records;
    for (const QString &record : splitRecords(text)) {
        QStringList fields;
        for (const QString &field : splitFields(record))
            fields.append(unescaped(field));
        records.append(fields);
    }
    return records;
}

QList<QStringList> unescapeThenSplit(const QString &text)
{
    QList<QStringList> records;
    for (const QString &record : splitRecords(unescaped(text)))
        records.append(splitFields(record));
    return records;
}

// A site read from its plain fields by hand; nothing where the record does not fit.
std::optional<SiteRecord> siteByHand(const QStringList &fields)
{
    if (fields.size() != 7)
        return std::nullopt;
    const std::optional<qint64> searchId = wholeNumber(fields[0]);
    const std::optional<qint64> searchType = wholeNumber(fields[3]);
    const std::optional<QDateTime> changed = parseServerDate(fields[6]);
    if (!searchId || !searchType || !changed)
        return std::nullopt;
    return SiteRecord {*searchId, fields[1], fields[2], *searchType, fields[4], fields[5], catalogueDate(*changed)};
}

bool sameSite(const SiteRecord &a, const SiteRecord &b)
{
    return a.searchId == b.searchId && a.searchUrl == b.searchUrl && a.searchName == b.searchName
        && a.searchType == b.searchType && a.postData == b.postData && a.actionUrl == b.actionUrl
        && a.lastUpdate == b.lastUpdate;
}

void readChangedSites(const QString &changed)
{
    QList<SiteRecord> read;
    const bool whole = tryStep([&] {
        forEachSiteRecord(changed, source, [&read](const SiteRecord &site) { read.append(site); });
    });
    const QList<QStringList> records = splitThenUnescape(changed);
    qsizetype fitting = 0;
    for (const QStringList &fields : records) {
        const std::optional<SiteRecord> site = siteByHand(fields);
        if (!site)
            break;
        require(fitting < read.size() && sameSite(read[fitting], *site));
        requireStoredDate(read[fitting].lastUpdate);
        ++fitting;
    }
    require(read.size() == fitting);
    require(whole == (fitting == records.size()));
}

void readDeletedSites(const QString &deleted)
{
    std::optional<DeleteList> list;
    if (!tryStep([&] { list = readDeleteList(deleted, source); }) || !list)
        return;
    readDate(list->stamp);
    for (const qint64 identifier : std::as_const(list->identifiers))
        readNumber(QString::number(identifier));
}

void readPictures(const QString &pictures)
{
    QList<PictureRecord> records;
    if (!tryStep([&] { records = readPictureRecords(pictures, source); }))
        return;
    const QList<QStringList> byHand = splitThenUnescape(pictures);
    require(records.size() == byHand.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        require(byHand[i].size() == 5);
        require(wholeNumber(byHand[i][0]) == records[i].imageId);
        require(byHand[i][1] == records[i].imageName && byHand[i][3] == records[i].imageLink);
        require(byHand[i][2].trimmed() == records[i].address && bw::isWebAddress(records[i].address));
        requireStoredDate(records[i].lastUpdate);
    }
}

void readBody(const QString &body)
{
    require(unescapeThenSplit(body) == splitThenUnescape(body));

    // The server-address reply.
    if (const std::optional<QString> page = announcedVersionPage(body))
        require(*page == page->trimmed());
    QStringList plainFields;
    for (const QString &field : body.split(fieldDelimiter))
        plainFields.append(unescaped(field));
    QStringList fields;
    if (tryStep([&] { fields = serverAddressFields(body, source); })) {
        require(fields == plainFields);
        readDate(fields[4]);
    } else {
        require(plainFields.size() != 5);
    }

    // The catalogue reply: changed sites, then the delete list.
    if (const std::optional<CatalogueSets> sets = catalogueSets(body)) {
        require(sets->changed + setDelimiter + sets->deleted == body);
        require(!sets->changed.contains(setDelimiter));
        readChangedSites(sets->changed);
        readDeletedSites(sets->deleted);
    } else {
        require(!body.contains(setDelimiter));
    }

    // The picture reply: picture records, then the thank-you page.
    if (const std::optional<PictureParts> parts = pictureParts(body)) {
        require(parts->pictures + setDelimiter + parts->thankYouPage == body);
        readPictures(parts->pictures);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString reply = bw::http::replyText(QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                                      static_cast<qsizetype>(size)));
    readDate(reply);
    readNumber(reply);
    QString body;
    if (tryStep([&] { body = openEnvelope(reply, source); }))
        readBody(body);
    return 0;
}
