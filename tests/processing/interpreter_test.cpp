// The interpreter pass in parts: the program header, the flow words, the arc solver, and the
// behaviours of whole passes that the golden programs do not show.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>

#include "processing/conversion.h"
#include "processing/interpreter_fixture.h"
#include "processing/motion_blocks.h"
#include "processing/program_flow.h"
#include "processing/program_header.h"
#include "processing/subprograms.h"
#include "support/file_size_limit.h"

namespace cordalis::test {
namespace {

using namespace cordalis::processing;

// ---- the table of a line's code ----

TEST(LineCode, HoldsWhatItsTextHolds)
{
    const char* codes[] = {"G01X10Y40", "G91G01G0", "IFP12=1GOTO50", "M02M0", "\xE9X1\xE9", "", "XX"};
    const char* texts[] = {"G01", "G0", "01X", "Y40", "Y400", "GOTO", "M0", "M02", "\xE9", "X1\xE9", "X", "XX",
                           "XXX", "", "G010"};
    for (const char* code : codes) {
        const LineCode table(code);
        EXPECT_EQ(std::string_view(table), code);
        for (const char* text : texts)
            EXPECT_EQ(table.Holds(text), std::string_view(code).find(text) != std::string_view::npos)
                << code << " / " << text;
    }
}

// ---- program header ----

struct HeaderCase {
    int16_t clampCount;
    std::vector<std::string> comments;
    float sheetX;
    float sheetY;
    std::array<double, 4> clamps;
};

TEST(ProgramHeader, AcceptsEveryFormOfSheetAndClamps)
{
    const HeaderCase cases[] = {
        {2, {"SHEET : X900 Y600"}, 900, 600, {}},
        {2, {"SHEET : X=900 Y=600"}, 900, 600, {}},
        {2, {"Sheet : 900 x 600"}, 900, 600, {}},
        {2, {"SHEET : X900"}, 0, 0, {}},
        {2, {"SHEET : X900", "SHEET : 1200 X 800"}, 1200, 800, {}},
        {2, {"SHEET : X900 Y600", "SHEET : X1 Y1"}, 900, 600, {}},  // the first size found stays
        {2, {"CLAMP : L=200 R=800"}, 0, 0, {200, 800, 0, 0}},
        {2, {"CLAMPS : L200 R800"}, 0, 0, {200, 800, 0, 0}},
        {2, {"CLAMP : A100 B900"}, 0, 0, {100, 900, 0, 0}},
        {2, {"CLAMP : 1=100 2=900"}, 0, 0, {100, 900, 0, 0}},
        {2, {"CLAMP : R800 L200"}, 0, 0, {}},  // R before L: no form applies
        {2, {"CLAMP : L200"}, 0, 0, {}},
        {3, {"CLAMP : L100 M900 R1700"}, 0, 0, {100, 900, 1700, 0}},
        {3, {"CLAMP : A=100 B=900 C=1700"}, 0, 0, {100, 900, 1700, 0}},
        {4, {"CLAMP : A100 B900 C1700"}, 0, 0, {100, 900, 1700, 0}},
        {4, {"CLAMP : 1=100 2=900 3=1700 4=2500"}, 0, 0, {100, 900, 1700, 2500}},
        {4, {"CLAMP : A0 B900 C1700 D2500"}, 0, 0, {}},  // clamp 1 not set: all cleared
        {2, {"NOTE SHEET X900 Y600"}, 0, 0, {}},          // no colon
        {2, {"X900 Y600 : SHEET"}, 0, 0, {}},             // label after the colon
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comments.back());
        ProgramHeader h;
        for (const auto& comment : c.comments)
            ApplyHeaderComment(comment, c.clampCount, h);
        EXPECT_EQ(h.SheetX, c.sheetX);
        EXPECT_EQ(h.SheetY, c.sheetY);
        EXPECT_EQ(h.Clamps, c.clamps);
    }
}

TEST(ProgramHeader, KeepsTheFirstMaterialAsWritten)
{
    ProgramHeader h;
    ApplyHeaderComment("Material : Mild Steel 3mm", 2, h);
    ApplyHeaderComment("MATERIAL : Brass", 2, h);
    ApplyHeaderComment("SHEET MATERIAL", 2, h);
    EXPECT_EQ(h.Material, "Mild Steel 3mm");
}

TEST(ProgramHeader, ReportsCountTheClampsOfTheMachine)
{
    ProgramHeader h;
    h.SheetX = 900.5f;
    h.SheetY = 600;
    h.Clamps = {100, 900, 1700, 2500};
    EXPECT_EQ(MakeHeaderReports(h, 2).Clamps, "Clamps :  100 & 900");
    EXPECT_EQ(MakeHeaderReports(h, 3).Clamps, "Clamps :  100, 900, 1700");
    EXPECT_EQ(MakeHeaderReports(h, 4).Clamps, "Clamps :  100, 900, 1700, 2500");
    h.Clamps[2] = 0;
    EXPECT_EQ(MakeHeaderReports(h, 4).Clamps, "Clamps :  100 & 900");
    EXPECT_EQ(MakeHeaderReports(h, 2).Sheet, "Sheet Size :  900.5x600");
    EXPECT_EQ(MakeHeaderReports(h, 2).Material, "");
    h.Material = "Zinc";
    EXPECT_EQ(MakeHeaderReports(h, 2).Material, "Material :  Zinc");
}

TEST_F(InterpreterFixture, HeaderEndsAtTheFirstCodeLineAndReadsTheLastLine)
{
    WriteBytes(Base() + "cnv", CrLfText({"! MATERIAL : STEEL", "", "G00 X1 ! SHEET : X10 Y20",
                                         "G01 X2 ", "! CLAMP : L1 R2"}));
    ProgramHeader h = ParseProgramHeader(Base() + "cnv", 2);
    EXPECT_EQ(h.Material, "STEEL");
    EXPECT_EQ(h.SheetX, 10);  // a code line with a comment belongs to the header
    EXPECT_EQ(h.Clamps[0], 0);  // after the first pure code line

    WriteBytes(Base() + "cnv", CrLfText({"! MATERIAL : STEEL", "! SHEET : X10 Y20"}));
    h = ParseProgramHeader(Base() + "cnv", 2);
    EXPECT_EQ(h.SheetY, 20);  // the last line of the file is read too
}

// ---- flow words ----

TEST(ProgramFlow, LeadingBlockNumber)
{
    EXPECT_EQ(LeadingBlockNumber("N40G01X10"), 40);
    EXPECT_EQ(LeadingBlockNumber("12N40G01"), 40);  // digits before the N are passed over
    EXPECT_EQ(LeadingBlockNumber("G01N40"), AbsentInteger);
    EXPECT_EQ(LeadingBlockNumber("/N40G01"), AbsentInteger);
    EXPECT_EQ(LeadingBlockNumber("N"), AbsentInteger);
    EXPECT_EQ(LeadingBlockNumber(""), AbsentInteger);
    EXPECT_EQ(LeadingBlockNumber("N99999"), AbsentInteger);
}

TEST(ProgramFlow, GotoNamesTheLineWithOrWithoutN)
{
    EXPECT_EQ(GotoTargetOf("GOTO40").Value, 40);
    EXPECT_EQ(GotoTargetOf("IFP1<3GOTON40").Value, 40);
    EXPECT_TRUE(GotoTargetOf("GOTO").WordAbsent);
    EXPECT_TRUE(GotoTargetOf("GOTON").WordAbsent);
    EXPECT_TRUE(GotoTargetOf("GOTO99999").HasError());
}

TEST(ProgramFlow, IfConditionOperators)
{
    ParameterTable p;
    p.Set(1, 2);
    struct Case {
        const char* code;
        IfOutcome outcome;
    };
    const Case cases[] = {
        {"IFP1<3GOTO40", IfOutcome::Goto},   {"IFP1<2GOTO40", IfOutcome::False},
        {"IFP1=2GOTO40", IfOutcome::Goto},   {"IFP1=2+0ABORT", IfOutcome::Abort},
        {"IFP1>1ABORT", IfOutcome::Abort},   {"IFP1>2ABORT", IfOutcome::False},
        {"IFP1!<2GOTO1", IfOutcome::Goto},   {"IFP1!>1GOTO1", IfOutcome::False},
        {"IFP1!=3GOTO1", IfOutcome::Goto},   {"IFP1<=3GOTO1", IfOutcome::False},
        {"IFP1==2GOTO1", IfOutcome::False},  {"IFP7=0GOTO1", IfOutcome::Goto},  // empty reads 0
        {"IF(P1*2)=4GOTO1", IfOutcome::Goto},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const IfResult r = EvaluateIfCondition(c.code, p);
        EXPECT_EQ(r.Problem, IfProblem::None);
        EXPECT_EQ(r.Outcome, c.outcome);
    }
    EXPECT_EQ(EvaluateIfCondition("IFP1<3", p).Problem, IfProblem::NoJump);
    EXPECT_EQ(EvaluateIfCondition("IFP1GOTO4", p).Problem, IfProblem::NoOperator);
    EXPECT_EQ(EvaluateIfCondition("IFP-1=0GOTO4", p).Error, WordError::ParameterNumber);
}

TEST(ProgramFlow, AssignmentsSeeTheOnesBeforeThem)
{
    ParameterTable p;
    EXPECT_EQ(AssignParameters("P1=5P12=P1*2+1P01=7X10", p), WordError::None);
    EXPECT_EQ(p.Value(12), 11);
    EXPECT_EQ(p.Value(1), 7);
    EXPECT_EQ(AssignParameters("P100=5P101=6", p), WordError::None);  // not assignments
    EXPECT_FALSE(p.IsSet(10));
    EXPECT_FALSE(p.IsSet(100));
    EXPECT_EQ(AssignParameters("P2=P-1", p), WordError::ParameterNumber);
}

// ---- arcs ----

TEST(ArcSolver, DirectionAndSweep)
{
    EXPECT_EQ(ArcDirection(true, 0, false), 1);
    EXPECT_EQ(ArcDirection(true, 1, false), -1);
    EXPECT_EQ(ArcDirection(false, 0, false), -1);
    EXPECT_EQ(ArcDirection(false, 1, true), -1);
    EXPECT_EQ(NormaliseSweep(-90, 1), 270);
    EXPECT_EQ(NormaliseSweep(0, 1), 360);
    EXPECT_EQ(NormaliseSweep(90, -1), -270);
    EXPECT_EQ(NormaliseSweep(0, -1), -360);
    EXPECT_EQ(NormaliseSweep(45, 1), 45);
}

TEST(ArcSolver, RadiusToleranceAndHalfChord)
{
    // Start and end 0.05 apart in radius are one arc; a little more is not.
    EXPECT_EQ(SolveArc({0, 0}, {20.05f, 0}, 10, 0, 0, 1).Fault, ArcFault::None);
    EXPECT_EQ(SolveArc({0, 0}, {20.06f, 0}, 10, 0, 0, 1).Fault, ArcFault::InvalidIJ);
    const ArcSolution half = SolveArc({0, 0}, {20, 0}, 0, 0, 10, 1);
    EXPECT_EQ(half.Fault, ArcFault::None);
    EXPECT_FLOAT_EQ(half.Shape.Centre.X, 10);
    EXPECT_DOUBLE_EQ(std::fabs(half.Shape.Sweep), 180);
    EXPECT_EQ(SolveArc({0, 0}, {20, 0}, 0, 0, 9.999, 1).Fault, ArcFault::InvalidR);
    // The same chord by a positive and a negative R: the short and the long arc.
    const ArcSolution shortArc = SolveArc({0, 0}, {10, 10}, 0, 0, 10, 1);
    const ArcSolution longArc = SolveArc({0, 0}, {10, 10}, 0, 0, -10, 1);
    EXPECT_NEAR(shortArc.Shape.Sweep, 90, 1e-6);
    EXPECT_NEAR(longArc.Shape.Sweep, 270, 1e-6);
}

// ---- whole passes ----

std::vector<BlockRecord> Blocks(const PassOutcome& out)
{
    return {out.Records.begin() + 1, out.Records.end()};
}

TEST_F(InterpreterFixture, TheLastLineIsInterpreted)
{
    const PassOutcome out = RunProgram({"G00 X10 Y10 ", "G00 X20 Y10 "});
    ASSERT_EQ(Blocks(out).size(), 2u);
    EXPECT_EQ(Blocks(out)[1].Points[3].X, 20);
    EXPECT_EQ(out.Critical, 0);
}

TEST_F(InterpreterFixture, TheFirstUnitsCodeDecidesTheHeader)
{
    // G71 first: a later G70 scales lengths but leaves the header in mm.
    PassOutcome out = RunProgram({"! SHEET : X100 Y50", "! CLAMP : L10 R20", "G71 ", "G70 ", "G00 X1 ", "G04 K0.5 "});
    EXPECT_EQ(out.Records[0].Values[1], 100);
    EXPECT_EQ(out.Records[0].Values[7], 10);
    EXPECT_EQ(out.Records[0].Ints[2], 0);
    ASSERT_EQ(out.Records.size(), 3u);
    EXPECT_FLOAT_EQ(out.Records[1].Points[3].X, 25.4f);
    EXPECT_EQ(out.Records[2].Values[1], 0.5f);  // a dwell time is not a length

    // G70 first without a sheet in the header: the default size stays 1000 by 1000.
    out = RunProgram({"! CLAMP : L10 R20", "G70 ", "G70 ", "M30 "});
    EXPECT_EQ(out.Records[0].Values[1], 1000);
    EXPECT_EQ(out.Records[0].Values[2], 1000);
    EXPECT_FLOAT_EQ(out.Records[0].Values[8], 508);  // scaled once
    EXPECT_EQ(out.Records[0].Ints[2], -1);
}

TEST_F(InterpreterFixture, AProgramWithoutBlocksWritesOnlyTheHeader)
{
    const PassOutcome out = RunProgram({"! MATERIAL : STEEL", "! nothing to cut"});
    EXPECT_EQ(out.Critical, 0);
    ASSERT_EQ(out.Records.size(), 1u);
    EXPECT_EQ(out.Records[0].Ints[1], 1);
    EXPECT_EQ(out.Records[0].Code, BlockCode::Sheet);
}

TEST_F(InterpreterFixture, AnIfLineThatDoesNotHoldDoesNothingElse)
{
    const auto blocks = Blocks(RunProgram({"IF P1=9 GOTO 1 X50 P2=5 F100 ", "G00 XP2+1 ", "M30 "}));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].Points[1].X, 0);
    EXPECT_EQ(blocks[0].Points[3].X, 1);
    EXPECT_EQ(blocks[0].Feed, 0);
}

