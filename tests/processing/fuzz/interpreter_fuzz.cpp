// libFuzzer target: the interpreter pass alone on arbitrary converted program text (base "cnv"
// on a memory file system), with the bound on lines read lowered so that a looping program
// ends in a moment. Besides the sanitizers' findings: a pass without critical errors leaves a
// block file whose header counts its records, and a pass ends its log with "******".
#include <cstdint>
#include <string>

#include "processing/fuzz/fuzz_support.h"
#include "processing/interpreter.h"

using namespace cordalis;
using namespace cordalis::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUpInstallation();
    processing::LinesReadLimit() = 20000;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string base = sys::SlotBase(1);
    if (!platform::WriteFileBytes(base + "cnv", std::string(reinterpret_cast<const char*>(data), size)))
        Fail("cannot write the program");
    std::string material, sheet, clamps;
    float loadPointY = 0;
    processing::JobStatistics statistics;
    const int16_t critical =
        processing::ReverseProgram("Fuzz", "P", base, 1, material, sheet, clamps, loadPointY, statistics);
    Check(processing::Interpreter().FileFailure.empty(), "a write failed on the memory file system");
    const auto log = platform::ReadTextLines(sys::Paths().ServicePath + "Reverse.txt");
    Check(log.ok() && !log->empty() && log->back() == "******", "the log does not end with ******");
    if (critical == 0) {
        auto drw = processing::BlockFile::Open(base + "drw", platform::RecordMode::Read);
        Check(drw.ok() && drw->RecordCount() == drw->RecordsInFile(), "header count is not the file's");
    }
    return 0;
}
