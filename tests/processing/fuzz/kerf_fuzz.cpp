// libFuzzer target: the kerf pass alone on a path of blocks decoded from the fuzzer's bytes
// (moves, lines and arcs that join up, sides of compensation, blocks at a point) and a kerf
// width. Besides the sanitizers' findings: a completed pass leaves a kerf file whose header
// counts its records and in which every source block has its copy. All in memory.
#include <cstdint>

#include "processing/fuzz/fuzz_support.h"
#include "processing/kerf.h"

using namespace cordalis;
using namespace cordalis::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUpInstallation();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteReader in(data, size);
    const float kerfWidth = static_cast<float>(in.Byte()) / 50.0f;
    processing::BlockRecords drw = test::BlockFileRecords(DecodeBlocks(in, 64), kerfWidth);
    processing::BlockRecords krw;
    // The corner search steps through whole degrees only: the same code at a tenth of the cost.
    processing::KerfSettings settings = processing::KerfSettingsOfMachine();
    settings.IntersectionStep = 1;
    const processing::KerfResult r = processing::ApplyKerf(drw, krw, kerfWidth, settings);
    if (!r.Completed())
        return 0;   // refused with its reason: a limit of the records, not a fault
    Check(!krw.empty() && krw.front().Ints[1] == static_cast<int16_t>(krw.size()), "header count is not the records'");
    Check(krw.size() >= drw.size(), "kerf records lost blocks");
    for (size_t n = 1; n < drw.size(); ++n)
        Check(drw[n].RecordNo >= 2 && static_cast<size_t>(drw[n].RecordNo) <= krw.size(), "drw names no krw record");
    return 0;
}