TEST_F(InterpreterFixture, EveryPassStartsFromACleanState)
{
    PassOutcome out = RunProgram({"P1=5 ", "G31 T3=7 ", "M13 ", "G91 G01 X1 Z2 F100 ", "G41 K2 "});
    ASSERT_EQ(out.Critical, 0);
    out = RunProgram({"G00 XP1+10 Y10 ", "G01 X20 ", "M30 "});
    const auto blocks = Blocks(out);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].Points[3].X, 10);   // P1 empty, no mirror, absolute
    EXPECT_EQ(blocks[0].Points[3].Z, 0);    // Z from 0
    EXPECT_EQ(blocks[0].Settings[3], 0);    // no technology value
    EXPECT_EQ(blocks[1].Feed, 0);
    EXPECT_EQ(blocks[1].Side, 0);
    EXPECT_EQ(out.Records[0].Values[15], 0);
}

TEST_F(InterpreterFixture, ZMovesWithoutABlockAndGoesIntoTheNext)
{
    const auto blocks = Blocks(RunProgram({"G01 X10 Y0 F100 ", "Z5 ", "F200 ", "X20 ", "M30 "}));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].Points[1].Z, 5);
    EXPECT_EQ(blocks[1].Points[3].Z, 5);
    EXPECT_EQ(blocks[1].Feed, 200);
}

