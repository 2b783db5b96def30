#include <gtest/gtest.h>

#include <cmath>

#include "platform/text.h"

using namespace cordalis::platform;

TEST(Text, TrimRemovesBlanksOnly)
{
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
}

TEST(Text, CaseFoldingCoversLatin1Letters)
{
    EXPECT_EQ(UpperCase("g01 x\xE9"), "G01 X\xC9");
    EXPECT_EQ(LowerCase("ABC\xC0\xD7"), "abc\xE0\xD7");   // the multiplication sign has no case
    EXPECT_TRUE(EqualsIgnoringCase("Actvprg1.DRW", "actvPRG1.drw"));
    EXPECT_FALSE(EqualsIgnoringCase("a.prg", "a.prg "));
}

TEST(Text, FoldedOrderPutsCaseVariantsTogether)
{
    EXPECT_TRUE(FoldedLess("apple", "Banana"));
    EXPECT_TRUE(FoldedLess("ABC", "abc"));   // same folded name: bytes decide
    EXPECT_FALSE(FoldedLess("abc", "ABC"));
    EXPECT_TRUE(FoldedLess("ab", "abc"));
}

TEST(Text, PatternsMatchIgnoringCase)
{
    struct Case { const char* name; const char* pattern; bool match; };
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
    const Case cases[] = {
        {"12.5abc", false, 12.5},   {"  -3", false, -3},      {"+4", false, 4},
        {"1.2.3", false, 1.2},      {".5", false, 0.5},       {"-.25", false, -0.25},
        {"1E3", false, 1000},       {"2d-2", false, 0.02},    {"1E", false, 1},
        {"1E+", false, 1},          {"1 000", false, 1},      {"1 000", true, 1000},
        {"- 5", true, -5},          {"abc", false, std::nullopt}, {"", false, std::nullopt},
        {"-", false, std::nullopt}, {".", false, std::nullopt},   {"5,6", false, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.text, c.skipBlanks), c.value) << c.text;
    EXPECT_TRUE(std::isinf(*LeadingNumber("1E999", false)));
    EXPECT_EQ(*LeadingNumber("1E-999", false), 0.0);
}

TEST(Text, NumberTextOfDoubles)
{
    struct Case { double value; const char* text; };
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
