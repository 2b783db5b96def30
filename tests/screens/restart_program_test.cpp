// The restart without a window: the start command's block fraction, the restart program
// Restart.tbx line by line and byte for byte, the TABLE line it sends, the texts of the restart
// point, and the steps from writing the program through the wait for cycle start.
#include <gtest/gtest.h>

#include <filesystem>

#include "processing/block_builder.h"
#include "processing/gather.h"
#include "processing/restart_move.h"
#include "screens/restart_program.h"
#include "support/test_dir.h"
#include "system/paths.h"
#include "system/qt/poll_cycle.h"

namespace cordalis::test {
namespace {

using processing::GatherState;
using screens::RestartStep;

// Checks the text a restart produces and the order of its steps by calling the functions directly,
// with no form and no controller. The plain tests build a GatherState through Gathered, change
// single fields and compare the lines, texts or command that come back. The file tests write
// Restart.tbx under the fixture's root and read it back as bytes, as lines and as TABLE commands.
// The picked restart move is state shared between tests, so their fixture resets it around each
// one. The last test runs a table of step, cancel, status and rows left against the expected next
// step.
TEST(RestartStartCommand, FractionOfTheBlockInBothSlots)
{
    struct Case {
        int16_t block;
        const char* fraction;
    };
    // The fraction is the block number padded to five digits with its trailing zeros dropped: 120
    // becomes 00120 and then .0012, 10000 becomes .1. Block 0 loses every digit and the point with
    // them, so slot 1 gets plain "B1R". 32767, the largest int16_t, still fits the five digits.
    const Case cases[] = {{0, ""}, {7, ".00007"}, {120, ".0012"}, {123, ".00123"}, {10000, ".1"}, {32767, ".32767"},
                          {100, ".001"}, {1, ".00001"}};
    for (const Case& c : cases) {
        EXPECT_EQ(screens::BlockFraction(c.block), c.fraction) << c.block;
        for (int16_t slot : {int16_t{1}, int16_t{2}})
            EXPECT_EQ(screens::StartCommand(slot, c.block), "B" + std::to_string(slot) + c.fraction + "R");
    }
    EXPECT_EQ(screens::BlockFraction(-999), "") << "a negative number names no block";
}

TEST(RestartStartCommand, RefusedByTheMachineState)
{
    EXPECT_FALSE(screens::RestartRefusedByMachine(false, false, 0)) << "idle";
    EXPECT_TRUE(screens::RestartRefusedByMachine(true, false, 0)) << "running";
    EXPECT_TRUE(screens::RestartRefusedByMachine(false, true, 0)) << "in error";
    // Both flags are false here, so the nonzero warning word alone must refuse the restart.
    EXPECT_TRUE(screens::RestartRefusedByMachine(false, false, 4096)) << "warning bit";
}

// Gives a block restart by default; a test of a visual restart has to overwrite the Gathered field
// afterwards.
GatherState Gathered(float x, float y, int16_t kerf, bool profiler)
{
    GatherState s;
    // The clear comes first so that it cannot wipe the values set below. Technology entries a test
    // leaves alone then print as -999, which the expected P lines count on.
    processing::ClearGatherState(s);
    s.Gathered = processing::GatheredBlockRestart;
    s.X = x;
    s.Y = y;
    s.KerfSide = kerf;
    s.Profiler = profiler;
    return s;
}

TEST(RestartProgramText, LinesInOrder)
{
    GatherState s = Gathered(150.25f, 80.0f, 1, true);
    // The index is the parameter's number above 100: entry 1 prints as P101 and entry 10 as P110.
    s.Technology[1] = 2200;
    s.Technology[2] = 0.8f;
    s.Technology[10] = -1.5f;
    // Of the three marker lines only the middle one reaches the program, trimmed at both ends; the
    // empty line and the asterisks leave nothing behind.
    const std::vector<std::string> lines =
        screens::RestartProgramLines({"", "  G71 G90  ", "******"}, s, "G01 X100.00 Y0.00", 37);
    const std::vector<std::string> expected = {
        "G71 G90",
        "M100",
        "G00 X150.25 Y80 G41",
        "P101=2200 P102=0.8 P103=-999 P104=-999 P105=-999 P106=-999 P107=-999 P108=-999 P109=-999 P110=-1.5 ",
        "M04",
        "G01 X100.00 Y0.00",
        "TABLE (37,-999)",
    };
    EXPECT_EQ(lines, expected);

    // Profiler off: no M04; no restart move after a block restart; kerf side 0 is G40.
    const std::vector<std::string> plain = screens::RestartProgramLines({"******"}, Gathered(-0.5f, 0, 0, false), "", 0);
    // The four lines are M100, the G00 move, the parameters and TABLE. An empty move text adds no
    // blank line, and the assert guards the indexing below.
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(plain[1], "G00 X-0.5 Y0 G40");
    EXPECT_EQ(plain[3], "TABLE (0,-999)");
}

TEST(RestartProgramText, PointTexts)
{
    GatherState s = Gathered(12.345f, -3, 2, true);
    screens::RestartPointTexts t = screens::RestartPointTextsOf(s, "ST1");
    EXPECT_EQ(t.Units, "METRIC");
    // 12.345f is stored as about 12.3450003, just above the midpoint, so the nearest two-place
    // value is 12.35. These texts keep two fixed places, while the program's own G00 line drops
    // trailing zeros.
    EXPECT_EQ(t.X, "X12.35") << "rounded half to even at two places";
    EXPECT_EQ(t.Y, "Y-3.00");
    EXPECT_EQ(t.KerfCode, "G42");
    EXPECT_EQ(t.KerfText, "Kerf Compensation : Right");
    EXPECT_EQ(t.Station, "ST1");
    s.KerfSide = 0;
    EXPECT_EQ(screens::RestartPointTextsOf(s, "ST1").KerfText, "Kerf Compensation : None");
    s.KerfSide = 1;
    s.Imperial = true;
    EXPECT_EQ(screens::RestartPointTextsOf(s, "ST1").KerfText, "Kerf Compensation : Left");
    EXPECT_EQ(screens::RestartPointTextsOf(s, "ST1").Units, "IMPERIAL");
    // KerfSide is still 1 here, so the empty kerf texts come from the profiler flag alone.
    s.Profiler = false;
    t = screens::RestartPointTextsOf(s, "ST1");
    EXPECT_EQ(t.KerfCode, "");
    EXPECT_EQ(t.KerfText, "");
    EXPECT_EQ(t.Station, "");
}

class RestartProgramFile : public BlockFileTest {
protected:
    void SetUp() override
    {
        BlockFileTest::SetUp();
        // A pick left by an earlier test would otherwise add its own G01 line to the program this
        // test writes.
        processing::ResetRestartMove();
    }
    void TearDown() override
    {
        processing::ResetRestartMove();
        BlockFileTest::TearDown();
    }
};

TEST_F(RestartProgramFile, WrittenFromTheMarkerAndSentAsItsTableLine)
{
    const std::string marker = root_.file("Gather.rep");
    WriteBytes(marker, "\r\n******\r\n");
    GatherState s = Gathered(150.25f, 80, 1, false);
    ASSERT_TRUE(screens::WriteRestartProgram(s, 37));
    const std::string expected = "M100\r\nG00 X150.25 Y80 G41\r\n"
                                 "P101=-999 P102=-999 P103=-999 P104=-999 P105=-999 P106=-999 P107=-999 P108=-999 "
                                 "P109=-999 P110=-999 \r\n"
                                 "TABLE (37,-999)\r\n";
    // Comparing bytes also holds the CRLF line ends and the space after the last parameter, which
    // a comparison by trimmed lines could miss.
    EXPECT_EQ(ReadBytes(root_.file("Restart.tbx")), expected);
    EXPECT_EQ(ReadBytes(root_.file("Service/LastFile.txt")), marker + "\r\n") << "the marker is the breadcrumb";

    auto commands = screens::RestartTableCommands(screens::RestartProgramPath());
    ASSERT_TRUE(commands);
    EXPECT_EQ(*commands, std::vector<std::string>{"TABLE (37,-999)"});

    // A missing marker adds nothing; an earlier Restart.tbx is replaced.
    std::filesystem::remove(marker);
    // A different number tells the two writes apart: finding 5 and no 37 shows the old text was
    // replaced, not appended to.
    ASSERT_TRUE(screens::WriteRestartProgram(s, 5));
    EXPECT_EQ(ReadBytes(root_.file("Restart.tbx")).substr(0, 6), "M100\r\n");
    EXPECT_NE(ReadBytes(root_.file("Restart.tbx")).find("TABLE (5,-999)\r\n"), std::string::npos);
    EXPECT_EQ(ReadBytes(root_.file("Restart.tbx")).find("TABLE (37"), std::string::npos);
}

TEST_F(RestartProgramFile, VisualRestartWritesTheMoveOnce)
{
    // A line from (0, 0) to (100, 0), split 40 along it: the split block runs from the end
    // back to the split point.
    auto& move = processing::RestartMove();
    move.RestartBlock = LineBlock(0, 0, 100, 0);
    // The split block starts at (100, 0) and ends at (40, 0), where the gathered position lies.
    // The move expected below runs from there to X100, the 60 that remain of the line.
    move.RestartSplitBlock = LineBlock(100, 0, 40, 0);
    GatherState s = Gathered(40, 0, 0, true);
    s.Gathered = processing::GatheredVisualRestart;
    ASSERT_TRUE(screens::WriteRestartProgram(s, 12));
    auto lines = platform::ReadTextLines(screens::RestartProgramPath());
    ASSERT_TRUE(lines);
    // The lines are M100, G00, the parameters, M04, the G01 move and TABLE; there is no marker
    // file here to put anything before them.
    ASSERT_EQ(lines->size(), 6u);
    EXPECT_EQ((*lines)[3], "M04");
    EXPECT_EQ((*lines)[4], "G01 X100.00 Y0.00");
    EXPECT_EQ((*lines)[5], "TABLE (12,-999)");

    // A block restart with a pick still standing writes no move.
    move.RestartBlock = LineBlock(0, 0, 100, 0);
    // The pick was set again just above, so the G01 line can only be missing because of the kind
    // of restart: five lines instead of six.
    s.Gathered = processing::GatheredBlockRestart;
    ASSERT_TRUE(screens::WriteRestartProgram(s, 12));
    lines = platform::ReadTextLines(screens::RestartProgramPath());
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 5u);
}

TEST_F(RestartProgramFile, UnwritableRootIsAnError)
{
    // A directory already holding the name keeps the file from being opened for writing, whatever
    // rights the test runs with.
    std::filesystem::create_directories(root_.file("Restart.tbx"));
    EXPECT_FALSE(screens::WriteRestartProgram(Gathered(0, 0, 0, false), 1));
    EXPECT_FALSE(screens::RestartTableCommands(root_.file("missing.tbx")));
    // Read back without its TABLE line, it is not the file that was written.
    WriteBytes(root_.file("cut.tbx"), "M100\r\nG00 X0 Y0 G40\r\n");
    const auto cut = screens::RestartTableCommands(root_.file("cut.tbx"));
    // The error may only be read from a result that failed, so this has to stop the test before
    // the next line.
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().Text(), "No TABLE line could be read from: " + root_.file("cut.tbx"));
}