TEST_F(InterpreterFixture, RapidIsNotModalAndTwoMotionCodesWriteNothing)
{
    const PassOutcome out = RunProgram({"G00 X10 Y0 ", "X20 ", "G01 G02 X30 Y0 ", "G00 X40 ", "M30 "});
    const auto blocks = Blocks(out);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].Points[1].X, 30);  // the refused lines still moved the position
    EXPECT_EQ(blocks[1].Points[3].X, 40);
}

TEST_F(InterpreterFixture, AFunctionLineWritesNoModalMotionBlock)
{
    const PassOutcome out = RunProgram({"G01 X10 Y10 F100 ", "G92 X0 Y0 ", "G56 X5 ", "G31 T5=1 ",
                                 "M50 Y100 ", "G01 X20 Y0 ", "G02 X20 Y0 I5 J0 ", "M55 I1 J1 ",
                                 "G02 X20 Y0 I5 J0 ", "G95 I5 J1 K1 ", "M30 "});
    std::vector<int16_t> codes;
    for (const auto& b : Blocks(out))
        codes.push_back(b.Code);
    EXPECT_EQ(codes, (std::vector<int16_t>{110, 400, 360, 110, 130, 355, 130, 350}));
}

TEST_F(InterpreterFixture, TheCuttingHeadSwitchesFromTheNextLine)
{
    const auto blocks = Blocks(RunProgram({"G01 X10 Y0 G31 T2=3 F100 ", "G00 X20 ", "G31 T2=2.9 ", "G01 X30 ", "M30 "}));
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[0].Code, BlockCode::Settings);
    EXPECT_EQ(blocks[1].Code, BlockCode::Move);        // the switching line's own block
    EXPECT_EQ(blocks[2].Code, BlockCode::LineProfile); // G00 cuts while the head is on
    EXPECT_EQ(blocks[2].Ints[10], 0);
    EXPECT_EQ(blocks[2].ElementA.Code, -1);
    EXPECT_EQ(blocks[4].Code, BlockCode::Move);
}

