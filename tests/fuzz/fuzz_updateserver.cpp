// libFuzzer target: any bytes as the query of a request to the update server,
// answered the way the server answers its three requests from a small catalogue,
// and as the head of a request checked by the server's rules. Crashes, sanitizer
// reports and broken invariants are findings: every reply is in its envelope, and
// the sites sent are exactly those changed after the request's since date to the
// minute, oldest first, whatever the date; a target is refused exactly past its
// limits or for a control byte; a head let through has no malformed field; a head
// parsed in place is whole unless a NUL the client sent hid part of a string.

#include "RequestRules.h"
#include "ServerCatalogue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <cstdint>
#include <cstdlib>

using bw::updateserver::ServerCatalogue;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

struct Site
{
    QByteArray id;
    QDateTime changed;
};

// Sites changed at times around minute, day, year and century edges, listed out
// of order, one of them twice.
const QList<QByteArray> changes = {"2024-03-01 10:00:59", "1999-12-31 23:59:00", "2024-03-01 10:01:00",
                                   "2000-02-29 12:00:30", "2024-03-01 10:00:00", "2038-01-19 03:14:07",
                                   "1900-01-01 00:00:00", "2024-03-01 10:01:00"};

struct Fixture
{
    Fixture()
    {
        QByteArray rows = "SearchID\tSearchName\tSearchURL\tSearchType\tPostData\tActionURL\tLastUpdate\n";
        for (qsizetype i = 0; i < changes.size(); ++i) {
            const QByteArray id = QByteArray::number(i + 1);
            rows += id + "\tSite " + id + "\tsite.example\t1\ta=1&b=NAKITA\thttps://site.example/\t" + changes[i] + '\n';
            QDateTime changed = QDateTime::fromString(QString::fromLatin1(changes[i]), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            changed.setTimeSpec(Qt::UTC);
            sites.append({id, changed});
        }
        std::stable_sort(sites.begin(), sites.end(), [](const Site &a, const Site &b) { return a.changed < b.changed; });
        QFile file(folder.filePath(QStringLiteral("sites.tsv")));
        require(file.open(QIODevice::WriteOnly) && file.write(rows) == rows.size());
        file.close();
        catalogue = ServerCatalogue::read(folder.path(), QStringLiteral("http://127.0.0.1:8080"));
    }

    QTemporaryDir folder;
    QList<Site> sites;
    std::shared_ptr<const ServerCatalogue> catalogue;
};

// The identifiers of the sites a catalogue reply sends, in order.
QList<QByteArray> sentSites(const QByteArray &body)
{
    QList<QByteArray> sent;
    const QByteArray changed = body.left(body.indexOf("!!########!!"));
    if (changed == "NO UPDATE")
        return sent;
    for (const QString &record : QString::fromUtf8(changed).split(QStringLiteral("!$$!")))
        sent.append(record.section(QStringLiteral("!##!"), 0, 0).toUtf8());
    return sent;
}

// What the server must send for a since date, worked out the slow way.
QList<QByteArray> expectedSites(const Fixture &fixture, const QDateTime &since)
{
    QList<QByteArray> expected;
    for (const Site &site : fixture.sites) {
        const QTime time = site.changed.time();
        if (QDateTime(site.changed.date(), QTime(time.hour(), time.minute()), Qt::UTC) > since)
            expected.append(site.id);
    }
    return expected;
}

bool isControlOrSpace(char byte)
{
    return static_cast<unsigned char>(byte) <= 0x20 || byte == 0x7f;
}

void checkTarget(const QByteArray &target)
{
    using namespace bw::updateserver;
    const unsigned status = targetStatus(target);
    const qsizetype query = target.indexOf('?');
    const qsizetype parameters = query < 0 ? 0 : target.mid(query + 1).split('&').size();
    if (target.size() > maxTargetSize || parameters > maxParameters)
        require(status == 414);
    else if (std::any_of(target.begin(), target.end(), isControlOrSpace))
        require(status == 400);
    else
        require(status == 0);
}

// Lines of "name: value" as the fields of an HTTP/1.1 head: one let through holds
// nothing the rules refuse.
void checkFields(const QByteArray &bytes)
{
    using namespace bw::updateserver;
    const QList<QByteArray> lines = bytes.split('\n');
    RequestHead head {"HTTP/1.1", {}, std::size_t(bytes.size())};
    for (const QByteArrayView line : lines) {
        const qsizetype colon = line.indexOf(':');
        head.fields.push_back(colon < 0 ? HeaderField {line, {}} : HeaderField {line.first(colon), line.sliced(colon + 1)});
    }
    const unsigned status = headStatus(head, 16 * 1024, 64 * 1024);
    require(status == 0 || status == 400 || status == 411 || status == 413 || status == 431);
    if (status != 0)
        return;
    int hosts = 0;
    QList<QByteArray> lengths;
    for (const HeaderField &field : head.fields) {
        require(!field.name.isEmpty() && std::none_of(field.name.begin(), field.name.end(), isControlOrSpace));
        require(std::none_of(field.value.begin(), field.value.end(),
                             [](char byte) { return isControlOrSpace(byte) && byte != ' ' && byte != '\t'; }));
        const QByteArray name = field.name.toByteArray().toLower();
        hosts += name == "host";
        require(name != "transfer-encoding");
        if (name == "content-length")
            lengths.append(field.value.trimmed().toByteArray());
    }
    require(hosts == 1);
    for (const QByteArray &length : lengths) {
        bool number = false;
        require(length == lengths.first() && length.toULongLong(&number) <= 64 * 1024 && number
                && !length.startsWith('+') && !length.startsWith('-'));
    }
}

// The bytes as a head parsed in place the way the HTTP library does it: a NUL over
// the two spaces of the request line, each colon and each line end, and every
// string read up to its first NUL.
void checkParsedInPlace(const QByteArray &bytes)
{
    QByteArray buffer;
    // Where each string lies in the buffer and how long the client sent it.
    std::vector<std::pair<qsizetype, qsizetype>> strings;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        const bool crlf = line.endsWith('\r');
        line.chop(crlf ? 1 : 0);
        const qsizetype at = buffer.size();
        if (i == 0) {
            const qsizetype space = line.indexOf(' ');
            const qsizetype second = line.indexOf(' ', space + 1);
            if (space < 0 || second < 0)
                return;
            line[space] = line[second] = '\0';
            strings.insert(strings.end(),
                           {{at, space}, {at + space + 1, second - space - 1}, {at + second + 1, line.size() - second - 1}});
        } else {
            // An empty line would end the head there.
            const qsizetype colon = line.indexOf(':');
            if (line.isEmpty() || colon < 0)
                return;
            line[colon] = '\0';
            qsizetype value = colon + 1;
            while (value < line.size() && (line[value] == ' ' || line[value] == '\t'))
                ++value;
            strings.insert(strings.end(), {{at, colon}, {at + value, line.size() - value}});
        }
        buffer += line + QByteArray(crlf ? 2 : 1, '\0');
    }
    buffer += QByteArray(2, '\0');

