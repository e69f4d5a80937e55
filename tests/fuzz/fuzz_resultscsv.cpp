// libFuzzer target: any bytes as a CSV file of the check, read by the program's own
// reader in its two passes. Crashes, sanitizer reports and broken invariants are
// findings. The invariants:
// - a refusal names a line of the file, or the one after its last line break;
// - a refused file leaves the runs read before it as they were;
// - the second pass hands over, run by run, the verdicts the first outlined: as
//   many, the same sites at the same times, from the first time to the last;
// - the same bytes read as a stream are outlined alike, and what is kept aside of
//   them reads again as the file itself;
// - the runs of an accepted file, written back with the Term column and read
//   again, are the same runs.

#include "results/ResultsExport.h"
#include "results/ResultsImport.h"
#include "support/CsvReading.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace bw::results;
using namespace bw::verdicts;
using bw::test::readBytes;
using bw::test::Stream;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// A file read before the fuzzed one, so that overlaps with it are tried too.
const QByteArray earlier = "SearchID,Site,Verdict,Matches,HttpStatus,Address,Title,Checked,Reason,Evidence,Term\r\n"
                           "3,Three,listed,1,200,https://s/,T,2025-03-01 10:00:00,result link,,Cafe Notes\r\n";

// The runs with their verdicts from the second pass over the files; the pass must
// take every file.
QList<RunRecord> runsRead(const ResultsCsvReader &reader, const QList<QByteArray> &files)
{
    const std::optional<QList<RunRecord>> runs = bw::test::replayedRuns(reader, files);
    require(runs.has_value());
    return *runs;
}

// Each run's verdicts match the outline the first pass made of them.
void requireOutlined(const QList<RunOutline> &outlines, const QList<RunRecord> &runs)
{
    require(outlines.size() == runs.size());
    for (qsizetype at = 0; at < runs.size(); ++at) {
        RunFootprint footprint;
        QDateTime first;
        QDateTime last;
        for (const SiteResult &result : runs.at(at).results) {
            footprint.add(result.searchId, result.page.checked);
            first = !first.isValid() || result.page.checked < first ? result.page.checked : first;
            last = !last.isValid() || result.page.checked > last ? result.page.checked : last;
        }
        require(footprint == outlines.at(at).footprint && footprint.sites() > 0);
        require(first == outlines.at(at).started && last == outlines.at(at).finished);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    ResultsCsvReader reader;
    require(!readBytes(reader, earlier, QStringLiteral("earlier.csv")));
    const QList<RunOutline> before = reader.runs();
    if (const std::optional<CsvRefusal> refusal = readBytes(reader, bytes, QStringLiteral("fuzzed.csv"))) {
        require(refusal->line >= 1 && refusal->line <= bytes.count('\n') + 1);
        require(!refusal->reason.isEmpty());
        require(reader.runs() == before);
        return 0;
    }
    requireOutlined(reader.runs(), runsRead(reader, {earlier, bytes}));

    ResultsCsvReader alone;
    if (readBytes(alone, bytes))
        return 0; // it names the earlier file's site again only together with it
    const QList<RunRecord> runs = runsRead(alone, {bytes});

    ResultsCsvReader streamed;
    Stream stream(bytes);
    QBuffer kept;
    kept.open(QIODevice::WriteOnly);
    require(!streamed.read(stream, {}, &kept));
    require(streamed.runs() == alone.runs());
    require(runsRead(streamed, {kept.data()}) == runs);

    ResultsCsvReader again;
    const QByteArray written = resultsCsv(runs, true);
    require(!readBytes(again, written));
    require(runsRead(again, {written}) == runs);
    return 0;
}