TEST_F(InterpreterFixture, AnArcThatCannotBeCutLeavesThePositionAtItsEnd)
{
    const PassOutcome out = RunProgram({"G00 X0 Y0 ", "G02 X20 Y0 I10.2 J0 ", "G00 X30 Y0 ", "M30 "});
    EXPECT_EQ(out.Critical, 1);
    const auto blocks = Blocks(out);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].Points[1].X, 20);
    EXPECT_NEAR(out.Statistics.RapidLength, 30, 1e-4);  // 20 of it as the gap
    const auto messages = Messages(out);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], (Message{true, "Non-Interpolated Arc (Invalid I,J)", "G02X20Y0I10.2J0"}));
}

TEST_F(InterpreterFixture, EndsOfSubProgramsReturnToTheCaller)
{
    const PassOutcome out = RunProgram({"Q1 ", "Q2 ", "Q3 ", "ABORT ", "G00 X99 ", "S1 ", "G00 X1 ",
                                 "M30 ", "G00 X91 ", "M02 ", "S2 ", "G00 X2 ", "P1=1 ",
                                 "IF P1=1 ABORT ", "G00 X92 ", "M02 ", "S3 ", "G00 X3 ", "ABORT ",
                                 "G00 X93 ", "M02 "});
    std::vector<float> xs;
    for (const auto& b : Blocks(out))
        xs.push_back(b.Points[3].X);
    // M30, IF ... ABORT and ABORT end a sub-program; ABORT in the main program ends it. Each
    // sub-program starts where the one before left the head.
    EXPECT_EQ(xs, (std::vector<float>{1, 3, 6}));
    EXPECT_EQ(out.Critical, 0);
}

