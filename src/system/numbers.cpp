#include "system/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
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

namespace {

// Every power of ten that a double holds exactly.
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Round on the exact decimal expansion of the binary value: printf rounds an exact half to
// the even digit, which is the rule wanted here, and from_chars reads the digits back to the
// nearest double. Slow, but it decides every value.
double RoundByText(double value, int places)
{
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

// The same result as RoundByText for the magnitudes that every pass rounds (coordinates,
// angles, lengths), without going through text; nullopt where it cannot be sure, and the
// text decides then.
// The exact scaled value is hi + lo: the product rounded, and its rounding error that the
// fused multiply-add gives exactly. Below 2^50 that error is at most 1/8, so a fraction of hi
// under 1/4 rounds down whatever it is; from 1/4 on, fraction - 1/2 is exact and compares
// exactly with -lo. The integer found is below 2^53 and 10^places is exact, so the division
// is the nearest double to the decimal that the text path would read back.
std::optional<double> RoundByScaling(double magnitude, int places)
{
    if (places >= static_cast<int>(std::size(ExactPowersOfTen))) return std::nullopt;
    // Near the bottom of the range the product's error might not be a double itself.
    if (magnitude != 0 && magnitude < 0x1p-900) return std::nullopt;
    const double scale = ExactPowersOfTen[places];
    const double hi = magnitude * scale;
    if (!(hi < 0x1p50)) return std::nullopt;
    const double lo = std::fma(magnitude, scale, -hi);
    const auto whole = static_cast<int64_t>(hi);   // hi is not negative: truncation is the floor
    const double fraction = hi - static_cast<double>(whole);   // exact: it only drops the integer bits
    int64_t rounded = whole;
    if (fraction >= 0.25) {
        const double aboveHalf = fraction - 0.5;   // exact for a fraction in [0.25, 1)
        if (aboveHalf > -lo || (aboveHalf == -lo && whole % 2 != 0))   // an exact half goes to even
            ++rounded;
    }
    return static_cast<double>(rounded) / scale;
}

} // namespace

double Round(double value, int places)
{
    if (!std::isfinite(value)) return value;
    if (places < 0) places = 0;
    if (places > 30) places = 30;
    // The sign goes aside as the text path does it (printf writes "-" even for -0.0 and for a
    // negative value that rounds to zero, so those come back as -0.0).
    if (const auto rounded = RoundByScaling(std::fabs(value), places))
        return std::signbit(value) ? -*rounded : *rounded;
    return RoundByText(value, places);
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