TEST(RestartSteps, FromWritingThroughTheWait)
{
    // The status is a word of bits: press and running can be set together, as one of the
    // AwaitRelease cases has them.
    constexpr int32_t pressed = sys::StatusCycleStart;
    constexpr int32_t running = sys::StatusRunning;
    struct Case {
        RestartStep step;
        bool cancelled;
        int32_t status;
        RestartStep next;
        // Only the cases up to SendRows spell this out; the later steps run with no rows left.
        bool rowsLeft = false;
    };
    // A cancel wins over any press or running bit. While the button is held, AwaitRelease stays
    // even if the machine runs; once it is let go, running leads to Start, and a machine that
    // stands leads back to AwaitPress for another press. Start ends in Finished with or without a
    // cancel.
    const Case cases[] = {
        // The controller is told to wait before the first row; then the rows of the run go
        // one a step until none is left; a cancel (or a refusal) stops them.
        {RestartStep::PrepareRows, false, 0, RestartStep::Arm, true},
        {RestartStep::PrepareRows, true, 0, RestartStep::Finished, true},
        {RestartStep::Arm, false, 0, RestartStep::SendRows, true},
        {RestartStep::Arm, false, 0, RestartStep::WriteProgram, false},
        {RestartStep::Arm, true, 0, RestartStep::Finished, true},
        {RestartStep::SendRows, false, 0, RestartStep::SendRows, true},
        {RestartStep::SendRows, false, 0, RestartStep::WriteProgram, false},
        {RestartStep::SendRows, true, 0, RestartStep::Finished, true},
        {RestartStep::WriteProgram, false, 0, RestartStep::AwaitPress},
        {RestartStep::WriteProgram, true, 0, RestartStep::Finished},
        {RestartStep::AwaitPress, false, 0, RestartStep::AwaitPress},
        // The machine runs before a press was seen: the press fell between two polls.
        {RestartStep::AwaitPress, false, running, RestartStep::Start},
        {RestartStep::AwaitPress, true, running, RestartStep::Finished},
        {RestartStep::AwaitPress, false, pressed, RestartStep::AwaitRelease},
        {RestartStep::AwaitPress, true, pressed, RestartStep::Finished},
        {RestartStep::AwaitRelease, false, pressed | running, RestartStep::AwaitRelease},
        {RestartStep::AwaitRelease, false, running, RestartStep::Start},
        {RestartStep::AwaitRelease, false, 0, RestartStep::AwaitPress},
        {RestartStep::AwaitRelease, true, running, RestartStep::Finished},
        {RestartStep::Start, false, 0, RestartStep::Finished},
        {RestartStep::Start, true, 0, RestartStep::Finished},
    };
    // The step is cast for the failure message because a scoped enum has no stream output of its
    // own.
    for (const Case& c : cases)
        EXPECT_EQ(screens::NextRestartStep(c.step, c.cancelled, c.status, c.rowsLeft), c.next)
            << static_cast<int>(c.step) << " cancelled " << c.cancelled << " status " << c.status;
    EXPECT_TRUE(screens::IsWaitStep(RestartStep::AwaitPress));
    EXPECT_TRUE(screens::IsWaitStep(RestartStep::AwaitRelease));
    EXPECT_FALSE(screens::IsWaitStep(RestartStep::Arm));
    EXPECT_FALSE(screens::IsWaitStep(RestartStep::SendRows));
}

} // namespace
} // namespace cordalis::test
