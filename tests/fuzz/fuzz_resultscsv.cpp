// libFuzzer target: any bytes as a CSV file of the check, read by the program's own
// reader. Crashes, sanitizer reports and broken invariants are findings. The
// invariants:
// - a refusal names a line of the file, or the one after its last line break;
// - a refused file leaves the runs read before it as they were;
// - the runs of an accepted file, written back with the Term column and read again,
//   are the same runs.

#include "search/ResultsExport.h"
#include "search/ResultsImport.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace bw::search;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// A file read before the fuzzed one, so that overlaps with it are tried too.
const QByteArray earlier = "SearchID,Site,Verdict,Matches,HttpStatus,Address,Title,Checked,Reason,Evidence,Term\r\n"
                           "3,Three,listed,1,200,https://s/,T,2025-03-01 10:00:00,result link,,Cafe Notes\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    ResultsCsvReader reader;
    require(!reader.read(earlier, QStringLiteral("earlier.csv")));
    const QList<RunRecord> before = reader.runs();
    if (const std::optional<CsvRefusal> refusal = reader.read(bytes, QStringLiteral("fuzzed.csv"))) {
        require(refusal->line >= 1 && refusal->line <= bytes.count('\n') + 1);
        require(!refusal->reason.isEmpty());
        require(reader.runs() == before);
        return 0;
    }
    ResultsCsvReader alone;
    if (alone.read(bytes))
        return 0; // it names the earlier file's site again only together with it
    const QList<RunRecord> runs = alone.runs();
    ResultsCsvReader again;
    require(!again.read(resultsCsv(runs, true)));
    require(again.runs() == runs);
    return 0;
}
