// libFuzzer target: the interpreter pass alone on arbitrary converted program text, in memory
// (no file read or written: the sub-programs called from the text, the blocks and the log kept
// in memory), with the bound on lines read lowered (100) so that a looping program ends in a
// moment. Besides the sanitizers' findings: the header counts
// the records the pass put, every value of a block is finite, and the log ends with "******".
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "processing/fuzz/fuzz_support.h"
#include "processing/interpreter.h"

using namespace cordalis;
using namespace cordalis::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUpInstallation();
    processing::LinesReadLimit() = 100;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    processing::MemoryBlockSink blocks;
    std::vector<std::string> log;
    const processing::ReverseResult r =
        processing::ReverseProgramText(std::string(reinterpret_cast<const char*>(data), size), blocks, log);
    Check(processing::Interpreter().FileFailure.empty(), "a pass in memory failed to write");
    Check(!log.empty() && log.back() == "******", "the log does not end with ******");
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
