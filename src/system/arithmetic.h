#pragma once
// The arithmetic evaluator that gives the number pad its result and every NC word its value.
#include <cstdint>
#include <optional>
#include <string_view>

namespace cordalis::sys {

// Brackets nest at most this deep, as ROUND and TRUNC do in a word: a real expression nests a
// few levels, and the bound keeps a hostile line from costing time or memory without end.
inline constexpr int MaxBracketDepth = 100;

// Why an expression has no value.
enum class ArithmeticFailure : int16_t {
    None = 0,
    NoNumber,        // no digit at all, or an empty bracket pair
    Unbalanced,      // a "(" without its ")" or a ")" without its "("
    DivisionByZero,  // a division by exactly zero
    TooDeep,         // brackets nested deeper than MaxBracketDepth
    NotFinite,       // a number or a result beyond the range of a double
};

struct ArithmeticResult {
    std::optional<double> Value;
    ArithmeticFailure Failure = ArithmeticFailure::None;
};

// Evaluates numbers, + - * / and brackets, strictly left to right within a bracket
// ("3+4*2" is 14). Every other character is dropped first ("1 000" is 1000). A bracket's value
// takes its place in the text as its number text, so "(1+2)(3)" is 33 and "2*(3-5)" is
// 2*-2. One pass over the text: the time grows with its length only.
ArithmeticResult EvaluateArithmeticWithCause(std::string_view text);

// The value of EvaluateArithmeticWithCause; no value on any failure. Also sets the flag
// EvaluateError() (true when this call gave no value).
std::optional<double> EvaluateArithmetic(std::string_view text);
// True when the last EvaluateArithmetic gave no value.
bool EvaluateError();

} // namespace cordalis::sys
