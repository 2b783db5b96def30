// Restarts go on from the block the controller counts, never from a line's N word: block and
// visual restarts on programs numbered N10, N20..., without N words, with comment lines and kerf
// corner arcs before the chosen line, in slot 2, inside sub-program calls and at the last line.
// Each is run on the simulated controller, which must run exactly the rows from the restart
// block's first row to the end, none before it, none stale or starved. Every sample program is
// restarted from its middle line in both slots.
#include <iostream>
#include <sstream>

#include "processing/gather.h"
#include "processing/restart_block.h"
#include "processing/restart_move.h"
#include "restart_screens_fixture.h"

namespace cordalis::processing {
// Field by field in a failure message.
void PrintTo(const GatherState& state, std::ostream* out)
{
    for (const std::string& field : GatherStateFields(state)) *out << "\n  " << field;
}
} // namespace cordalis::processing

namespace cordalis::test {
namespace {

using processing::GatherState;

std::string ProgramText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

const std::vector<std::string> kHead = {"! MATERIAL : Mild Steel 3mm", "! SHEET : X1000 Y500",
                                        "! CLAMP : L150 M500 R850", "G71 G90", "G31 T1=2200 T3=0.8 T4=1.0 T5=0.5",
                                        "G40 K0.2"};

// A zig-zag cut on the left of the path: its first sharp corner (at X100 Y110) gets a corner arc
// in the kerf-compensated file, which the controller counts as a block of its own. No N words,
// and a comment line in the middle. Blocks: 1 settings (line 6), 2 move (8), 3 head on (9),
// 4 line 12, 5 line 13, 6 the corner arc, 7 line 14, 8 line 15, 9 line 16, 10 line 17,
// 11 head off (19); the end row is block 12.
std::string CornersProgram()
{
    std::vector<std::string> lines = {"! SHARP CORNERS"};
    lines.insert(lines.end(), kHead.begin(), kHead.end());
    lines.insert(lines.end(), {"G00 X100 Y100", "G31 T2=3", "G41 F2000", "! a zig-zag: two sharp corners",
                               "G01 X200 Y100", "X100 Y110", "X200 Y120", "Y200", "X100", "Y100", "G40", "G31 T2=0",
                               "M30"});
    return ProgramText(lines);
}

// A program whose last line cuts: blocks 1 settings (line 6), 2 move (8), 3 head on (9),
// 4 line 11, 5 line 12; the end row is block 6.
std::string LastCutProgram()
{
    std::vector<std::string> lines = {"! LAST LINE CUTS"};
    lines.insert(lines.end(), kHead.begin(), kHead.end());
    lines.insert(lines.end(), {"G00 X100 Y100", "G31 T2=3", "G41 F2000", "G01 X200 Y100", "X200 Y200"});
    return ProgramText(lines);
}

// The state of a program that has cut on the left with the head on, at (x, y), as the restart
// screens leave it; the N word of the line gathered at is absent.
GatherState HeadOnState(int16_t gathered, float x, float y)
{
    GatherState s;
    processing::ClearGatherState(s);
    s.Gathered = gathered;
    s.BlockNumber = -999;
    s.Profiler = true;
    s.KerfSide = 1;
    s.X = x;
    s.Y = y;
    return s;
}

TEST_F(RestartBlockTest, NumberedLinesAndSubProgramCallsInSlot2GoOnFromTheControllersBlock)
{
    StartWith("Shapes/Rectangle", "Production/Nest");

    // N140 is line 18, the outline's first cut: block 9 (the N word would name block 140, far
    // past the end of the 14 blocks).
    ASSERT_EQ(KerfBlock(1, 9).MainLine, 18);
    ExpectRanFrom(BlockRestartAt(18, "N140 G01 X50 Y50"), 1, 9, "B1.00009R");

    // Slot 2, no N words: line 10 calls the bracket sub-program for the third time; its first
    // block (the sub-program's first move) is block 44, after the 22 blocks each of the first
    // two calls and the settings block.
    SwitchToSlot2();
    const processing::BlockRecord first = KerfBlock(2, 44);
    EXPECT_EQ(first.MainLine, 10);
    EXPECT_EQ(first.SubLine, 2);
    EXPECT_EQ(KerfBlock(2, 43).MainLine, 9);
    ExpectRanFrom(BlockRestartAt(10, "G98 S100 X100 Y250"), 2, 44, "B2.00044R");
}

TEST_F(RestartBlockTest, CommentLinesAndKerfCornerArcsBeforeTheLine)
{
    StartWith("Restart/Corners", "Shapes/Slots", "Corners", CornersProgram());

    // The corner arc after line 13 is block 6 and belongs to that line; line 16 "X100" is
    // block 9.
    const processing::BlockRecord arc = KerfBlock(1, 6);
    EXPECT_EQ(arc.Code, processing::BlockCode::ArcProfile);
    EXPECT_EQ(arc.MainLine, 13);
    EXPECT_EQ(KerfBlock(1, 9).MainLine, 16);
    ExpectRanFrom(BlockRestartAt(16, "X100"), 1, 9, "B1.00009R");

    // A visual restart with the split point just after the corner: on line 14's cut, one step
    // from its start. The restart move finishes that cut; the controller goes on from line 15,
    // block 8, and the corner arc and the cut of line 14 do not run again.
    PickAndSplit(14, 0, 1);
    const RestartRun visual = SelectAndRunToEnd();
    ExpectRanFrom(visual, 1, 8, "B1.00008R");
    EXPECT_EQ(KerfBlock(1, 8).MainLine, 15);

    // Slot 2, no N words, the slots written incrementally: "G01 X-40" of the second slot is
    // line 28, block 18.
    SwitchToSlot2();
    EXPECT_EQ(KerfBlock(2, 18).MainLine, 28);
    EXPECT_EQ(KerfBlock(2, 17).MainLine, 27);
    ExpectRanFrom(BlockRestartAt(28, "G01 X-40"), 2, 18, "B2.00018R");
}

TEST_F(RestartBlockTest, PicksOnTheLastLineAndInsideASubProgramCall)
{
    StartWith("Restart/LastCut", "Production/Nest", "LastCut", LastCutProgram());

    // A pick on line 12, the last line: the state is gathered at line 13, past the program's
    // last line, so it is the state after every line, the last one too: the head on at the end
    // of line 12. The restart move finishes line 12; the controller then goes on from the end
    // row (block 6) and runs nothing more.
    PickAndSplit(12, 0, 2);
    const processing::BlockRecord split = processing::RestartMove().RestartSplitBlock;
    const size_t lineMark = sim->LogLines().size();
    const size_t noteMark = sim->Notes().size();
    QTest::keyClick(main, Qt::Key_S);
    ASSERT_TRUE(WaitFor([] { return RestartScreen() != nullptr; }));
    EXPECT_EQ(plot::VisualRestart().RestartNextRecord, 6) << "the picked block, the last record";
    EXPECT_EQ(processing::RestartState(), HeadOnState(processing::GatheredVisualRestart, split.Points[3].X,
                                                      split.Points[3].Y));
    EXPECT_EQ(split.Points[3].X, 200.0f);
    EXPECT_GT(split.Points[3].Y, 100.0f);
    EXPECT_EQ(processing::RestartNextState(), HeadOnState(processing::GatheredByPass, 200, 200));
    EXPECT_EQ(processing::RestartFromBlock(), 6);
    RestartRun run = StartAndRunToEnd(lineMark, noteMark);
    EXPECT_EQ(run.command, "B1.00006R");
    EXPECT_TRUE(run.rows.empty());
    EXPECT_NE(run.notes.find("cycle complete: end row"), std::string::npos) << run.notes;
    ExpectRestartedFrom(run.notes, 1, 6);

    // A block restart at the last line: one gather, copied into the next state; block 5.
    screens::BlockStartForm* blocks = OpenBlockRestart();
    ASSERT_TRUE(blocks);
    const int last = blocks->BlockList->ListCount() - 1;
    ASSERT_EQ(blocks->BlockList->List(last), "X200 Y200");
    blocks->BlockList->SetListIndex(last);
    const size_t blockLineMark = sim->LogLines().size();
    const size_t blockNoteMark = sim->Notes().size();
    blocks->SelectButton->click();
    ASSERT_TRUE(WaitFor([] { return RestartScreen() != nullptr; }));
    const GatherState atLastLine = HeadOnState(processing::GatheredBlockRestart, 200, 100);
    EXPECT_EQ(processing::RestartState(), atLastLine);
    GatherState copied = atLastLine;
    copied.Gathered = processing::GatheredByPass;
    EXPECT_EQ(processing::RestartNextState(), copied);
    ExpectRanFrom(StartAndRunToEnd(blockLineMark, blockNoteMark), 1, 5, "B1.00005R");

    // Slot 2: a pick on the bracket's top edge (sub-program line 12) in the call of line 8. The
    // state is gathered at the first block of another main line: the sub-program's first move
    // (its line 2) in the call of line 9 "G98 S100 X300 Y100", with the head off and no kerf
    // after line 8's bracket, and the head at the call's point. That move is block 23.
    SwitchToSlot2();
    PickAndSplit(8, 12, 0);
    ASSERT_EQ(processing::RestartMove().RestartBlock.SubNumber, 100);
    const size_t slotLineMark = sim->LogLines().size();
    const size_t slotNoteMark = sim->Notes().size();
    QTest::keyClick(main, Qt::Key_S);
    ASSERT_TRUE(WaitFor([] { return RestartScreen() != nullptr; }));
    const processing::BlockRecord& next = plot::VisualRestart().RestartNextBlock;
    EXPECT_EQ(next.MainLine, 9);
    EXPECT_EQ(next.SubNumber, 100);
    EXPECT_EQ(next.SubLine, 2);
    GatherState expected;
    processing::ClearGatherState(expected);
    expected.Gathered = processing::GatheredByPass;
    expected.BlockNumber = -999;
    expected.X = 300;
    expected.Y = 100;
    EXPECT_EQ(processing::RestartNextState(), expected);
    expected.Gathered = processing::GatheredVisualRestart;
    expected.X = processing::RestartMove().RestartSplitBlock.Points[3].X;
    expected.Y = processing::RestartMove().RestartSplitBlock.Points[3].Y;
    EXPECT_EQ(processing::RestartState(), expected);
    EXPECT_EQ(processing::RestartFromBlock(), 23);
    ExpectRanFrom(StartAndRunToEnd(slotLineMark, slotNoteMark), 2, 23, "B2.00023R");
}

TEST_F(RestartBlockTest, ALineTheProgramNeverReachesIsRefusedBeforeAnythingIsGathered)
{
    // The jump of line 3 passes over line 4 every time.
    StartWith("Restart/Jump", "Shapes/Rectangle", "Jump",
              ProgramText({"G71 G90", "G00 X100 Y100", "GOTO 20", "G00 X200 Y100", "N20 G00 X300 Y100", "M30"}));
    screens::BlockStartForm* blocks = OpenBlockRestart();
    ASSERT_TRUE(blocks);
    blocks->BlockList->SetListIndex(3);
    ASSERT_EQ(blocks->BlockList->List(3), "G00 X200 Y100");
    std::string text;
    AnswerWarning(text, "restart_never_reached");
    blocks->SelectButton->click();
    EXPECT_EQ(text, "\nCan Not Restart\n\nAt A Line The Program Never Reaches !");
    EXPECT_TRUE(platform::FindLoadedForm("BlockStartForm")) << "the operator chooses again";
    EXPECT_FALSE(platform::FindLoadedForm("RestartForm"));
    EXPECT_EQ(processing::RestartState().Gathered, 0);
    EXPECT_EQ(processing::RestartFromBlock(), 0);
    EXPECT_FALSE(std::filesystem::exists(root + "Gather.rep")) << "nothing gathered";

    // The jump itself goes on from the line it jumps to.
    ExpectRanFrom(SelectEntry(blocks, 2), 1, 2, "B1.00002R");
}

// Lines of the shipped bracket and the blocks they go on from. The bracket cuts its left-hand
// part (blocks 3 to 24 from lines 15 to 36, the move of line 38 block 25), then lines 39 to 43
// jump back to line 11 and through line 14 into the same lines again for the right-hand part:
// blocks 26 to 47, line 38 again 48. Only then does GOTO 40 reach line 44, whose G53 is block
// 49; M50 is 50 and the end row 51.
struct BracketLine {
    int16_t line;
    const char* text;
    int16_t block;
};
const BracketLine kBracketLines[] = {
    {29, "X1.5", 17},                                                       // in the cut: its first pass
    {14, "N20 G42 F4000 ! mirrored: the kerf goes to the other side", 26},   // the second pass only
    {38, "G00 X0 Y0", 25},
    {39, "P12=P12+1", 26},
    {40, "IF P12=2 GOTO 40", 26},
    {41, "G56 X20 ! right hand part 20 inches further along", 26},
    {42, "M11 ! mirror in X", 26},
    {43, "GOTO 10", 26},
    {44, "N40 M10 G53", 49},
};

TEST_F(RestartBlockTest, JumpsBackGoOnFromWhereTheProgramFirstReachesTheLine)
{
    // Two passes of a zig-zag cut on the left, the loop closed by line 15. Blocks: the move of
    // line 5 is 1, the head on 2, lines 8 and 9 are 3 and 4, the corner arc of line 9's end 5,
    // line 10 is 6, the head off 7; the second pass the same from 8 to 14.
    const std::string loop = ProgramText({"! ZIG-ZAG CUT TWICE", "G71 G90", "G40 K0.2", "P12=0", "N10 G00 X100 Y100",
                                          "G31 T2=3", "G41 F2000", "G01 X200 Y100", "X100 Y105", "X200 Y110", "G40",
                                          "G31 T2=0", "G56 Y50", "P12=P12+1", "IF P12<2 GOTO 10", "M30"});
    StartWith("Production/Bracket", "Restart/Loop", "Loop", loop);

    for (const BracketLine& c : kBracketLines) {
        SCOPED_TRACE("line " + std::to_string(c.line));
        ExpectRanFrom(BlockRestartAt(c.line, c.text), 1, c.block, "B1" + screens::BlockFraction(c.block) + "R");
    }

    // The loop in slot 2: inside its body the first pass counts; after the body the second pass
    // is still to run.
    SwitchToSlot2();
    ExpectRanFrom(BlockRestartAt(9, "X100 Y105"), 2, 4, "B2.00004R");
    ExpectRanFrom(BlockRestartAt(14, "P12=P12+1"), 2, 8, "B2.00008R");
}

// The bracket stopped at its block 36 (in the right-hand part's cut, with VR(81) left there),
// then restarted at each line from the move back to the origin (line 38) to G53, the poll
// running while the machine stands and while the restart waits.
TEST_F(RestartBlockTest, TheBracketStoppedAtBlock36GoesOnFromEachLineAfterIt)
{
    StartWith("Production/Bracket", "Shapes/Rectangle");
    for (const BracketLine& c : kBracketLines) {
        if (c.line < 38) continue;
        SCOPED_TRACE("line " + std::to_string(c.line));
        RunPartAndStop(36);
        ExpectRanFrom(BlockRestartAt(c.line, c.text), 1, c.block, "B1" + screens::BlockFraction(c.block) + "R");
    }
}

// Every sample program restarted from its middle line in both slots: the start command, the
// first row the controller ran and the number of rows it ran.
struct SampleRestart {
    const char* program;   // directory/name
    const char* line;      // the middle line
    int16_t block;         // the block it goes on from
};

void PrintTo(const SampleRestart& sample, std::ostream* out) { *out << sample.program; }

class SampleRestartTest : public RestartBlockTest, public ::testing::WithParamInterface<SampleRestart> {
protected:
    // What the controller noted besides the rows it ran, one note after the other.
    static std::string OtherNotes(const std::string& text)
    {
        std::string other;
        std::istringstream notes(text);
        for (std::string line; std::getline(notes, line);)
            if (line.find("run block ") == std::string::npos) other += (other.empty() ? "" : "; ") + line.substr(line.find(": ") + 2);
        return other;
    }
};

// The controller leaves VR(81) where a stop left it and where the last block left it at the end
// row, and the poll runs on while the machine stands: the program stopped three quarters of
// the way then runs whole from a plain cycle start, and the restart goes on from its block.
TEST_P(SampleRestartTest, FromTheMiddleLineInBothSlotsOnAFreshTableAndAfterAStop)
{
    const SampleRestart& sample = GetParam();
    simArgs = {"--keep-block-at-end"};
    StartWith(sample.program, sample.program);
    for (int16_t n : {int16_t{1}, int16_t{2}}) {
        SCOPED_TRACE("slot " + std::to_string(n));
        if (n == 2) SwitchToSlot2();
        const std::string command = "B" + std::to_string(n) + screens::BlockFraction(sample.block) + "R";
        const size_t rowCount = TableRows(n).size() - 1;
        for (const bool stopped : {false, true}) {
            SCOPED_TRACE(stopped ? "after a stop" : "on a fresh table");
            // Part way: three quarters of the blocks run, the ring gone round on a long program.
            if (stopped) RunPartAndStop(static_cast<int16_t>(BlockLastRows(n).size() * 3 / 4));
            screens::BlockStartForm* blocks = OpenBlockRestart();
            ASSERT_TRUE(blocks);
            const int middle = blocks->BlockList->ListCount() / 2;
            EXPECT_EQ(blocks->BlockList->List(middle), sample.line);
            const RestartRun run = SelectEntry(blocks, middle);
            ExpectRanFrom(run, n, sample.block, command);
            std::cout << "restart | " << sample.program << " | slot " << n << " | "
                      << (stopped ? "after a stop" : "fresh table") << " | line " << middle + 1 << " \""
                      << sample.line << "\" | " << run.command << " | "
                      << (run.rows.empty() ? "-" : run.rows.front()) << " | " << run.rows.size() << " of " << rowCount
                      << " rows | " << OtherNotes(run.notes) << "\n";
        }
        // Stopped three quarters of the way once more, then a plain cycle start: every row
        // from the first.
        const int16_t stopAt = static_cast<int16_t>(BlockLastRows(n).size() * 3 / 4);
        RunPartAndStop(stopAt);
        const size_t noteMark = sim->Notes().size();
        std::vector<std::string> whole = TableRows(n);
        whole.pop_back();
        const std::vector<std::string> rows = RunWholeCycle();
        EXPECT_EQ(rows, whole);
        std::cout << "plain | " << sample.program << " | slot " << n << " | stopped at block " << stopAt << " | "
                  << (rows.empty() ? "-" : rows.front()) << " | " << rows.size() << " of " << rowCount << " rows | "
                  << OtherNotes(NotesSince(noteMark)) << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, SampleRestartTest,
                         ::testing::Values(SampleRestart{"Production/Bracket", "G31 T2=0", 12},
                                           SampleRestart{"Production/Flange", "G98 S300", 13},
                                           SampleRestart{"Production/LongRail", "G98 S400 X1300 Y100", 43},
                                           SampleRestart{"Production/Nest", "G98 S100 X100 Y100", 2},
                                           SampleRestart{"Shapes/Circles", "G02 X400 Y150 R50", 11},
                                           SampleRestart{"Shapes/Rectangle", "N90 G40", 6},
                                           SampleRestart{"Shapes/Slots", "G31 T2=0", 21}),
                         [](const auto& info) {
                             std::string name = info.param.program;
                             return name.substr(name.find('/') + 1);
                         });

} // namespace
} // namespace cordalis::test
