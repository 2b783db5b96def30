/*
 * Checks the number, angle, text, key-filter, path and file helpers, mostly by running tables of
 * inputs against expected results. Some helpers share state between calls: EvaluateError describes
 * the latest evaluation, SetScreens installs the object that receives beeps, and Paths() holds
 * directories that SetInstallRoot derives and a test may overwrite. Tests that touch the screens
 * or the paths put them back, the file tests through the UtilityFiles fixture, so the order in
 * which tests run does not matter to them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>
#include <cstdio>
#include <random>

#include "platform/drives.h"
#include "support/test_dir.h"
#include "system/number_text.h"
#include "system/numbers.h"
#include "system/paths.h"
#include "system/screen_services.h"
#include "system/utility.h"

using namespace cordalis::sys;
using cordalis::test::ReadBytes;
using cordalis::test::TempDir;
using cordalis::test::WriteBytes;

TEST(EvaluateArithmetic, StrictlyLeftToRightWithBrackets)
{
    struct Case { const char* text; double value; };
    // Operators have no precedence: 2+3*4 is (2+3)*4 = 20. A bracket is replaced by its value in
    // the text, so (1+2)(3) becomes 33. Letters and blanks drop out, which turns 1E5 into 15. In
    // 3+*2 the later operator counts, giving 6, whereas a minus after an operator is a sign. A
    // bracket worth 0.000004 counts as 0, but 0.00001 survives.
    const Case cases[] = {
        {"3+4*2", 14},     {"2+3*4", 20},       {"10-2-3", 5},    {"2*(3-5)", -4},   {"-(3)", -3},
        {"10/4", 2.5},     {"1 000", 1000},     {"3+", 3},        {"+5", 5},         {"3*-2", -6},
        {"--3", 3},        {"1E5", 15},         {"(1+2)(3)", 33}, {"((2))", 2},      {"2*(1+(3*2))", 14},
        {"X10.5", 10.5},   {"3+*2", 6},         {"2-(0-2)", 4},   {"1.5.5", 1.5},    {"(0.00001)*100000", 1},
        {"(0.000004)*100000", 0},   {"(10000000000*1000000000)/1000000000", 10000000000},
        {"(2/3)*3", 2},    {"0", 0},          {"-(3-5)", 2},    {"3--2", 5},       {"---3", -3},
    };
    for (const auto& c : cases) {
        auto v = EvaluateArithmetic(c.text);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_NEAR(*v, c.value, 1e-12) << c.text;
        EXPECT_FALSE(EvaluateError()) << c.text;
    }
}

TEST(EvaluateArithmetic, NoValueAndTheErrorFlag)
{
    // Failure shows in two ways, an empty result and the error flag. A lone sign or point holds no
    // number, and 4/(2-2) finds its zero divisor only after the bracket is worked out.
    for (const char* text : {"5/0", "(1+2", "1+2)", "", "abc", "()", "2*()", ")3(", "4/(2-2)", "-", "."}) {
        EXPECT_EQ(EvaluateArithmetic(text), std::nullopt) << text;
        EXPECT_TRUE(EvaluateError()) << text;
    }
    EXPECT_EQ(EvaluateArithmetic("0/5"), 0.0);   // only a zero divisor fails
    // This call follows a run of failures, so it also shows that a success clears the flag.
    EXPECT_FALSE(EvaluateError());
}

TEST(EvaluateArithmetic, NestingIsBoundedAndLongTextsTakeOnePass)
{
    // The brackets surround 1+1, so the value is 2 at whatever depth is accepted and only the
    // nesting varies.
    const auto nested = [](int depth) {
        return std::string(static_cast<size_t>(depth), '(') + "1+1" + std::string(static_cast<size_t>(depth), ')');
    };
    // The limit itself is still accepted; one bracket more fails as TooDeep. The 80000 levels
    // further down must come back as an ordinary failure too, without using up the stack.
    EXPECT_EQ(EvaluateArithmetic(nested(MaxBracketDepth)), 2.0);
    const ArithmeticResult deep = EvaluateArithmeticWithCause(nested(MaxBracketDepth + 1));
    EXPECT_EQ(deep.Value, std::nullopt);
    EXPECT_EQ(deep.Failure, ArithmeticFailure::TooDeep);
    EXPECT_EQ(EvaluateArithmetic(nested(80000)), std::nullopt);
    EXPECT_TRUE(EvaluateError());

    // A megabyte of bracket pairs side by side: each value takes the place of its bracket.
    std::string wide;
    // Rewriting the whole text for each bracket would copy some 800000 characters 200000 times, so
    // this line would show up as a very slow test.
    for (int i = 0; i < 200000; ++i) wide += "+(1)";
    EXPECT_EQ(EvaluateArithmetic(wide), 200000.0);

    struct Case { const char* text; ArithmeticFailure failure; };
    // A double ends near 1.8e308, so 400 nines cannot be held as a finite number.
    const std::string huge = std::string(400, '9');
    const Case failures[] = {
        {"5/0", ArithmeticFailure::DivisionByZero}, {"(1", ArithmeticFailure::Unbalanced},
        {"1)", ArithmeticFailure::Unbalanced},      {"()", ArithmeticFailure::NoNumber},
        {"abc", ArithmeticFailure::NoNumber},       {huge.c_str(), ArithmeticFailure::NotFinite},
    };
    for (const auto& c : failures) EXPECT_EQ(EvaluateArithmeticWithCause(c.text).Failure, c.failure) << c.text;
    // Each factor is about 1e200 and finite by itself; only the product, near 1e400, overflows.
    // The check therefore has to cover results as well as the numbers read.
    const std::string squared = "(" + std::string(200, '9') + ")*" + std::string(200, '9');
    EXPECT_EQ(EvaluateArithmeticWithCause(squared).Failure, ArithmeticFailure::NotFinite);
}

TEST(FormatNumber, Places)
{
    struct Case { double value; int16_t places; const char* text; };
    // Places of -1 writes the number as it is, and other values fix the decimals. Halves go to the
    // even neighbour: 2.5 gives 2, 3.5 gives 4 and 0.25 to one place gives 0.2. At most six
    // decimals are kept, even when nine are asked for. A value that rounds to zero loses its sign,
    // as -0.004 does. The zeros are added to the finished text, so 1e20 becomes 1E+20.00.
    const Case cases[] = {
        {2.5, 0, "2"},        {3.5, 0, "4"},          {0.5, -1, "0.5"},      {-0.5, -1, "-0.5"},
        {12, 3, "12.000"},    {1.23456789, 9, "1.234568"}, {0.00001, -1, "0"}, {0.0001, -1, "0.0001"},
        {1.5, 2, "1.50"},     {3, 2, "3.00"},         {0.25, 1, "0.2"},      {0.000001, 2, "0.00"},
        {1e20, 2, "1E+20.00"}, {-0.004, 2, "0.00"},   {-0.5, 2, "-0.50"},    {12.5, 2, "12.50"},
        {3.999, 2, "4.00"},   {-12.345, -1, "-12.345"}, {1.0 / 3, -1, "0.333333333333333"},
        {1.5e20, 2, "1.5E+20"}, {-3, 0, "-3"},        {0, -1, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.places), c.text) << c.value << " " << c.places;
    EXPECT_EQ(FormatNumber(0.1f, -1), "0.1");              // a single prints its own digits
    // A single carries seven digits: 123456.79 is written as 123456.8 and then filled up to two
    // places.
    EXPECT_EQ(FormatNumber(123456.789f, 2), "123456.80");  // ...also after rounding
    EXPECT_EQ(FormatNumber(int32_t{42}, 1), "42.0");
}

// A table row's numbers: every value that rounding to a few places leaves, and values beside
// them, as a double (15 digits) and as a single (7 digits), against the digits that printf
// rounds the exact binary value to, without trailing zeros.
TEST(FormatNumber, PlainNumbersOfRowsAreTheirRoundedDigits)
{
    // The fixed seed gives the same values on each run, so a reported difference can be
    // reproduced.
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> spread(-2e10, 2e10);
    std::vector<std::pair<double, int>> cases;
    for (int i = 0; i < 200000; ++i) {
        // The divisor runs from 1 to 1e10, which spreads the magnitudes. Four values in five are
        // then rounded to 0 to 3 places and the fifth stays raw. As 11 and 5 share no factor, each
        // scale meets each kind of rounding.
        const double raw = spread(random) / std::pow(10.0, static_cast<double>(i % 11));
        const double v = i % 5 == 4 ? raw : Round(raw, i % 5);
        cases.emplace_back(v, 15);
        cases.emplace_back(static_cast<double>(static_cast<float>(v)), 7);
    }
    // These sit on edges: 0.30000000000000004 must shrink to 0.3 at 15 digits, 3000 must keep the
    // zeros before its point, and runs of nines test the carry.
    for (double v : {0.0001, 0.5, 999999999.9999, 999999999.99995, 1e9, 123456789.0001, 0.30000000000000004, 3000.0})
        for (int d : {7, 15})
            cases.emplace_back(v, d), cases.emplace_back(-v, d);
    int differing = 0;
    for (const auto& [v, digits] : cases) {
        const double magnitude = std::fabs(v);
        // Outside this range the %g format of printf may switch to an exponent, so its text would
        // be no yardstick here.
        if (magnitude < 1e-4 || magnitude >= std::pow(10.0, digits))
            continue;   // written as 0 or with an exponent: the cases of FormatNumber.Places
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.*g", digits, v);
        std::string text;
        AppendPlainNumber(text, v, digits);
        // The count rises only on a mismatch, because the comparison comes first. Ten are printed
        // in detail, and the check after the loop covers the rest.
        if (text != expected && ++differing <= 10)
            ADD_FAILURE() << std::hexfloat << v << " (" << digits << " digits): " << text << " instead of " << expected;
    }
    EXPECT_EQ(differing, 0);
    std::string text = "X";
    for (double v : {-0.0, 0.00001, -0.00001})
        AppendPlainNumber(text, v, 15);
    // The X shows that the function appends to the text and does not replace it. Negative zero and
    // values too small to show each add a plain 0.
    EXPECT_EQ(text, "X000");
}

TEST(NumberTexts, IntegersPaddingAndWidths)
{
    EXPECT_EQ(IntToText(-5), "-5");
    EXPECT_EQ(IntToText(12), "12");
    // The lowest 32-bit number is written as a subtraction because 2147483648 does not fit an int
    // before the minus is applied.
    EXPECT_EQ(LongToText(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(ZeroPad(7, 2), "07");
    // Too wide a number keeps its last digits, so 125 in two places is 25. PadRight instead trims
    // the text, then cuts or fills it at the end; a width of zero or less leaves nothing.
    EXPECT_EQ(ZeroPad(125, 2), "25");
    EXPECT_EQ(ZeroPad(5, 0), "");
    EXPECT_EQ(PadRight("  ab ", 4), "ab  ");
    EXPECT_EQ(PadRight("abcdef", 3), "abc");
    EXPECT_EQ(PadRight("x", -1), "");
}

TEST(Angles, NormaliseAndConvert)
{
    EXPECT_EQ(NormaliseAngle(-30), 330);
    EXPECT_EQ(NormaliseAngle(720), 0);
    EXPECT_EQ(NormaliseAngle(360), 0);
    EXPECT_EQ(NormaliseAngle(-1e-20), 0);   // 360 after the addition, then brought back
    // Taking off 360 again and again would not change 1e300, since a double that large cannot
    // resolve such a step. The reduction must work another way.
    EXPECT_GE(NormaliseAngle(1e300), 0);    // a huge angle ends
    EXPECT_LT(NormaliseAngle(1e300), 360);
    EXPECT_DOUBLE_EQ(RadToDeg(3.14159265), 180);
    EXPECT_NE(RadToDeg(3.141592653589793), 180);   // the system's own pi, not the full constant
}

TEST(Angles, PolarAndBack)
{
    struct Case { double dx, dy, length, angle; };
    // Angles run counter-clockwise from the positive x axis, from 0 up to but not including 360.
    // The axes are listed apart from the quadrants because dy/dx fails or loses the direction
    // there, and a zero vector gets angle 0.
    const Case cases[] = {
        {-1, 0, 1, 180}, {0, -1, 1, 270}, {1, -1, std::sqrt(2.0), 315}, {0, 0, 0, 0},
        {1, 0, 1, 0},    {0, 2, 2, 90},   {-1, 1, std::sqrt(2.0), 135}, {-1, -1, std::sqrt(2.0), 225},
        {1, 1, std::sqrt(2.0), 45},
    };
    for (const auto& c : cases) {
        double length, angle;
        XYToPolar(c.dx, c.dy, length, angle);
        EXPECT_DOUBLE_EQ(length, c.length);
        // The shortened pi shifts an angle by up to a few ten-millionths of a degree, so this
        // tolerance is wider than the one for the length.
        EXPECT_NEAR(angle, c.angle, 1e-6) << c.dx << "," << c.dy;
    }
    double dx, dy;
    PolarToXY(2, -270, dx, dy);   // normalised to 90
    EXPECT_NEAR(dx, 0, 1e-8);
    EXPECT_NEAR(dy, 2, 1e-12);
    float fl, fa;
    XYToPolar(0.0, -3.0, fl, fa);
    EXPECT_EQ(fl, 3.0f);
    EXPECT_EQ(fa, 270.0f);
}

TEST(Angles, RotatePointTurnsCounterClockwise)
{
    double x = 2, y = 1;
    // The point lies at (1,0) from the centre. A quarter turn makes that (0,1), and adding the
    // centre back gives (1,2).
    RotatePoint(1, 1, x, y, 90);
    EXPECT_NEAR(x, 1, 1e-8);
    EXPECT_NEAR(y, 2, 1e-8);
    float fx = 0, fy = 0;   // the centre itself stays
    RotatePoint(0, 0, fx, fy, 45);
    EXPECT_EQ(fx, 0.0f);
    EXPECT_EQ(fy, 0.0f);
}

TEST(Points, InsideBoxSwapsAndHelpers)
{
    EXPECT_TRUE(InsideBox(0, 0, 10, 5, 10, 5));   // on a corner
    EXPECT_TRUE(InsideBox(10, 5, 0, 0, 3, 2));    // corners in either order
    EXPECT_FALSE(InsideBox(10, 5, 0, 0, 3, 6));
    EXPECT_FALSE(InsideBox(0, 0, 10, 5, -0.001, 1));

    // CopyPoint takes this local struct, so it depends only on the members X, Y and Z and not on a
    // particular point type.
    struct P { float X, Y, Z; };
    P a{1, 2, 3}, b{};
    CopyPoint(a, b);
    EXPECT_EQ(b.X + b.Y + b.Z, 6.0f);
    int16_t i = 1, j = 2;
    SwapIntegers(i, j);
    EXPECT_EQ(i, 2);
    std::string s = "a", t = "b";
    SwapVariants(s, t);
    EXPECT_EQ(s, "b");
    EXPECT_TRUE(IsTenOrMore(10));
    EXPECT_FALSE(IsTenOrMore(9));
    EXPECT_TRUE(IsOneToNine(1));
    EXPECT_FALSE(IsOneToNine(0));
    EXPECT_FALSE(IsOneToNine(10));
    EXPECT_TRUE(IsTwentyOrMore(20));
    EXPECT_FALSE(IsTwentyOrMore(19));
}

TEST(Texts, SettingsAndNcLines)
{
    EXPECT_EQ(ValueAfterColon("Machine Type :  50 "), "50");
    // The first colon divides the line and later ones belong to the value. Without a colon the
    // whole trimmed text is returned.
    EXPECT_EQ(ValueAfterColon("Port : COM1: fast"), "COM1: fast");
    EXPECT_EQ(ValueAfterColon("  no colon "), "no colon");
    EXPECT_EQ(TextBeforeBang(" G01 X10 ! cut ! fast"), "G01 X10");
    EXPECT_EQ(TextBeforeBang(" G01 "), "G01");
    // Both halves split at the first exclamation mark, so a second one stays in the comment. With
    // no mark, the part before is the whole line and the part after is empty.
    EXPECT_EQ(TextAfterBang(" G01 X10 ! cut ! fast"), "cut ! fast");
    EXPECT_EQ(TextAfterBang("G01"), "");
    EXPECT_EQ(TextBeforeSemicolon("VR(10)=5 ; speed"), "VR(10)=5");
    EXPECT_EQ(TextBeforeSemicolon(" BASE(0) "), "BASE(0)");
    EXPECT_EQ(RemoveSpaces(" G 01 X 1 "), "G01X1");
    // Only the last dot starts the extension, so part.v2.prg keeps its .v2.
    EXPECT_EQ(StripExtension(" part.v2.prg "), "part.v2");
    EXPECT_EQ(StripExtension("part"), "part");
    // Backslash, slash and the colon of a drive each end the directory part, whichever comes last.
    EXPECT_EQ(FileNameOfPath(" C:\\Progs\\Sub/part.prg "), "part.prg");
    EXPECT_EQ(FileNameOfPath("A:part.prg"), "part.prg");
    EXPECT_EQ(FileNameOfPath("part.prg"), "part.prg");
    EXPECT_TRUE(HasDriveLetter("A: [Floppy]"));
    EXPECT_FALSE(HasDriveLetter("Halvorn"));
}

namespace {

// Stands in for the screens and counts beeps, so that a refused key can be seen from outside.
struct BeepCounter : ScreenServices {
    int beeps = 0;
    void Beep() override { ++beeps; }
};

} // namespace

TEST(FilterKeyAscii, Modes)
{
    BeepCounter screens;
    SetScreens(&screens);
    struct Case { int16_t key; int16_t mode; const char* text; int32_t sel; bool accepted; };
    // The lengths lie on and just below the limits of the modes: 8, 32, 36 and 80 characters.
    const std::string t31(31, 'a'), t32(32, 'a'), t35(35, 'a'), t36(36, 'a'), t8(8, 'a'), t80(80, 'a');
    // Mode -1 takes digits, -2 adds the minus, -4 the point and -5 both; -6 takes arithmetic
    // signs. Modes -8, -32 and -321 limit names to 8, 32 and 36 characters, and -322 also lets *
    // and ? through. Selected text will be replaced, so it makes room: with 8 characters in mode
    // -8 a letter is refused, but accepted when 2 are selected. A leading blank is refused even
    // with a selection. Backspace (8) and return (13) pass in a full field.
    const Case cases[] = {
        {'5', -1, "", 0, true},    {'-', -1, "", 0, false},   {'a', -1, "", 0, false},
        {'-', -2, "", 0, true},    {'.', -2, "", 0, false},   {'.', -4, "", 0, true},   {'-', -4, "", 0, false},
        {'-', -5, "", 0, true},    {'.', -5, "", 0, true},    {'(', -6, "", 0, true},   {'/', -6, "", 0, true},
        {'e', -6, "", 0, false},   {' ', -6, "", 0, false},
        {'_', -8, "", 0, true},    {'a', -8, t8.c_str(), 0, false}, {'a', -8, t8.c_str(), 2, true},
        {'.', -8, "", 0, false},
        {' ', -32, "", 0, false},  {' ', -32, "", 3, false},  {' ', -32, "a", 0, true},  {'=', -32, "", 0, true},
        {'*', -32, "", 0, false},  {';', -32, "", 0, false},
        {'a', -32, t31.c_str(), 0, true}, {'a', -32, t32.c_str(), 0, false}, {'a', -32, t32.c_str(), 1, true},
        {'a', -321, t35.c_str(), 0, true}, {'a', -321, t36.c_str(), 0, false},
        {'*', -321, "", 0, false}, {'*', -322, "", 0, true},  {'?', -322, "", 0, true},
        {';', 80, "", 0, true},    {'*', 80, "", 0, false},   {',', 80, "", 0, false},  {' ', 80, "", 0, false},
        {'a', 80, t80.c_str(), 0, false}, {'a', 3, "ab", 0, true},
        {8, -1, "", 0, true},      {13, -32, t32.c_str(), 0, true}, {8, 1, "x", 0, true},
        {'*', 0, "", 0, true},     {'~', -7, "", 0, true},   {'~', -100, t80.c_str(), 0, true},
    };
    for (const auto& c : cases) {
        int before = screens.beeps;
        int16_t got = FilterKeyAscii(c.key, c.mode, c.text, c.sel);
        // An accepted key comes back unchanged and a refused one as 0, with exactly one beep;
        // comparing against the earlier count catches a beep on accepted keys too.
        EXPECT_EQ(got, c.accepted ? c.key : 0) << "key " << c.key << " mode " << c.mode << " len " << strlen(c.text);
        EXPECT_EQ(screens.beeps - before, c.accepted ? 0 : 1) << "key " << c.key << " mode " << c.mode;
    }
    // The counter is a local object, so the global pointer to it must be cleared before the test
    // returns.
    SetScreens(nullptr);
}

// Gives each file test a temporary directory of its own and a fresh set of paths and drives. The
// reset before the test guards against what others left behind, and the one after it keeps this
// test's directory out of later ones.
class UtilityFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPaths();
        cordalis::platform::ResetDrives();
    }
    void TearDown() override
    {
        ResetPaths();
        cordalis::platform::ResetDrives();
    }
    TempDir dir;
};

TEST_F(UtilityFiles, RecordLastFileHoldsExactlyOneLine)
{
    SetInstallRoot(dir.path());
    std::filesystem::create_directory(dir.file("Service"));
    RecordLastFile("/opt/a/Machine.dat");
    RecordLastFile("/opt/a/IO.msg");
    // Two calls leave one line, so the second path replaces the first instead of being appended.
    EXPECT_EQ(ReadBytes(dir.file("Service/LastFile.txt")), "/opt/a/IO.msg\r\n");
    // Overwriting the derived path directly leads the write into a directory that does not exist.
    Paths().ServicePath = dir.file("missing/");
    RecordLastFile("x");   // a breadcrumb that cannot be written is no failure of the caller
}

// A pass that opens one file several times leaves its breadcrumb once; a breadcrumb that is
// gone, or names another file, is written again.
TEST_F(UtilityFiles, RecordLastFileIsNotRewrittenWithThePathItHolds)
{
    SetInstallRoot(dir.path());
    std::filesystem::create_directory(dir.file("Service"));
    const std::string breadcrumb = dir.file("Service/LastFile.txt");
    RecordLastFile("/opt/a/Actvprg1.krw");
    const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // Setting the file time back an hour makes a rewrite visible even where the file system keeps
    // coarse times: an unchanged time proves that the file was left alone.
    std::filesystem::last_write_time(breadcrumb, past);
    RecordLastFile("/opt/a/Actvprg1.krw");
    EXPECT_EQ(std::filesystem::last_write_time(breadcrumb), past);

    // Remembering the last path would not be enough here. The path is the same as before, yet the
    // missing file has to be written again.
    std::filesystem::remove(breadcrumb);
    RecordLastFile("/opt/a/Actvprg1.krw");
    EXPECT_EQ(ReadBytes(breadcrumb), "/opt/a/Actvprg1.krw\r\n");
    RecordLastFile("/opt/a/Actvprg1.tbl");
    RecordLastFile("/opt/a/Actvprg1.krw");
    EXPECT_EQ(ReadBytes(breadcrumb), "/opt/a/Actvprg1.krw\r\n");

    // Another installation root has a breadcrumb of its own.
    TempDir other;
    SetInstallRoot(other.path());
    std::filesystem::create_directory(other.file("Service"));
    RecordLastFile("/opt/a/Actvprg1.krw");
    EXPECT_EQ(ReadBytes(other.file("Service/LastFile.txt")), "/opt/a/Actvprg1.krw\r\n");
}

TEST_F(UtilityFiles, DirectoryPrefixAndExistence)
{
    Paths().DataRoot = dir.path();
    // A plain name is trimmed and placed under DataRoot with a closing slash, while an entry with
    // a drive letter leads to that drive and ignores the rest of its label.
    EXPECT_EQ(DirectoryPrefix(" Halvorn "), dir.path() + "Halvorn/");
    EXPECT_EQ(DirectoryPrefix("A: [Floppy]"), "A:/");
    EXPECT_FALSE(DirectoryExists("Halvorn"));
    std::filesystem::create_directory(dir.file("HALVORN"));
    // The directory was made in capitals and is found in small letters, so the lookup must ignore
    // case even on a file system that does not.
    EXPECT_TRUE(DirectoryExists(" halvorn "));
    WriteBytes(dir.file("plain"), "x");
    EXPECT_TRUE(DirectoryExists("plain"));   // a file of that name counts too
    EXPECT_FALSE(DirectoryExists("E: [USB]"));
    EXPECT_FALSE(DriveIsReady("E: [USB]"));
}

TEST_F(UtilityFiles, DeleteProgramFilesLeavesTheRest)
{
    // The names mix upper and lower case on purpose: case must not matter for either name or
    // extension. Partner.prg shares only the beginning of the name, and .lsr is not among the
    // extensions that are removed.
    for (const char* n : {"PART.prg", "part.INF", "Part.stg", "Part.lsr", "Partner.prg"}) WriteBytes(dir.file(n), "x");
    DeleteProgramFiles(dir.path(), "Part");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Part.lsr", "Partner.prg"}));
}

TEST(SearchRecord, Clear)
{
    SearchRecord r{1, "Dir", "Prog"};
    ClearSearchRecord(r);
    EXPECT_EQ(r.Flag, 0);
    EXPECT_TRUE(r.SearchDirectory.empty());
    EXPECT_TRUE(r.SearchProgram.empty());
}

TEST(PathVariables, DerivedFromTheInstallationRoot)
{
    ResetPaths();
    // Without an installation root the derived paths are relative.
    EXPECT_EQ(Paths().ServicePath, "Service/");
    // The root is given with a backslash and no closing separator. It is stored with forward
    // slashes and one at the end, which lets the other paths be formed by simply appending to it.
    SetInstallRoot("C:\\Cordalis");
    const auto& p = Paths();
    EXPECT_EQ(p.InstallRoot, "C:/Cordalis/");
    EXPECT_EQ(p.RootPath, "C:/Cordalis/");
    EXPECT_EQ(p.DataPath, "C:/Cordalis/Data/");
    EXPECT_EQ(p.SettingsPath, "C:/Cordalis/Settings/");
    EXPECT_EQ(p.ServicePath, "C:/Cordalis/Service/");
    EXPECT_EQ(p.MessagesPath, "C:/Cordalis/Messages/");
    EXPECT_EQ(p.HelpPath, "C:/Cordalis/Messages/Help/");
    EXPECT_EQ(p.SubProgramPaths[1], "C:/Cordalis/Subs/One/");
    EXPECT_EQ(p.SubProgramPaths[2], "C:/Cordalis/Subs/Two/");
    ResetPaths();
    EXPECT_TRUE(Paths().InstallRoot.empty());
}