TEST_F(InterpreterFixture, GotoInASubProgramSearchesItsOwnFile)
{
    const PassOutcome out = RunProgram({"Q4 ", "M30 ", "S4 ", "N7 P1=P1+1 ", "G00 XP1 ", "IF P1<3 GOTO 7 ", "M02 "});
    std::vector<float> xs;
    std::vector<int16_t> lines;
    for (const auto& b : Blocks(out)) {
        xs.push_back(b.Points[3].X);
        lines.push_back(b.SubLine);
        EXPECT_EQ(b.MainLine, 1);
        EXPECT_EQ(b.SubNumber, 4);
    }
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(lines, (std::vector<int16_t>{3, 3, 3}));  // the line counter restarts at a jump
    EXPECT_EQ(out.Critical, 0);
}

TEST_F(InterpreterFixture, SplitsSubProgramsAndDeletesThoseOfAnEarlierProgram)
{
    WriteBytes(SubDir() + "77.sub", "S77\r\nM02\r\n");
    WriteBytes(SubDir(2) + "77.sub", "S77\r\nM02\r\n");
    const PassOutcome out = RunProgram({"G98 S5 ", "M30 ", "S5 ! the part", "G01 X1 ", "M02 ", "S ", "G01 X2 ", "M02 "});
    EXPECT_EQ(out.Critical, 0);
    EXPECT_FALSE(std::filesystem::exists(SubDir() + "77.sub"));
    EXPECT_TRUE(std::filesystem::exists(SubDir(2) + "77.sub"));  // the other slot's stay
    EXPECT_EQ(ReadBytes(SubDir() + "5.sub"), "S5 ! the part\r\nG01 X1\r\nM02\r\n");
    EXPECT_FALSE(std::filesystem::exists(SubDir() + "-999.sub"));

    RunProgram({"Q6 ", "M30 ", "S6 ", "M02 "}, 2);
    EXPECT_TRUE(std::filesystem::exists(SubDir(2) + "6.sub"));
    EXPECT_TRUE(std::filesystem::exists(SubDir() + "5.sub"));
}

