// libFuzzer target: any bytes as a file of the user's sites, read by the program's
// own reader and imported into a real store. Crashes, sanitizer reports and broken
// invariants are findings. The invariants:
// - the reader gives the sites or the reason it refuses, never a reason and sites;
// - every site it gives would be accepted by the store, and no two share a name;
// - the sites written out and read again are the same sites;
// - an import that is refused leaves the store's file exactly as it was; one that is
//   accepted leaves the store with every site of the file.

#include "catalogue/MySites.h"
#include "common/AppError.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace bw;
using namespace bw::catalogue;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

QByteArray storeBytes()
{
    QFile file(MySitesStore::path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program folder of its own for the run, with one site kept in its store.
void prepareStore()
{
    static QTemporaryDir home;
    static const bool homeSet = qputenv("BRAMBLEWORX_HOME", home.path().toUtf8());
    require(homeSet && home.isValid());
    QFile::remove(MySitesStore::path());
    MySite kept;
    kept.name = QStringLiteral("Kept");
    kept.searchUrl = QStringLiteral("https://kept.example/");
    kept.actionUrl = QStringLiteral("https://kept.example/?q=NAKITA");
    MySitesStore::add(kept);
}

void readFile(const QByteArray &bytes)
{
    const MySitesFile read = readMySitesJson(bytes);
    if (!read.problem.isEmpty()) {
        require(read.sites.isEmpty());
        return;
    }
    QStringList names;
    for (const MySite &site : read.sites) {
        require(mySiteProblem(site, names).isEmpty());
        names << site.name;
    }
    const MySitesFile again = readMySitesJson(mySitesJson(read.sites));
    require(again.problem.isEmpty() && again.sites == read.sites);
}

void importFile(const QByteArray &bytes)
{
    prepareStore();
    const QByteArray before = storeBytes();
    try {
        MySitesStore::importJson(bytes);
    } catch (const AppError &error) {
        require(error.number() == MySitesStore::mySiteErrorNumber);
        require(storeBytes() == before);
        return;
    }
    const QList<MySite> stored = MySitesStore::all();
    for (MySite site : readMySitesJson(bytes).sites) {
        require(std::any_of(stored.cbegin(), stored.cend(), [&](const MySite &kept) {
            site.searchId = kept.searchId;
            return kept == site;
        }));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    readFile(bytes);
    importFile(bytes);
    return 0;
}
