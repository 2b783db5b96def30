// libFuzzer target: the table builder alone, in memory, on kerf blocks decoded from the fuzzer's
// bytes (moves, lines, arcs, dwells, stops, load positions, clamps, settings with arbitrary
// technology values). Besides the sanitizers' findings: a completed table is whole 80-byte
// TABLE rows, the same rows as text, ending in the end row.
#include <cstdint>

#include "processing/fuzz/fuzz_support.h"
#include "processing/table_builder.h"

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
    const auto slot = static_cast<int16_t>(1 + (in.Byte() & 1));
    processing::BlockRecords blocks = test::BlockFileRecords(DecodeBlocks(in, 64));
    processing::TableTexts texts;
    const processing::TableResult r = processing::BuildTable(slot, blocks, texts);
    if (!r.Completed())
        return 0;   // refused with its reason: a limit of the table, not a fault
    CheckTableTexts(texts.Records, texts.Lines, r.Rows);
    return 0;
}
