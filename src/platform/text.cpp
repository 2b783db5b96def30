/*
 * Works on single bytes as Latin-1 characters, so folding never changes a text's length and no
 * locale takes part. The comparisons and the wildcard match fold byte by byte through LowerByte
 * and build no folded copies. Number reading first rewrites the text into a form from_chars
 * accepts, then converts it. Number printing goes the other way: to_chars gives digits and a
 * decimal exponent, and AppendNumberText lays them out again in the files' own form. NumberText
 * and PrintedNumber are thin layers over it.
 */
#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace cordalis::platform {

std::string Trim(std::string_view text)
{
    size_t b = text.find_first_not_of(' ');
    // Leaving here keeps npos out of the length below. For "  ab " b is 2 and e is 3, which gives
    // 2 characters.
    if (b == std::string_view::npos) return {};
    size_t e = text.find_last_not_of(' ');
    return std::string(text.substr(b, e - b + 1));
}

std::string_view TrimView(std::string_view text)
{
    const size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

std::string TrimLeft(std::string_view text)
{
    size_t b = text.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(text.substr(b));
}

std::string TrimRight(std::string_view text)
{
    size_t e = text.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(text.substr(0, e + 1));
}

namespace {

unsigned char LowerByte(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    // Accented capitals stand 32 below their small letters, as in ASCII. 0xD7 is the
    // multiplication sign and has no case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    return c;
}

unsigned char UpperByte(unsigned char c)
{
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    // 0xF7 is the division sign. 0xFF stays as it is, since its capital is not in Latin-1 and
    // 0xDF, 32 below, is another letter.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    return c;
}

} // namespace

std::string UpperCase(std::string_view text)
{
    std::string out(text);
    for (auto& c : out) c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
    return out;
}

std::string LowerCase(std::string_view text)
{
    std::string out(text);
    for (auto& c : out) c = static_cast<char>(LowerByte(static_cast<unsigned char>(c)));
    return out;
}

std::string FoldCase(std::string_view text) { return LowerCase(text); }

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // Folding maps one byte to one byte, so texts of different length can never be equal.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerByte(static_cast<unsigned char>(a[i])) != LowerByte(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool FoldedLess(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = LowerByte(static_cast<unsigned char>(a[i]));
        unsigned char cb = LowerByte(static_cast<unsigned char>(b[i]));
        // The bytes are compared unsigned, so accented letters come after the ASCII ones.
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // Same name ignoring case: the byte order decides ("ABC" before "abc").
    return a < b;
}

bool MatchesPattern(std::string_view name, std::string_view pattern)
{
    if (pattern == "*.*" || pattern == "*") return true;
    // Iterative matching with one back-track point for the last "*".
    size_t n = 0, p = 0;
    // starP is the place of the last "*" in the pattern, npos before the first one. starN is where
    // in the name the text after that "*" is currently tried.
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // Tested before the literal comparison, so that a "*" in the pattern stays a wildcard even
        // where the name itself holds a "*".
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' ||
                    LowerByte(static_cast<unsigned char>(pattern[p])) ==
                        LowerByte(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // A mismatch lets the last "*" take one character more and tries again behind it. For
            // "aab" against "*ab", the "b" fails on the second "a", so starN becomes 1 and "ab"
            // then matches. Earlier stars need no second try, because the last one can take up
            // whatever they would have.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up, so the pattern may have only stars left: "ab" does not match "ab?".
    return p == pattern.size();
}

std::optional<double> LeadingNumber(std::string_view text, bool skipBlanks)
{
    std::string s;
    s.reserve(text.size());
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    for (; i < text.size(); ++i) {
        if (skipBlanks && text[i] == ' ') continue;
        s.push_back(text[i]);
    }

    // Gather the number in a normalised form that from_chars reads: no "+", "e" for the
    // exponent.
    std::string num;
    size_t k = 0;
    bool negative = false;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) {
        negative = s[k] == '-';
        ++k;
    }
    std::string intDigits, fracDigits;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') intDigits.push_back(s[k++]);
    if (k < s.size() && s[k] == '.') {
        ++k;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') fracDigits.push_back(s[k++]);
    }
    // "5." and ".5" pass, while "", "-" and "." have no digit and give nullopt.
    if (intDigits.empty() && fracDigits.empty()) return std::nullopt;

    long long exponent = 0;
    bool hasExponent = false;
    if (k < s.size() && (s[k] == 'E' || s[k] == 'e' || s[k] == 'D' || s[k] == 'd')) {
        size_t m = k + 1;
        bool expNegative = false;
        if (m < s.size() && (s[m] == '+' || s[m] == '-')) {
            expNegative = s[m] == '-';
            ++m;
        }
        // An exponent letter without digits is no exponent: "5E" and "5E+" both read as 5.
        if (m < s.size() && s[m] >= '0' && s[m] <= '9') {
            hasExponent = true;
            while (m < s.size() && s[m] >= '0' && s[m] <= '9') {
                // The exponent stops growing at six digits, so a long row of them cannot overflow.
                // The value is far out of a double's range by then, unless as many digits stand
                // before it.
                if (exponent < 100000) exponent = exponent * 10 + (s[m] - '0');
                ++m;
            }
            if (expNegative) exponent = -exponent;
        }
    }

    // ".5D2" becomes "0.5e2" and reads as 50.
    num = (intDigits.empty() ? std::string("0") : intDigits);
    if (!fracDigits.empty()) num += "." + fracDigits;
    if (hasExponent) num += "e" + std::to_string(exponent);

    double value = 0;
    auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), value);
    (void)ptr;
    // from_chars leaves value untouched in this case and does not tell which end of the range was
    // passed.
    if (ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero: decide by the magnitude, i.e. the
        // position of the first significant digit.
        std::string all = intDigits + fracDigits;
        size_t firstNonZero = all.find_first_not_of('0');
        if (firstNonZero == std::string::npos) {
            value = 0;
        } else {
            // "1E400" gives 1 - 0 + 400 = 401, hence infinity. ".001E-400" gives 0 - 2 - 400 =
            // -402, hence zero.
            long long magnitude = static_cast<long long>(intDigits.size()) -
                                  static_cast<long long>(firstNonZero) + exponent;
            value = magnitude > 0 ? HUGE_VAL : 0.0;
        }
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    // The sign was kept out of num and is put on last, so it holds for infinity and zero as well.
    return negative ? -value : value;
}

