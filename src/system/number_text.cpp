#include "system/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/text.h"
#include "system/numbers.h"

namespace cordalis::sys {

namespace {

std::string FormatWithDigits(double value, int16_t places, int digits)
{
    std::string t;
    if (places < 0) {
        AppendPlainNumber(t, value, digits);
        return t;
    } else {
        int p = std::min<int>(places, 6);
        double r = Round(value, p);
        if (digits == 7) r = static_cast<double>(static_cast<float>(r));
        t = platform::Trim(platform::NumberText(r, digits));
        if (t.find("E-") != std::string::npos || t.find("D-") != std::string::npos) t = "0";
        if (t.find_first_of("ED") != std::string::npos) {
            // A value too large for the plain form keeps its exponent; cutting its digits after
            // the point would lose the exponent.
            if (t.find('.') == std::string::npos) t += "." + std::string(static_cast<size_t>(p), '0');
            if (p == 0 && t.back() == '.') t.pop_back();
            return t;
        }
        if (t.find('.') == std::string::npos) t += ".000000";
        else if (t.front() == '.') t = "0" + t + "000000";
        else t += "000000";
        size_t point = t.find('.');
        t = p == 0 ? t.substr(0, point) : t.substr(0, point + 1 + static_cast<size_t>(p));
    }
    if (!t.empty() && t.front() == '.') t = "0" + t;
    else if (t.size() >= 2 && t[0] == '-' && t[1] == '.') t = "-0" + t.substr(1);
    return t;
}

} // namespace

namespace {

// The plain text of a value that is the nearest double to a decimal of at most four places
// and under 10^9 (every coordinate and setting of a table row, rounded to 4 decimals, and
// every whole feed): that decimal, written without trailing zeros, is its shortest text, and
// no other decimal of as few digits reads back as the same double, so the general path would
// print the same. False for any other value, which goes the general way.
bool AppendFourPlaceNumber(std::string& out, double value, int digits)
{
    constexpr double Scale = 1e4;
    const double magnitude = std::fabs(value);
    if (!(magnitude < 1e9) || magnitude == 0)
        return false;
    const auto scaled = static_cast<int64_t>(std::nearbyint(magnitude * Scale));
    if (static_cast<double>(scaled) / Scale != magnitude)
        return false;
    int64_t whole = scaled / 10000;
    int64_t fraction = scaled % 10000;
    int places = 4;
    while (places > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --places;
    }
    char text[32];
    char* end = text + sizeof text;
    char* p = end;
    for (int k = 0; k < places; ++k, fraction /= 10)
        *--p = static_cast<char>('0' + fraction % 10);
    if (places > 0)
        *--p = '.';
    do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    // As many significant digits as the general path keeps, or it decides.
    int significant = 0;
    bool leading = true;
    for (const char* q = p; q != end; ++q) {
        if (*q == '.' || (leading && *q == '0'))
            continue;
        leading = false;
        ++significant;
    }
    if (significant > digits)
        return false;
    if (value < 0)
        out += '-';
    out.append(p, end);
    return true;
}

} // namespace

void AppendPlainNumber(std::string& out, double value, int digits)
{
    if (AppendFourPlaceNumber(out, value, digits))
        return;
    const std::size_t at = out.size();
    platform::AppendNumberText(out, value, digits);
    if (out[at] == ' ') out.erase(at, 1);
    if (out.find("E-", at) != std::string::npos) {
        out.resize(at);
        out += '0';
    } else if (out[at] == '.') {
        out.insert(at, 1, '0');
    } else if (out[at] == '-' && out.size() > at + 1 && out[at + 1] == '.') {
        out.insert(at + 1, 1, '0');
    }
}

std::string FormatNumber(double value, int16_t places) { return FormatWithDigits(value, places, 15); }

std::string FormatNumber(float value, int16_t places)
{
    return FormatWithDigits(static_cast<double>(value), places, 7);
}

std::string FormatNumber(int32_t value, int16_t places)
{
    return FormatWithDigits(static_cast<double>(value), places, 15);
}

std::string IntToText(int16_t value) { return std::to_string(value); }

std::string LongToText(int32_t value) { return std::to_string(value); }

std::string ZeroPad(int16_t n, int16_t width)
{
    if (width < 1) return {};
    std::string t = std::string(static_cast<size_t>(width), '0') + IntToText(n);
    return t.substr(t.size() - static_cast<size_t>(width));
}


bool IsTenOrMore(int16_t n) { return n >= 10; }
bool IsOneToNine(int16_t n) { return n >= 1 && n <= 9; }
bool IsTwentyOrMore(int16_t n) { return n >= 20; }

} // namespace cordalis::sys