TEST_F(InterpreterFixture, ACalledSubProgramOfAnEarlierProgramIsNotFound)
{
    ASSERT_EQ(RunProgram({"Q8 ", "M30 ", "S8 ", "M02 "}).Critical, 0);
    const PassOutcome out = RunProgram({"Q8 ", "M30 "});
    EXPECT_EQ(out.Critical, 1);
    EXPECT_EQ(Messages(out).at(0).Text, "Sub-Program Not Found");
}

TEST_F(InterpreterFixture, AMissingProgramTextIsRefused)
{
    const PassOutcome out = RunOnFiles();
    EXPECT_EQ(out.Critical, 1);
    EXPECT_EQ(Messages(out).at(0).Text, "Program Text Not Found");
    ASSERT_EQ(out.Records.size(), 1u);
    EXPECT_EQ(out.Log.back(), "******");
}

TEST_F(InterpreterFixture, ReportsTheHeaderAndTheLoadPoint)
{
    sys::MachineState().Settings.LoadPointY = 750;
    WriteBytes(Base() + "cnv", CrLfText({"G00 X10 ", "M50 ", "M30 "}));
    const ReverseResult r = ReverseProgram(" DIR ", " PROG ", " " + Base() + " ", 1);
    ASSERT_EQ(r.CriticalErrors, 0);
    EXPECT_EQ(r.MaterialReport, "");
    EXPECT_EQ(r.SheetReport, "Sheet Size :  0x0");
    EXPECT_EQ(r.ClampReport, "Clamps :  0 & 0");
    EXPECT_EQ(r.LoadPointY, 750);
    const auto log = SplitLines(ReadBytes(LogPath()));
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "PROGRAM   :  PROG");
    EXPECT_EQ(log[1], "DIRECTORY :  DIR");
}

TEST_F(InterpreterFixture, TheMemorySinkHoldsTheRecordsOfTheBlockFile)
{
    // The header changes twice (the first G70, the end of the pass); a sub-program and an
    // invalid arc leave their marks in the records and in the log.
    const std::vector<std::string> program = {"! SHEET : X100 Y50", "G70 ", "G00 X1 Y1 ", "G98 S5 ",
                                              "G02 X3 Y1 R0.1 ", "G41 K0.2 ", "M30 ", "S5 ", "G01 X1 F1 ", "M02 "};
    const PassOutcome file = RunProgram(program);
    ASSERT_EQ(file.Critical, 1);

    MemoryBlockSink memory;
    const ReverseResult r = ReverseProgram("DIR", "TEST", Base(), 1, memory);
    EXPECT_EQ(r.CriticalErrors, 1);
    EXPECT_EQ(memory.Records, file.Records);
    EXPECT_EQ(ReadSheetHeader(memory.Records.at(0)).RecordCount, 3);
    EXPECT_EQ(SplitLines(ReadBytes(LogPath())).size(), file.Log.size());
}