void AppendNumberText(std::string& out, double value, int digits)
{
    // The upper limit also keeps the digits within mantissa below.
    if (digits < 1) digits = 1;
    if (digits > 17) digits = 17;
    if (std::isnan(value)) {
        out += " NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : " Infinity";
        return;
    }
    if (value == 0) {   // also negative zero
        out += " 0";
        return;
    }

    // The value rounded to `digits` significant digits on its exact binary expansion, an exact
    // half to the even digit, as d.ddddde[+-]xx. Up to 15 digits, the shortest text that reads
    // back as the same double is that rounding whenever it has no more digits than asked for:
    // a normal double lies closer to it than half a step of the 15th digit, so no other value
    // of that many digits is nearer. It is the quick way for the values the passes print,
    // which are kept to a few decimals; any other value is rounded digit by digit.
    const double magnitude = std::fabs(value);
    char buf[64];
    std::to_chars_result printed{};
    bool shortest = false;
    // Values below the smallest normal double are left out because their shortest text can hold
    // fewer digits than the rounding: the smallest one is "5e-324" in short, but starts 4.94 when
    // rounded to 15 digits.
    if (digits <= 15 && magnitude >= std::numeric_limits<double>::min()) {
        printed = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
        const char* e = std::find(buf, printed.ptr, 'e');
        // The characters before "e" are the digits, plus a point when there is more than one:
        // "2.5e+00" has 3 characters and so 2 digits.
        const auto significant = static_cast<int>(e - buf) - (e - buf > 1 ? 1 : 0);
        shortest = significant <= digits;
    }
    // The precision counts digits after the point, hence one less than digits: 2/3 with 7 gives
    // "6.666667e-01".
    if (!shortest)
        printed = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, digits - 1);
    const char* e = std::find(buf, printed.ptr, 'e');
    int exponent = 0;
    if (e != printed.ptr) {
        const char* p = e + 1;
        const bool negativeExponent = *p == '-';
        if (*p == '+' || *p == '-') ++p;
        for (; p != printed.ptr; ++p) exponent = exponent * 10 + (*p - '0');
        if (negativeExponent) exponent = -exponent;
    }
    // The significant digits without the point and without trailing zeros (at least one).
    char mantissa[24];
    // A float 0.1 widened to double and rounded to 7 digits is "1.000000e-01", which leaves the
    // single digit "1".
    std::size_t count = 0;
    for (const char* p = buf; p != e; ++p) {
        if (*p != '.') mantissa[count++] = *p;
    }
    while (count > 1 && mantissa[count - 1] == '0') --count;
    const std::string_view digitsText(mantissa, count);

    out += value < 0 ? '-' : ' ';
    // The exponent is the one after rounding. 9999999.6 with 7 digits rounds up to 1e+07, so it
    // takes the exponent form " 1E+07".
    if (exponent < -4 || exponent >= digits) {
        out += digitsText[0];
        if (count > 1) {
            out += '.';
            out += digitsText.substr(1);
        }
        out += exponent < 0 ? "E-" : "E+";
        const int power = exponent < 0 ? -exponent : exponent;
        // The exponent has at least two digits, as in "E-05".
        if (power < 10) out += '0';
        char powerText[8];
        const auto end = std::to_chars(powerText, powerText + sizeof powerText, power).ptr;
        out.append(powerText, end);
    } else if (exponent >= 0) {
        // For 1200 the digits are "12" and the exponent 3, so intLen is 4 and two zeros follow.
        // For 12.5 they are "125" and 1, and the point goes in after two digits.
        const std::size_t intLen = static_cast<std::size_t>(exponent) + 1;
        if (count <= intLen) {
            out += digitsText;
            out.append(intLen - count, '0');
        } else {
            out += digitsText.substr(0, intLen);
            out += '.';
            out += digitsText.substr(intLen);
        }
    } else {
        // For 0.025 the digits are "25" and the exponent -2, so one zero goes in: ".025".
        out += '.';
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digitsText;
    }
}

std::string NumberText(double value, int digits)
{
    std::string out;
    // The longest text has 24 characters: a sign, 17 digits, a point and an exponent such as
    // "E-308".
    out.reserve(32);
    AppendNumberText(out, value, digits);
    return out;
}

std::string PrintedNumber(double value, int digits) { return NumberText(value, digits) + " "; }

} // namespace cordalis::platform
