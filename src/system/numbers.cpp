#include "system/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/text.h"

namespace cordalis::sys {

double Val(std::string_view text) { return platform::LeadingNumber(text, true).value_or(0.0); }

std::optional<double> ValOrNone(std::string_view text) { return platform::LeadingNumber(text, true); }

std::string Str(double value) { return platform::NumberText(value, 15); }
std::string Str(float value) { return platform::NumberText(static_cast<double>(value), 7); }
std::string Str(int32_t value) { return platform::NumberText(static_cast<double>(value), 15); }
std::string Str(int16_t value) { return platform::NumberText(static_cast<double>(value), 15); }

double Round(double value, int places)
{
    if (!std::isfinite(value)) return value;
    if (places < 0) places = 0;
    if (places > 30) places = 30;
    // The exact decimal expansion of the binary value decides; printf rounds an exact half
    // to the even digit, which is the rule wanted here.
    int n = std::snprintf(nullptr, 0, "%.*f", places, value);
    if (n <= 0) return value;
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::snprintf(buf.data(), buf.size(), "%.*f", places, value);
    const char* first = buf.data();
    bool negative = *first == '-';
    if (negative) ++first;
    double result = 0;
    auto [ptr, ec] = std::from_chars(first, buf.data() + n, result);
    (void)ptr;
    if (ec != std::errc()) return value;
    return negative ? -result : result;
}

double Fix(double value) { return std::trunc(value); }

namespace {

template <class Int>
std::optional<Int> InRange(double whole)
{
    if (std::isnan(whole)) return std::nullopt;
    if (whole < static_cast<double>(std::numeric_limits<Int>::min()) ||
        whole > static_cast<double>(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return static_cast<Int>(whole);
}

// Nearest integer, an exact half to the even one (independent of the rounding mode).
double RoundHalfEven(double value)
{
    if (!std::isfinite(value)) return value;
    double lower = std::floor(value);
    double diff = value - lower;
    if (diff < 0.5) return lower;
    if (diff > 0.5) return lower + 1;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

} // namespace

std::optional<int16_t> ToInt16(double value) { return InRange<int16_t>(RoundHalfEven(value)); }
std::optional<int32_t> ToInt32(double value) { return InRange<int32_t>(RoundHalfEven(value)); }
std::optional<int16_t> FixToInt16(double value) { return InRange<int16_t>(std::trunc(value)); }
std::optional<int32_t> FixToInt32(double value) { return InRange<int32_t>(std::trunc(value)); }

} // namespace cordalis::sys
