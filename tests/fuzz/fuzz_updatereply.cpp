// libFuzzer target: any bytes as an update server's reply, read the way the
// update steps read them. Crashes, sanitizer reports and broken invariants (a date
// that does not read back as itself) are findings; the update errors a malformed
// reply raises are not.

#include "http/ReplyText.h"
#include "update/ReplyGrammar.h"

#include <QByteArray>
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

// A date read from the server is stored in the catalogue's form and read again
// from there: both readings must agree.
void readDate(QStringView text)
{
    const std::optional<QDateTime> when = parseServerDate(text);
    if (!when)
        return;
    const QString stored = catalogueDate(*when);
    require(stored.size() == 19);
    require(parseServerDate(stored) == when);
    require(sinceQuery(*when).startsWith(QStringLiteral("MO=")));
}

// Whole numbers must survive being written back.
void readNumber(QStringView text)
{
    if (const std::optional<qint64> value = wholeNumber(text))
        require(wholeNumber(QString::number(*value)) == value);
}

template<typename Step>
void tryStep(Step step)
{
    try {
        step();
    } catch (const bw::AppError &error) {
        require(error.number() == updateErrorNumber);
    }
}

void readBody(const QString &body)
{
    // The server-address reply: five fields.
    for (const QString &field : splitFields(unescaped(body)))
        readDate(field);

    // The catalogue reply: changed sites, then the delete list.
    const qsizetype split = body.indexOf(setDelimiter);
    const QString changed = split >= 0 ? body.left(split) : body;
    tryStep([&] {
        forEachSiteRecord(changed, source, [](const SiteRecord &site) {
            require(parseServerDate(site.lastUpdate).has_value());
        });
    });
    if (split >= 0) {
        QStringList deleted = splitFields(unescaped(body.mid(split + setDelimiter.size())));
        if (!deleted.isEmpty())
            readDate(deleted.takeLast());
        for (const QString &identifier : std::as_const(deleted)) {
            readNumber(identifier);
            tryStep([&] { identifierOf(identifier, source); });
        }
    }

    // The picture reply: records of five fields.
    for (const QString &record : splitRecords(unescaped(body.split(setDelimiter).value(0)))) {
        const QStringList fields = splitFields(record);
        if (fields.size() == 5) {
            readNumber(fields[0]);
            readDate(fields[4]);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString reply = bw::http::replyText(QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                                      static_cast<qsizetype>(size)));
    readDate(reply);
    readNumber(reply);
    tryStep([&] { readBody(openEnvelope(reply, source)); });
    return 0;
}
