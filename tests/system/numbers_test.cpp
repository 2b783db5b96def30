#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "system/numbers.h"

using namespace cordalis::sys;

TEST(Numbers, ValReadsTheLeadingNumber)
{
    struct Case { const char* text; double value; };
    const Case cases[] = {
        {"50", 50},        {" 1 000 ", 1000},  {"-12.5mm", -12.5}, {"1.2.3", 1.2},  {"3E2", 300},
        {"2.5D-1", 0.25},  {"abc", 0},         {"", 0},            {"- 4", -4},     {".75", 0.75},
        {"+8", 8},         {"1e", 1},          {"12,5", 12},
    };
    for (const auto& c : cases) EXPECT_EQ(Val(c.text), c.value) << c.text;
    EXPECT_EQ(ValOrNone("abc"), std::nullopt);
    EXPECT_EQ(ValOrNone(" 7 "), 7.0);
}

TEST(Numbers, StrOfEachWidth)
{
    EXPECT_EQ(Str(0.5), " .5");
    EXPECT_EQ(Str(-0.25), "-.25");
    EXPECT_EQ(Str(0.1f), " .1");          // a single keeps its 7 digits, not the double's 15
    EXPECT_EQ(Str(static_cast<double>(0.1f)), " .100000001490116");
    EXPECT_EQ(Str(12345678.0f), " 1.234568E+07");
    EXPECT_EQ(Str(12345678.0), " 12345678");
    EXPECT_EQ(Str(0.00001), " 1E-05");
    EXPECT_EQ(Str(int32_t{-2147483647 - 1}), "-2147483648");
    EXPECT_EQ(Str(int16_t{32767}), " 32767");
    EXPECT_EQ(Str(-0.0), " 0");
}

TEST(Numbers, RoundHalvesToEven)
{
    struct Case { double value; int places; double rounded; };
    const Case cases[] = {
        {2.5, 0, 2},      {3.5, 0, 4},     {-2.5, 0, -2},   {-3.5, 0, -4},  {0.25, 1, 0.2},
        {0.35, 1, 0.3},   // 0.35 is stored just below the half
        {0.125, 2, 0.12}, {0.375, 2, 0.38}, {1.23456789, 4, 1.2346}, {12.5, 2, 12.5}, {2.6, 0, 3},
        {-0.004, 2, 0},   {1e20, 2, 1e20}, {5, -1, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(Round(c.value, c.places), c.rounded) << c.value << " " << c.places;
    EXPECT_TRUE(std::signbit(Round(-0.004, 2)));   // negative zero, which Str prints as "0"
    EXPECT_TRUE(std::isnan(Round(std::nan(""), 2)));
}

TEST(Numbers, FixTruncatesTowardZero)
{
    EXPECT_EQ(Fix(2.9), 2);
    EXPECT_EQ(Fix(-2.9), -2);
    EXPECT_EQ(Fix(0.5), 0);
}

TEST(Numbers, IntegerConversionRoundsAndReportsOverflow)
{
    EXPECT_EQ(ToInt16(2.5), int16_t{2});
    EXPECT_EQ(ToInt16(3.5), int16_t{4});
    EXPECT_EQ(ToInt16(-2.5), int16_t{-2});
    EXPECT_EQ(ToInt16(32767.4), int16_t{32767});
    EXPECT_EQ(ToInt16(32767.5), std::nullopt);   // rounds to 32768
    EXPECT_EQ(ToInt16(-32768.5), int16_t{-32768});
    EXPECT_EQ(ToInt16(-32769), std::nullopt);
    EXPECT_EQ(ToInt16(std::nan("")), std::nullopt);
    EXPECT_EQ(ToInt16(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(ToInt32(2147483647.0), int32_t{2147483647});
    EXPECT_EQ(ToInt32(2147483647.5), std::nullopt);
    EXPECT_EQ(ToInt32(-2147483648.0), int32_t{-2147483647 - 1});
    EXPECT_EQ(ToInt32(1e10), std::nullopt);
    EXPECT_EQ(FixToInt16(32767.9), int16_t{32767});
    EXPECT_EQ(FixToInt16(-32768.9), int16_t{-32768});
    EXPECT_EQ(FixToInt16(32768.0), std::nullopt);
    EXPECT_EQ(FixToInt32(-2.9), int32_t{-2});
    EXPECT_EQ(FixToInt32(3e9), std::nullopt);
}
