#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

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

namespace {

// Round as the text of the exact binary value decides it: printf rounds an exact half to even,
// strtod reads the digits back to the nearest double.
double RoundThroughText(double value, int places)
{
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", places, value);
    const bool negative = buf[0] == '-';
    const double magnitude = std::strtod(negative ? buf + 1 : buf, nullptr);
    return negative ? -magnitude : magnitude;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

// Round has a quick path for ordinary magnitudes; it must give the same double, bit for bit,
// as the text of the exact value, above all next to the halves where the product by 10^places
// rounds across them.
TEST(Numbers, RoundAgreesWithTheExactTextEverywhere)
{
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> places(0, 12);
    std::uniform_int_distribution<int> ulps(-3, 3);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> power(-12, 20);
    std::vector<std::pair<double, int>> cases;
    for (int i = 0; i < 300000; ++i) {
        const int p = places(random);
        double v = 0;
        switch (i % 4) {
        case 0:   // anything, over many magnitudes
            v = unit(random) * std::pow(10.0, power(random));
            break;
        case 1: {   // a decimal half at `p` places, and the doubles next to it
            const double half = (std::floor(unit(random) * 1e6) + 0.5) / std::pow(10.0, p);
            v = half;
            for (int k = ulps(random); k != 0; k += k > 0 ? -1 : 1)
                v = std::nextafter(v, k > 0 ? INFINITY : -INFINITY);
            break;
        }
        case 2:   // exact binary halves (2.5, 0.125, ...)
            v = (std::floor(unit(random) * 4096) + 0.5) / std::pow(2.0, p);
            break;
        default:   // coordinates as the passes hold them: singles widened to doubles
            v = static_cast<float>(unit(random) * 4000 - 2000);
            break;
        }
        cases.emplace_back(i % 3 == 0 ? -v : v, p);
    }
    for (double v : {0.0, -0.0, 0.5, 1.5, 2.5, 0x1p50, 0x1p50 - 0.5, 0x1p53 + 2, 1e-300, 5e-324, 1e300, 0.35})
        for (int p : {0, 1, 2, 4, 15, 22, 23, 30})
            cases.emplace_back(v, p), cases.emplace_back(-v, p);

    int differing = 0;
    for (const auto& [v, p] : cases) {
        if (!SameBits(Round(v, p), RoundThroughText(v, p)) && ++differing <= 10)
            ADD_FAILURE() << std::hexfloat << v << " to " << p << " places: " << Round(v, p) << " instead of "
                          << RoundThroughText(v, p);
    }
    EXPECT_EQ(differing, 0);
}