TEST_F(InterpreterFixture, NestedSubProgramsTurnOnlyByTheirOwnAngle)
{
    // Sub-program 2 is called from inside the turned sub-program 1: its origin is where the
    // head stands, its own coordinates are not turned.
    const auto blocks = Blocks(RunProgram({"G00 X100 Y100 ", "G98 S1 A90 ", "M30 ", "S1 ", "G01 X10 Y0 F1 ",
                                    "G98 S2 ", "G01 X20 ", "M02 ", "S2 ", "G01 X5 Y0 ", "M02 "}));
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_NEAR(blocks[1].Points[3].X, 100, 1e-4);
    EXPECT_NEAR(blocks[1].Points[3].Y, 110, 1e-4);
    EXPECT_NEAR(blocks[2].Points[3].X, 105, 1e-4);
    EXPECT_NEAR(blocks[2].Points[3].Y, 110, 1e-4);
    // Back in sub-program 1, X20 goes on from where sub-program 2 left the head: only the
    // coordinate it names changes.
    EXPECT_NEAR(blocks[3].Points[3].X, 105, 1e-4);
    EXPECT_NEAR(blocks[3].Points[3].Y, 120, 1e-4);
}

TEST_F(InterpreterFixture, ArcsInsideSubProgramsAreNotMirrored)
{
    const auto blocks = Blocks(RunProgram({"G00 X100 Y100 ", "M11 ", "Q1 ", "M30 ", "S1 ",
                                    "G02 X20 Y0 I10 J0 ", "M02 "}));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].Points[3].X, 120);
    EXPECT_EQ(blocks[1].Values[11], 180);  // as without the mirror
}

TEST_F(InterpreterFixture, ReadsWhatTheConversionWrites)
{
    WriteBytes(Base() + "prg", CrLfText({"! Material : Steel", "n10 g00 x10   y10 ! go", "g98 s100",
                                         "m01", "m30", "s100 ! part", "g01 x5 f200", "m02"}));
    ASSERT_TRUE(PrepareActiveProgram(Base(), 1));
    const PassOutcome out = RunOnFiles();
    EXPECT_EQ(out.Critical, 0);
    EXPECT_EQ(out.MaterialReport, "Material :  Steel");
    std::vector<int16_t> codes;
    for (const auto& b : Blocks(out))
        codes.push_back(b.Code);
    EXPECT_EQ(codes, (std::vector<int16_t>{BlockCode::Move, BlockCode::Move, BlockCode::ProgramStop}));
    EXPECT_EQ(Blocks(out)[1].Points[3].X, 15);
    EXPECT_EQ(Blocks(out)[1].SubNumber, 100);
}

// ---- limits of the 16-bit fields and of loops ----

TEST_F(InterpreterFixture, AFileOfMoreLinesThanTheCounterHoldsIsRefused)
{
    std::vector<std::string> lines(32767, "F100 ");
    lines.push_back("G00 X1 ");
    const PassOutcome out = RunProgram(lines);
    EXPECT_EQ(out.Critical, 1);
    ASSERT_EQ(Messages(out).size(), 1u);
    EXPECT_EQ(Messages(out)[0], (Message{true, "Too Many Lines (Limit 32767 Lines)", "G00X1"}));
    EXPECT_EQ(out.Records.size(), 1u);
}

TEST_F(InterpreterFixture, CriticalErrorsStopAtTheLimitOfTheirCount)
{
    const PassOutcome out = RunProgram({"N1 G91 G02 X20 Y0 R1 ", "GOTO 1 "});
    EXPECT_EQ(out.Critical, 32767);
    std::vector<Message> critical;
    for (const auto& m : Messages(out)) {
        if (m.Critical)
            critical.push_back(m);
    }
    ASSERT_EQ(critical.size(), 32767u);
    EXPECT_EQ(critical.back().Text, "Too Many Critical Errors (Limit 32767)");
    EXPECT_EQ(critical.front().Text, "Non-Interpolated Arc (Invalid R)");
    EXPECT_EQ(out.Log.back(), "******");
}

