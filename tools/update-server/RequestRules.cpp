#include "RequestRules.h"

#include <QByteArray>

#include <microhttpd.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace bw::updateserver {

namespace {

bool isControl(char byte)
{
    const auto code = static_cast<unsigned char>(byte);
    return code < 0x20 || code == 0x7f;
}

bool isTokenCharacter(char byte)
{
    static constexpr QByteArrayView punctuation = "!#$%&'*+-.^_`|~";
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
        || punctuation.contains(byte);
}

bool isToken(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenCharacter);
}

bool sameName(QByteArrayView name, QByteArrayView wanted)
{
    return name.size() == wanted.size() && qstrnicmp(name.data(), wanted.data(), std::size_t(name.size())) == 0;
}

bool isNumber(QByteArrayView text)
{
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](char byte) { return byte >= '0' && byte <= '9'; });
}

} // namespace

unsigned targetStatus(QByteArrayView target)
{
    if (target.size() > maxTargetSize)
        return MHD_HTTP_URI_TOO_LONG;
    // The library makes a parameter of each piece between ampersands, empty ones too.
    const qsizetype query = target.indexOf('?');
    if (query >= 0 && target.sliced(query).count('&') + 1 > maxParameters)
        return MHD_HTTP_URI_TOO_LONG;
    if (std::any_of(target.begin(), target.end(), [](char byte) { return isControl(byte) || byte == ' '; }))
        return MHD_HTTP_BAD_REQUEST;
    return 0;
}

unsigned headStatus(const RequestHead &head, std::size_t maxHead, std::uint64_t maxBody)
{
    int hosts = 0;
    bool chunked = false;
    std::optional<QByteArrayView> length;
    for (const HeaderField &field : head.fields) {
        const auto controlInValue = [](char byte) { return isControl(byte) && byte != '\t'; };
        if (!isToken(field.name) || std::any_of(field.value.begin(), field.value.end(), controlInValue))
            return MHD_HTTP_BAD_REQUEST;
        if (sameName(field.name, MHD_HTTP_HEADER_HOST)) {
            ++hosts;
        } else if (sameName(field.name, MHD_HTTP_HEADER_TRANSFER_ENCODING)) {
            chunked = true;
        } else if (sameName(field.name, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
            // Two lengths that differ leave it to each reader which one ends the body.
            const QByteArrayView value = field.value.trimmed();
            if (!isNumber(value) || (length && *length != value))
                return MHD_HTTP_BAD_REQUEST;
            length = value;
        }
    }
    if (hosts > 1 || (hosts == 0 && head.version == QByteArrayView(MHD_HTTP_VERSION_1_1)))
        return MHD_HTTP_BAD_REQUEST;
    if (head.size > maxHead)
        return MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE;
    // The library cannot answer in the middle of a body, so a body must say its
    // length up front to be refused unread.
    if (chunked)
        return MHD_HTTP_LENGTH_REQUIRED;
    if (length) {
        bool fits = false;
        // A number past 64 bits does not fit either.
        if (length->toULongLong(&fits) > maxBody || !fits)
            return MHD_HTTP_CONTENT_TOO_LARGE;
    }
    return 0;
}

bool parsedWhole(QByteArrayView head, const std::vector<QByteArrayView> &parsed)
{
    // Compared as addresses: a string the library keeps elsewhere covers nothing.
    const auto headStart = reinterpret_cast<std::uintptr_t>(head.data());
    const auto headEnd = headStart + std::uintptr_t(head.size());
    std::vector<bool> covered(std::size_t(head.size()), false);
    // Where a string starts or ends, an empty one too: the gaps between them.
    std::vector<bool> edge(std::size_t(head.size()) + 1, false);
    std::size_t lastEdge = 0;
    for (const QByteArrayView string : parsed) {
        const auto address = reinterpret_cast<std::uintptr_t>(string.data());
        const std::size_t start = std::clamp(address, headStart, headEnd) - headStart;
        const std::size_t end = std::clamp(address + std::uintptr_t(string.size()), headStart, headEnd) - headStart;
        std::fill(covered.begin() + std::ptrdiff_t(start), covered.begin() + std::ptrdiff_t(end), true);
        edge[start] = edge[end] = true;
        lastEdge = std::max(lastEdge, end);
    }
    int nuls = 0;
    for (std::size_t i = 0; i < covered.size(); ++i) {
        if (edge[i])
            nuls = 0;
        if (covered[i])
            continue;
        const char byte = head[qsizetype(i)];
        if (byte != '\0' && byte != ' ' && byte != '\t')
            return false;
        // A line end is two (CR LF), the end of the head four.
        if (byte == '\0' && ++nuls > (i >= lastEdge ? 4 : 2))
            return false;
    }
    return true;
}

} // namespace bw::updateserver