    std::vector<QByteArrayView> parsed;
    bool hidden = false;
    for (const auto &[at, size] : strings) {
        const QByteArrayView sent = QByteArrayView(buffer).sliced(at, size);
        const qsizetype nul = sent.indexOf('\0');
        parsed.push_back(nul < 0 ? sent : sent.first(nul));
        hidden = hidden
            || (nul >= 0 && std::any_of(sent.begin() + nul, sent.end(), [](char byte) {
                    return byte != '\0' && byte != ' ' && byte != '\t';
                }));
    }
    const bool whole = bw::updateserver::parsedWhole(buffer, parsed);
    if (!bytes.contains('\0'))
        require(whole);
    if (hidden)
        require(!whole);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const Fixture fixture;
    const QUrlQuery query(QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    const QByteArray envelope = "NAKITA IS A DOG!##~~##!";

    require(fixture.catalogue->sitesReply(query).bytes().startsWith(envelope));
    require(fixture.catalogue->imagesReply(query).bytes().startsWith(envelope));

    const QByteArray reply = fixture.catalogue->databaseReply(query).bytes();
    require(reply.startsWith(envelope));
    const std::optional<QDateTime> since = ServerCatalogue::sinceOf(query, QStringLiteral("1"));
    if (since && ServerCatalogue::sinceOf(query, QStringLiteral("2")))
        require(sentSites(reply.mid(envelope.size())) == expectedSites(fixture, *since));
    else
        require(reply.contains("There was and error because of"));

    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkTarget(bytes);
    checkFields(bytes);
    checkParsedInPlace(bytes);
    return 0;
}
