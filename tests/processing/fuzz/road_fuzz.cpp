// libFuzzer target: the whole processing road of the program screen (working copy, conversion,
// interpretation, kerf, blending, table, slot files) on arbitrary program text. Besides the
// sanitizers' findings it checks what every later reader of the working files relies on: a
// refused program leaves the slot empty; a loaded one has a table of whole 80-byte TABLE rows
// ending in the end row, the same rows as text, and block files whose record numbers link up.
// It goes through every file of the road; the targets of the single passes are the quick ones.
#include "processing/fuzz/fuzz_support.h"
#include "processing/road.h"

using namespace cordalis;
using namespace cordalis::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUpInstallation();
    return 0;
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    processing::ResetInterpreter();
    sys::ResetProgramSlots();
    const std::string program(reinterpret_cast<const char*>(data), size);
    if (!platform::WriteFileBytes(Fuzz().Root + "programs/Fuzz/P.prg", program))
        Fail("cannot write the program");

    const processing::RoadResult r = processing::LoadProgramIntoSlot(1, "Fuzz", "P");
    const std::string base = sys::SlotBase(1);
    if (r.Refused) {
        Check(!r.RefusalText.empty(), "refused without a text");
        const auto left = platform::ListDirectory(Fuzz().Root, "Actvprg1.*");
        Check(left && left->empty(), "a refused program left slot files");
        return 0;
    }
    Check(r.Reached == processing::RoadStep::Done, "not refused, not done");
    Check(sys::Slot(1).TableRowCount == r.Table.Rows, "slot row count differs");
    CheckTable(base, r.Table.Rows);
    CheckBlockFiles(base, r.Table.Rows);
    return 0;
}
