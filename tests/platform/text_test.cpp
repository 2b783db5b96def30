/*
 * Checks the text helpers for trimming, case folding, wildcard patterns, number parsing, number
 * formatting and splitting into lines. Many tests are tables of input and expected result, and the
 * streamed input tells which row failed. Number formatting is checked first with chosen values and
 * then against printf's digits for 200000 generated ones. The generator has a fixed seed, so a
 * failure comes back on the next run with the same standard library.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"

using namespace cordalis::platform;

TEST(Text, TrimRemovesBlanksOnly)
{
    EXPECT_EQ(Trim("  a b  "), "a b");
    // A tab is white space too, but it stays.
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
}

TEST(Text, CaseFoldingCoversLatin1Letters)
{
    EXPECT_EQ(UpperCase("g01 x\xE9"), "G01 X\xC9");
    // Capital letters in this range fold by adding 0x20, as 0xC0 becomes 0xE0. The same step on
    // 0xD7 would give 0xF7, the division sign.
    EXPECT_EQ(LowerCase("ABC\xC0\xD7"), "abc\xE0\xD7");   // the multiplication sign has no case
    EXPECT_TRUE(EqualsIgnoringCase("Actvprg1.DRW", "actvPRG1.drw"));
    EXPECT_FALSE(EqualsIgnoringCase("a.prg", "a.prg "));
}

TEST(Text, FoldedOrderPutsCaseVariantsTogether)
{
    // By plain bytes 'B' (0x42) comes before 'a' (0x61), so this order holds only on folded text.
    EXPECT_TRUE(FoldedLess("apple", "Banana"));
    EXPECT_TRUE(FoldedLess("ABC", "abc"));   // same folded name: bytes decide
    // With the line above this makes the order strict: exactly one of the two names comes first,
    // so a sorted container keeps both.
    EXPECT_FALSE(FoldedLess("abc", "ABC"));
    EXPECT_TRUE(FoldedLess("ab", "abc"));
}

TEST(Text, PatternsMatchIgnoringCase)
{
    struct Case { const char* name; const char* pattern; bool match; };
    // "*.*" matches "anything" although that has no dot, while in "*.prm" the dot must be present,
    // so "prm" fails. A question mark stands for one character, so "?.b" does not take "ab.b".
    const Case cases[] = {
        {"Trio.PRM", "*.prm", true},   {"trio.prm.bak", "*.prm", false}, {"prm", "*.prm", false},
        {"PART1.prg", "part1.*", true}, {"PART10.prg", "PART1.*", false}, {"anything", "*.*", true},
        {"Actvprg1.drw", "Actvprg1.*", true}, {"a.b", "?.B", true},      {"ab.b", "?.b", false},
        {"x", "*", true},               {"aXbXc", "a*b*c", true},        {"abc", "a*d", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST(Text, LeadingNumber)
{
    struct Case { const char* text; bool skipBlanks; std::optional<double> value; };
    // Parsing stops at the first character that cannot continue the number, such as the second
    // point in "1.2.3". An exponent needs digits, so "1E+" gives 1, and d works like E, so "2d-2"
    // gives 0.02. Leading blanks are skipped either way, but the flag also drops blanks inside: "1
    // 000" gives 1000 with it and 1 without. Text with no digits gives no value, which differs
    // from zero.
    const Case cases[] = {
        {"12.5abc", false, 12.5},   {"  -3", false, -3},      {"+4", false, 4},
        {"1.2.3", false, 1.2},      {".5", false, 0.5},       {"-.25", false, -0.25},
        {"1E3", false, 1000},       {"2d-2", false, 0.02},    {"1E", false, 1},
        {"1E+", false, 1},          {"1 000", false, 1},      {"1 000", true, 1000},
        {"- 5", true, -5},          {"abc", false, std::nullopt}, {"", false, std::nullopt},
        {"-", false, std::nullopt}, {".", false, std::nullopt},   {"5,6", false, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.text, c.skipBlanks), c.value) << c.text;
    // A number too large gives infinity and one too small gives zero. Neither counts as text
    // without a number.
    EXPECT_TRUE(std::isinf(*LeadingNumber("1E999", false)));
    EXPECT_EQ(*LeadingNumber("1E-999", false), 0.0);
}

TEST(Text, NumberTextOfDoubles)
{
    struct Case { double value; const char* text; };
    // With 15 digits, plain notation holds for exponents from -4 to 14: 0.0001 stays " .0001", but
    // 0.00001 turns into " 1E-05" and 1e15 into " 1E+15". The zero before the point and trailing
    // zeros are dropped, so 0.1 + 0.2, rounded to 15 digits, prints as " .3".
    const Case cases[] = {
        {0, " 0"},
        {-0.0, " 0"},
        {5, " 5"},
        {-5, "-5"},
        {100, " 100"},
        {0.5, " .5"},
        {-0.25, "-.25"},
        {12.75, " 12.75"},
        {1.0 / 3, " .333333333333333"},
        {2.0 / 3, " .666666666666667"},
        {0.0001, " .0001"},
        {0.00001, " 1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {123456789012345.0, " 123456789012345"},
        {1e15, " 1E+15"},
        {1234567890123456.0, " 1.23456789012346E+15"},
        {1e100, " 1E+100"},
        {0.1 + 0.2, " .3"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText(c.value, 15), c.text) << c.value;
}

TEST(Text, NumberTextOfSingles)
{
    struct Case { float value; const char* text; };
    // With seven digits 1234567 just fits, while 12345678 has exponent 7 and is rounded to
    // 1.234568E+07. Rounding also hides the error of 0.1f, which is about 0.1000000015 as a
    // double.
    const Case cases[] = {
        {0.1f, " .1"},          {0.3f, " .3"},           {3.14159265f, " 3.141593"},
        {1234567.0f, " 1234567"}, {12345678.0f, " 1.234568E+07"}, {1e-5f, " 1E-05"},
        {-100.25f, "-100.25"},  {2.5f, " 2.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText(c.value, 7), c.text) << c.value;
}

TEST(Text, PrintedNumberHasABlankAfter)
{
    EXPECT_EQ(PrintedNumber(5, 15), " 5 ");
    EXPECT_EQ(PrintedNumber(-2.5, 15), "-2.5 ");
    EXPECT_EQ(PrintedNumber(0.5f, 7), " .5 ");
}

namespace {

// NumberText as printf's "%.*e" lays out the digits, for the comparison below.
std::string NumberTextThroughPrintf(double value, int digits)
{
    // These values go through NumberText itself, so the comparison says nothing about them.
    if (value == 0 || !std::isfinite(value)) return NumberText(value, digits);
    char buf[64];
    // One digit stands before the point, so digits - 1 decimals give the wanted count. 12.75 with
    // 4 digits becomes "1.275e+01". The sign is left out here and put in front below.
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(value));
    std::string mantissa;
    const char* p = buf;
    for (; *p != 'e'; ++p)
        if (*p != '.') mantissa.push_back(*p);
    // p stands on the 'e', and atoi reads the sign after it, so "+01" gives 1.
    const int exponent = std::atoi(p + 1);
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    std::string out = value < 0 ? "-" : " ";
    if (exponent < -4 || exponent >= digits) {
        out += mantissa.substr(0, 1);
        if (mantissa.size() > 1) out += "." + mantissa.substr(1);
        std::string e = std::to_string(std::abs(exponent));
        out += (exponent < 0 ? "E-" : "E+") + std::string(e.size() < 2 ? "0" : "") + e;
    } else if (exponent >= 0) {
        // For 12.75 the mantissa is "1275" and the exponent 1, so two digits go before the point.
        // For 100 the mantissa is "1" and intLen 3, so two zeros are added.
        const std::size_t intLen = static_cast<std::size_t>(exponent) + 1;
        out += mantissa.size() <= intLen ? mantissa + std::string(intLen - mantissa.size(), '0')
                                         : mantissa.substr(0, intLen) + "." + mantissa.substr(intLen);
    } else {
        // Exponent -4 gives three zeros, so 0.0001 becomes ".0001".
        out += "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
    }
    return out;
}

} // namespace

// The digits must be printf's to the last one, above all where a value lies on or next to a
// half of the last digit kept (ties go to the even digit on the exact binary value).
TEST(Text, NumberTextAgreesWithPrintfEverywhere)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> power(-30, 30);
    std::uniform_int_distribution<int> bits(0, 63);
    std::vector<std::pair<double, int>> cases;
    for (int i = 0; i < 200000; ++i) {
        // The cycles of 17, 5 and 2 share no factor, so every kind of value meets every digit
        // count from 1 to 17 with both signs.
        const int digits = 1 + i % 17;
        double v = 0;
        switch (i % 5) {
        case 0: v = unit(random) * std::pow(10.0, power(random)); break;
        case 1: v = static_cast<float>(unit(random) * 4000 - 2000); break;
        // A half divided by a power of two is exact in binary, so real ties occur here: 2.5 kept
        // to one digit must give 2, not 3.
        case 2: v = (std::floor(unit(random) * 100000) + 0.5) / std::pow(2.0, bits(random) % 12); break;
        // Values kept to a few decimals, as the passes print them: their shortest text is short.
        case 3: v = std::round(unit(random) * std::pow(10.0, 3 + bits(random) % 12)) / std::pow(10.0, bits(random) % 8); break;
        default: {   // any bit pattern that is a finite number
            // Random bits reach very large and very small exponents that the other kinds miss.
            // memcpy moves them without breaking the aliasing rules.
            uint64_t b = random();
            std::memcpy(&v, &b, sizeof v);
            if (!std::isfinite(v)) v = 1;
            break;
        }
        }
        cases.emplace_back(i % 2 ? -v : v, digits);
    }
    int differing = 0;
    for (const auto& [v, digits] : cases) {
        const std::string expected = NumberTextThroughPrintf(v, digits);
        // The count goes up only on a mismatch, and only the first ten are printed, so a general
        // error does not flood the log.
        if (NumberText(v, digits) != expected && ++differing <= 10)
            ADD_FAILURE() << std::hexfloat << v << " with " << digits << " digits: " << NumberText(v, digits)
                          << " instead of " << expected;
    }
    EXPECT_EQ(differing, 0);
}

// Lines with more than blanks, trimmed, whatever ends them; the last needs no end.
TEST(Text, FilledLinesAreTrimmedAndEmptyOnesLeftOut)
{
    std::vector<std::string> lines;
    // "\n\r" is a line end, an empty line and another line end, and the empty line is left out.
    // Each view is copied into a string at once, so the list does not depend on the view staying
    // valid.
    ForEachFilledLine("  G00 X1 \r\n\r\n   \nG01\rM30\n\r  last  ",
                      [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(lines, (std::vector<std::string>{"G00 X1", "G01", "M30", "last"}));
    lines.clear();
    ForEachFilledLine(" \r\n ", [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(TrimView("  a b  "), "a b");
    EXPECT_EQ(TrimView("   "), "");
}
