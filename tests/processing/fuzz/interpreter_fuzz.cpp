// libFuzzer target: the interpreter pass alone on arbitrary converted program text (base "cnv"
// on a memory file system, the blocks kept in memory), with the bound on lines read lowered (300) so
// that a looping program ends in a moment. Besides the sanitizers' findings: the header counts
// the records the pass put, every value of a block is finite, and the log ends with "******".
#include <cmath>
#include <cstdint>
#include <string>

#include "processing/fuzz/fuzz_support.h"
#include "processing/interpreter.h"

using namespace cordalis;
using namespace cordalis::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUpInstallation();
    processing::LinesReadLimit() = 300;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string base = sys::SlotBase(1);
    if (!platform::WriteFileBytes(base + "cnv", std::string(reinterpret_cast<const char*>(data), size)))
        Fail("cannot write the program");
    processing::MemoryBlockSink blocks;
    const processing::ReverseResult r = processing::ReverseProgram("Fuzz", "P", base, 1, blocks);
    Check(processing::Interpreter().FileFailure.empty(), "a write failed on the memory file system");
    const auto log = platform::ReadTextLines(sys::Paths().ServicePath + "Reverse.txt");
    Check(log.ok() && !log->empty() && log->back() == "******", "the log does not end with ******");
    if (r.CriticalErrors == 0) {
        Check(!blocks.Records.empty() && blocks.Records[0].Ints[1] == static_cast<int16_t>(blocks.Records.size()),
              "the header does not count the records");
        for (const auto& b : blocks.Records) {
            for (const auto& p : b.Points)
                Check(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z), "a point that is not finite");
            for (const float v : b.Values) Check(std::isfinite(v), "a value that is not finite");
            Check(std::isfinite(b.Feed), "a feed that is not finite");
        }
    }
    return 0;
}