// The block file is written a window of records at a time, so the last blocks and the header
// reach the disk only as the pass ends: a disk that refuses them then must still refuse the
// program. The file size limit of the process stands in for a full disk.
TEST_F(InterpreterFixture, ABlockFileThatCannotBeCompletedRefusesTheProgram)
{
    WriteBytes(Base() + "cnv", CrLfText({"G00 X10 Y10 ", "G01 X20 ", "G01 Y20 ", "M30 "}));
    PassOutcome out;
    {
        const FileSizeLimit limit(1000);   // the log fits, the four records of 516 bytes do not
        ASSERT_TRUE(limit.Active());
        out = RunOnFiles();
    }

    EXPECT_EQ(out.Critical, 1);
    ASSERT_EQ(Messages(out).size(), 1u);
    EXPECT_EQ(Messages(out)[0].Text, "Block File Cannot Be Written");
    EXPECT_EQ(out.Log.back(), "******");
    // The road refuses it as a file error, with the file and the cause.
    EXPECT_EQ(Interpreter().FileFailure.rfind("Block File Cannot Be Written\n", 0), 0u) << Interpreter().FileFailure;
    EXPECT_NE(Interpreter().FileFailure.find("drw"), std::string::npos) << Interpreter().FileFailure;
}

// A sub-program file cut short by a full disk would let its calls run half their parts: the
// split leaves no .sub file behind and the pass ends as a file error.
TEST_F(InterpreterFixture, ASubProgramThatCannotBeWrittenRefusesTheProgram)
{
    std::vector<std::string> program = {"G98 S1 X10 Y10 ", "G98 S2 X50 Y10 ", "M30 ", "S1 ", "G01 X1 ", "M02 ", "S2 "};
    for (int i = 0; i < 40; ++i)
        program.push_back("G01 X" + std::to_string(i) + " Y" + std::to_string(i) + " ");
    program.push_back("M02 ");
    WriteBytes(Base() + "cnv", CrLfText(program));

    platform::Status split;
    {
        const FileSizeLimit limit(400);   // S1 fits, S2 does not
        ASSERT_TRUE(limit.Active());
        split = SplitSubPrograms(Base() + "cnv", SubDir());
    }
    ASSERT_FALSE(split.ok());
    EXPECT_EQ(split.error().code, platform::FileErrorCode::WriteFailed);
    EXPECT_FALSE(std::filesystem::exists(SubDir() + "1.sub"));
    EXPECT_FALSE(std::filesystem::exists(SubDir() + "2.sub"));

    PassOutcome out;
    {
        const FileSizeLimit limit(400);
        out = RunOnFiles();
    }
    EXPECT_GE(out.Critical, 1);
    EXPECT_EQ(Interpreter().FileFailure.rfind("Sub-Program File Cannot Be Written\n", 0), 0u)
        << Interpreter().FileFailure;
    EXPECT_NE(Interpreter().FileFailure.find("2.sub"), std::string::npos) << Interpreter().FileFailure;
    EXPECT_FALSE(std::filesystem::exists(SubDir() + "1.sub"));

    ASSERT_TRUE(SplitSubPrograms(Base() + "cnv", SubDir()).ok());   // with room, both are there
    EXPECT_TRUE(std::filesystem::exists(SubDir() + "2.sub"));
}

// A feed, kerf width or coordinate beyond a single would reach the table as "Infinity" or a
// clipped value, and a 300-digit one was read as 0: each is a critical error of its line.
TEST_F(InterpreterFixture, ANumberBeyondASingleIsACriticalError)
{
    const std::string forty(40, '9');
    for (const std::string& line : {"G01 X10 F" + forty + " ", "G41 K" + forty + " ", "G01 X" + std::string(300, '7') + " "}) {
        const PassOutcome out = RunProgram({"G71 G90 ", "G00 X1 Y1 ", line, "M30 "});
        EXPECT_EQ(out.Critical, 1) << line.substr(0, 12);
        ASSERT_EQ(Messages(out).size(), 1u) << line.substr(0, 12);
        EXPECT_EQ(Messages(out)[0].Text, "Number Out Of Range");
        EXPECT_TRUE(Messages(out)[0].Critical);
    }
}

TEST_F(InterpreterFixture, ASubProgramCallingItselfEndsInBoundedTime)
{
    const auto start = std::chrono::steady_clock::now();
    const PassOutcome out = RunProgram({"Q1 ", "M30 ", "S1 ", "Q1 ", "Q1 ", "M02 "});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(out.Critical, 1);
    EXPECT_EQ(Messages(out).at(0).Text, "Sub-Program Nesting Too Deep (Limit 64 Levels)");
}

} // namespace
} // namespace cordalis::test
