// libFuzzer target: any bytes as an OpenSearch description, read by the program's
// own reader. Crashes, sanitizer reports and broken invariants are findings. The
// invariants:
// - the reader gives either a site or the reason it refuses, never both, never
//   neither;
// - a site it gives would be accepted by the store: an http(s) search address and a
//   placeholder where a search is filled in, its home the address's own host;
// - the same bytes read as a tab's address and a searched word give, when a
//   template comes out, one with the placeholder in it.

#include "catalogue/MySites.h"
#include "common/WebAddress.h"
#include "search/OpenSearch.h"
#include "search/SearchTemplate.h"
#include "search/SearchTerm.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace bw;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

void readDescription(const QByteArray &bytes)
{
    const search::OpenSearchSite read = search::readOpenSearch(bytes);
    require(read.site.has_value() != !read.problem.isEmpty());
    if (!read.site)
        return;
    const catalogue::MySite &site = *read.site;
    require(catalogue::mySiteProblem(site, {}).isEmpty());
    require(isWebAddress(site.actionUrl) && isWebAddress(site.searchUrl));
    require(site.searchUrl == catalogue::homeOf(site.actionUrl));
    const QString &filled = site.searchType == catalogue::searchByForm ? site.postData : site.actionUrl;
    require(filled.contains(catalogue::termPlaceholder, Qt::CaseInsensitive));
}

void readSearch(const QByteArray &bytes)
{
    const qsizetype newline = bytes.indexOf('\n');
    if (newline < 0)
        return;
    const QString address = QString::fromUtf8(bytes.left(newline));
    const QString word = QString::fromUtf8(bytes.mid(newline + 1));
    if (const std::optional<QString> made = search::addressTemplate(address, word))
        require(made->contains(catalogue::termPlaceholder));
    if (const std::optional<QString> made = search::formTemplate(address, word))
        require(made->contains(catalogue::termPlaceholder));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    readDescription(bytes);
    readSearch(bytes);
    return 0;
}
