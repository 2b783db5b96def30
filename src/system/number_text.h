#pragma once
// Numbers as text for the screens, the settings files and the controller commands, and the
// tests of small integers that choose between their forms.
#include <cstdint>
#include <string>

namespace cordalis::sys {

// A number as text: places below 0 give the plain form (Str trimmed, "0.5", "-0.5"); places
// 0 to 6 (more count as 6) give exactly that many decimals after rounding halves to even
// ("3.00", "2", "0.2"). A tiny value that would need an exponent prints as 0; a value that
// rounds to zero prints without a sign. A single is written with its 7 digits.
std::string FormatNumber(double value, int16_t places);
std::string FormatNumber(float value, int16_t places);
std::string FormatNumber(int32_t value, int16_t places);
// FormatNumber(value, -1) appended to `out`, with `digits` 15 for a double and 7 for a single:
// for lines composed number by number in one buffer.
void AppendPlainNumber(std::string& out, double value, int digits);

// Digits of the value without blanks ("-5", "12").
std::string IntToText(int16_t value);
std::string LongToText(int32_t value);
// The last `width` characters of `width` zeros followed by IntToText(n): 7 with width 2 is
// "07", 125 is "25". A width below 1 gives an empty text.
std::string ZeroPad(int16_t n, int16_t width);

bool IsTenOrMore(int16_t n);
bool IsOneToNine(int16_t n);
bool IsTwentyOrMore(int16_t n);

} // namespace cordalis::sys
