#include "processing/conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/case_name.h"
#include "support/test_dir.h"
#include "system/machine_settings.h"
#include "system/paths.h"

namespace cordalis::processing {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

const std::string GoldenDir = std::string(CORDALIS_TEST_DIR) + "/golden/";

// The fixtures are kept with plain line ends; the working files end every line with CR LF.
std::string WithCrLf(const std::string& text)
{
    // Every CR is dropped before each LF is expanded, so text that already has CR LF comes out
    // unchanged instead of with a doubled CR. A CR standing alone is lost and does not count as a
    // line end.
    std::string out;
    for (const char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

// Points the process-wide service path at this test's own folder and resets it afterwards, so that
// no later test inherits the path. The base ends in a dot, and tests append only the extension, as
// in base + "prg".
class ConversionFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys::ResetPaths();
        sys::Paths().ServicePath = dir.path();
        base = dir.path() + "Actvprg1.";
    }
    void TearDown() override { sys::ResetPaths(); }

    TempDir dir;
    std::string base;
};

struct GoldenCase {
    const char* name;
    ArcRules rules;
};

// GoogleTest finds this overload through the namespace of the argument and uses it to show the
// parameter; without it, a failure would print the raw bytes of the struct.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class ConversionGolden : public ConversionFiles, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(ConversionGolden, WritesBodyAndNormalisedText)
{
    const std::string fixture = GoldenDir + GetParam().name + "/Actvprg1.";
    WriteBytes(base + "prg", WithCrLf(ReadBytes(fixture + "prg")));

    // An assertion that ends the test here, since comparing outputs after a failed conversion
    // would only add misleading differences.
    ASSERT_TRUE(PrepareActiveProgram(base, 1, GetParam().rules));

    EXPECT_EQ(ReadBytes(base + "bdy"), WithCrLf(ReadBytes(fixture + "bdy")));
    EXPECT_EQ(ReadBytes(base + "cnv"), WithCrLf(ReadBytes(fixture + "cnv")));
}

// The case name serves both as the fixture folder and as the test name suffix, so it may hold only
// letters, digits and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Golden, ConversionGolden,
                         ::testing::Values(GoldenCase{"conversion_program", ArcRules{}},
                                           GoldenCase{"conversion_arc_rules", ArcRules{true, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LineCase {
    const char* line;
    bool swap;
    bool negate;
    const char* expected;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.line << (c.swap ? " swap" : "") << (c.negate ? " negate" : "");
}

class ConvertLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConvertLineTable, Converts)
{
    const auto& c = GetParam();
    EXPECT_EQ(ConvertLine(c.line, ArcRules{c.swap, c.negate}), c.expected);
}

// Expected values keep the exact blanks: code without a comment ends in one blank, and a negated
// last value adds its own, hence the two after J2. Expressions are worked out from left to right
// without precedence, so I2+3*2 is (2+3)*2 = 10 and becomes I-10. Only the first M01 of a line
// turns into M00, and it is matched as plain text, which is why M011 gives M001.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConvertLineTable,
    ::testing::Values(
        LineCase{"g01 x10 y20", false, false, "G01 X10 Y20 "},
        LineCase{"G01   X10  ! Fast", false, false, "G01 X10 ! Fast"},
        LineCase{"  ! a comment  ", false, false, "! a comment"},
        LineCase{"!", false, false, ""},
        LineCase{"", true, true, ""},
        LineCase{"M01 M01", false, false, "M00 M01 "},
        LineCase{"M011", false, false, "M001 "},
        // Only the direction.
        LineCase{"G02 X10 Y0 I5 J0", true, false, "G03 X10 Y0 I5 J0 "},
        LineCase{"G03 X10 Y0 R5", true, false, "G02 X10 Y0 R5 "},
        // Both: direction swapped once, offsets negated, one blank after each new value.
        LineCase{"G02 X10 Y0 I5 J-2", true, true, "G03 X10 Y0 I-5 J2  "},
        LineCase{"G03 X10 Y0 I5 J-2", true, true, "G02 X10 Y0 I-5 J2  "},
        // Only the centre.
        LineCase{"G02 X10 Y0 I5 J0 F100", false, true, "G02 X10 Y0 I-5 J0 F100 "},
        LineCase{"G02X10Y0I1.25J-.5F100", false, true, "G02X10Y0I-1.25 J0.5 F100 "},
        // The whole expression is negated, not its first number.
        LineCase{"G02 X10 Y0 I2+3*2 J(4)", false, true, "G02 X10 Y0 I-10 J-4  "},
        LineCase{"G02 X10 Y0 ITRUNC(2.7)*2 J1", false, true, "G02 X10 Y0 I-4 J-1  "},
        // A parameter is unknown here: the interpreter negates it.
        LineCase{"G02 X10 Y0 I5 J-P13", false, true, "G02 X10 Y0 I-5 J0-(-P13)  "},
        // Lines the rules leave alone (whatever the settings).
        LineCase{"G02 I5 J0", true, true, "G02 I5 J0 "},
        LineCase{"G01 G02 X1 Y1", true, true, "G01 G02 X1 Y1 "},
        LineCase{"G02 G03 X1 Y1 I1", true, true, "G02 G03 X1 Y1 I1 "},
        LineCase{"G02 X1 Y1 I1 M50", true, true, "G02 X1 Y1 I1 M50 "},
        LineCase{"G00 X1 Y1 I1", true, true, "G00 X1 Y1 I1 "},
        // The comment is never searched nor changed.
        LineCase{"G01 X1 ! G02 M01 i5", true, true, "G01 X1 ! G02 M01 i5"}),
    [](const auto& info) { return test::CaseName(info.index, info.param.line); });

TEST(Conversion, MainBodyLeavesOutSubProgramSections)
{
    struct Case {
        std::vector<std::string> program;
        std::vector<std::string> body;
    };
    const std::vector<Case> cases = {
        // A call stays; the section from its header to its M02 goes; the main M02 stays.
        {{"N1 G01 X1", "S10", "G01 X2", "M02", "N2 G98 S10", "M30"},
         {"N1 G01 X1", "N2 G98 S10", "M30"}},
        {{"G01 X1", "M02", "S1", "G01 X2", "M02", "S2 ! two", "M02", "M30"},
         {"G01 X1", "M02", "M30"}},
        // A section that no M02 closes runs to the end of the program.
        {{"N1 G01 X1", "S10", "G01 X2", "N2 G98 S10", "M30"}, {"N1 G01 X1"}},
        // The search respects case and leaves the comment alone.
        {{"s10", "G01 X2 ! S here", "M30 ! M02"}, {"s10", "G01 X2 ! S here", "M30 ! M02"}},
        // A header and its M02 on one line form a section of one line.
        {{"  G01 X1  ", "S5 M02", "M30"}, {"G01 X1", "M30"}},
    };
    // The first program line labels a failure, so each case needs at least one line.
    for (const Case& c : cases)
        EXPECT_EQ(MainBodyLines(c.program), c.body) << c.program.front();
}

TEST(Conversion, CollapseSpacesAndOptionalStop)
{
    // Runs of blanks shrink to one, but a blank at either end stays: this function does not trim.
    EXPECT_EQ(CollapseSpaces("A    B  C D"), "A B C D");
    EXPECT_EQ(CollapseSpaces("  A  "), " A ");
    std::string text = "X1M01M01";
    ReplaceOptionalStop(text);
    EXPECT_EQ(text, "X1M00M01");
}

TEST_F(ConversionFiles, AcceptsEveryLineEndAndKeepsOneLinePerLine)
{
    // Mixes LF, CR and CR LF, and leaves the last line unterminated; all six lines must still come
    // out separately, each ended by CR LF.
    WriteBytes(base + "prg", "G01 X1\nS10\rG01 X2\r\nM02\nN2 G98 S10\r\nM30");

    // The blanks around the base must be ignored, or the files would be sought under another name.
    ASSERT_TRUE(PrepareActiveProgram("  " + base + "  ", 2, ArcRules{}));

    EXPECT_EQ(ReadBytes(base + "bdy"), "G01 X1\r\nN2 G98 S10\r\nM30\r\n");
    EXPECT_EQ(ReadBytes(base + "cnv"),
              "G01 X1 \r\nS10 \r\nG01 X2 \r\nM02 \r\nN2 G98 S10 \r\nM30 \r\n");
    // The breadcrumb names the program text, the last file opened.
    EXPECT_EQ(ReadBytes(dir.path() + "LastFile.txt"), base + "prg\r\n");
}

TEST_F(ConversionFiles, TakesTheArcRulesOfTheMachineSettings)
{
    // Starting from reset settings leaves the swap as the only arc rule switched on here, so G02
    // turns into G03 while I1 keeps its sign.
    sys::ResetMachineState();
    sys::MachineState().Settings.SwapArcDirection = true;
    WriteBytes(base + "prg", "G02 X1 Y1 I1 J0\r\n");
    ASSERT_TRUE(PrepareActiveProgram(base, 1));
    sys::ResetMachineState();
    EXPECT_EQ(ReadBytes(base + "cnv"), "G03 X1 Y1 I1 J0 \r\n");
}

TEST_F(ConversionFiles, EightBitTextPassesThroughUnchanged)
{
    // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
    // and the "e" would become part of it.
    WriteBytes(base + "prg", "G01 X1 ! Stra\xDF" "e \xB0\r\n");
    ASSERT_TRUE(PrepareActiveProgram(base, 1, ArcRules{}));
    EXPECT_EQ(ReadBytes(base + "cnv"), "G01 X1 ! Stra\xDF" "e \xB0\r\n");
}

TEST_F(ConversionFiles, ReplacesEarlierOutputs)
{
    // The old outputs are longer than the new ones, so a file overwritten without being truncated
    // would show leftover OLD lines.
    WriteBytes(base + "bdy", "OLD\r\nOLD\r\nOLD\r\n");
    WriteBytes(base + "cnv", "OLD\r\nOLD\r\nOLD\r\n");
    WriteBytes(base + "prg", "M30\r\n");
    ASSERT_TRUE(PrepareActiveProgram(base, 1, ArcRules{}));
    EXPECT_EQ(ReadBytes(base + "bdy"), "M30\r\n");
    EXPECT_EQ(ReadBytes(base + "cnv"), "M30 \r\n");
}

TEST_F(ConversionFiles, MissingProgramIsAnErrorAndLeavesNoEarlierOutput)
{
    // Outputs of an earlier run must be gone after the failure, so that nothing downstream can
    // take them for the result of this program.
    WriteBytes(base + "bdy", "OLD\r\n");
    WriteBytes(base + "cnv", "OLD\r\n");

    const platform::Status status = PrepareActiveProgram(base, 1, ArcRules{});

    ASSERT_FALSE(status);
    EXPECT_NE(status.error().Text().find("Actvprg1.prg"), std::string::npos);
    EXPECT_FALSE(platform::FileExists(base + "bdy"));
    EXPECT_FALSE(platform::FileExists(base + "cnv"));
}

} // namespace
} // namespace cordalis::processing
