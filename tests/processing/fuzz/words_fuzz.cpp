// libFuzzer target: the NC word readers and the arithmetic evaluator on one block text, in
// memory. Besides the sanitizers' findings: a word's value is finite and fits a single unless
// the word reports an error, a word's span lies within the block, and a text that evaluates
// gives the same value twice (the evaluator keeps no state between calls).
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "processing/fuzz/fuzz_support.h"
#include "processing/word_reader.h"
#include "system/arithmetic.h"

using namespace cordalis;
using namespace cordalis::processing;
using cordalis::fuzz::Check;

namespace {

bool FitsSingle(double v)
{
    return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string block(reinterpret_cast<const char*>(data), size);
    ParameterTable parameters;
    for (int n = 0; n < ParameterTable::Size; n += 7) parameters.Set(n, n * 1.5 - 40);

    const sys::ArithmeticResult first = sys::EvaluateArithmeticWithCause(block);
    const sys::ArithmeticResult again = sys::EvaluateArithmeticWithCause(block);
    Check(first.Value == again.Value && first.Failure == again.Failure, "evaluation differs between calls");
    Check(first.Value.has_value() == (first.Failure == sys::ArithmeticFailure::None), "value and failure disagree");
    Check(!first.Value || std::isfinite(*first.Value), "evaluation gave a number that is not finite");

    for (const char* address : {"X", "Y", "I", "R", "F", "K", "T1=", "SYS(3)"}) {
        for (const WordFlavour flavour : {WordFlavour::Plain, WordFlavour::Marker}) {
            const WordValue v = EvaluateWordExpression(block, address, parameters, flavour);
            Check(v.HasError() || FitsSingle(v.Value), "a word value that does not fit a single");
            Check(!v.HasError() || v.Value == 0, "a word in error reads other than 0");
            (void)ReadWordInteger(block, address, flavour);
        }
        const WordValue lead = ReadWordValue(block, address);
        Check(lead.HasError() || FitsSingle(lead.Value), "a leading number that does not fit a single");
        if (const auto span = FindWordSpan(block, address))
            Check(span->Begin <= span->End && span->End <= block.size(), "a word span outside the block");
    }
    (void)BlockSkipLevel(block);
    return 0;
}
