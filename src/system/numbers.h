#pragma once
// The number conversions used throughout the system: Val, Str, round, Fix and the integer
// conversions. They are exact about the digits they produce because the controller, the
// working files and the displays all depend on the same text for the same value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cordalis::sys {

// The leading number of a text: blanks are skipped anywhere in it; an optional sign, digits,
// one ".", digits and an optional exponent ("E" or "D", a sign, digits); reading stops at the
// first character that cannot continue the number; no number gives 0. "." is always the
// decimal point. A value too large for a double reads as +-infinity (the caller's overflow
// checks then refuse it).
double Val(std::string_view text);
// As Val, but no number at all gives nullopt (for readers that must report a bad line).
std::optional<double> ValOrNone(std::string_view text);

// The plain number text with a leading blank for a non-negative value ("-" otherwise):
// at most 15 significant digits for a double and 7 for a single, ".5" style below 1,
// exponent form ("1E-05", "1.234568E+07") for very small or large values.
std::string Str(double value);
std::string Str(float value);
std::string Str(int32_t value);
std::string Str(int16_t value);

// value rounded to `places` decimals, an exact half to the even neighbour
// (Round(2.5, 0) = 2, Round(0.125, 2) = 0.12). Places below 0 count as 0.
double Round(double value, int places);
// Truncation toward zero.
double Fix(double value);

// Conversion to the nearest integer, halves to even. A value outside the target width
// (or not a number) is an overflow: nullopt, for the caller to handle.
std::optional<int16_t> ToInt16(double value);
std::optional<int32_t> ToInt32(double value);
// Truncation toward zero into the width (Fix then store), overflow as above.
std::optional<int16_t> FixToInt16(double value);
std::optional<int32_t> FixToInt32(double value);

} // namespace cordalis::sys
