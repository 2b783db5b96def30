// libFuzzer target: the kerf pass alone on a path of blocks decoded from the fuzzer's bytes
// (moves, lines and arcs that join up, sides of compensation, blocks at a point) and a kerf
// width. Besides the sanitizers' findings: a completed pass leaves a kerf file whose header
// counts its records and in which every source block has its copy.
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
    const std::string base = sys::SlotBase(1);
    if (!test::WriteBlockRecords(base + "drw", DecodeBlocks(in, 64), kerfWidth))
        Fail("cannot write the block file");
    // The corner search steps through whole degrees only: the same code at a tenth of the cost.
    processing::KerfSettings settings = processing::KerfSettingsOfMachine();
    settings.IntersectionStep = 1;
    const processing::KerfResult r = processing::ApplyKerf(base, kerfWidth, settings);
    if (!r.Completed())
        return 0;   // refused with its reason: a limit of the files, not a fault
    auto drw = processing::BlockFile::Open(base + "drw", platform::RecordMode::Read);
    auto krw = processing::BlockFile::Open(base + "krw", platform::RecordMode::Read);
    Check(drw.ok() && krw.ok(), "block files missing");
    Check(krw->RecordCount() == krw->RecordsInFile(), "header count is not the file's");
    Check(krw->RecordCount() >= drw->RecordCount(), "kerf file lost blocks");
    for (int32_t n = 2; n <= drw->RecordCount(); ++n) {
        const auto source = drw->Read(n);
        Check(source.ok() && source->RecordNo >= 2 && source->RecordNo <= krw->RecordCount(),
              "drw names no krw record");
    }
    return 0;
}
