// The block a block restart goes on from: the first block that the program runs after it first
// reaches the chosen line, as the controller counts blocks (block n is record n + 1 of the
// kerf-compensated file). Programs are loaded through the whole road into a copy of the sample
// installation, so the block files are numbered as a load numbers them.
#include "processing/restart_block.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "processing/block_file.h"
#include "processing/interpreter_fixture.h"
#include "processing/road.h"
#include "processing/sample_road_fixture.h"

namespace cordalis::test {
namespace {

namespace fs = std::filesystem;

// A row of a table: the chosen line, the block it goes on from (0: none) and whether the
// program ever reaches the line.
struct LineCase {
    int16_t line;
    int16_t block;
    bool reached;
};

class RestartBlockTest : public SampleRoadTest {
protected:
    std::string Base() const { return SampleRoadTest::Base(1); }

    void Load(const std::string& directory, const std::string& program)
    {
        const processing::RoadResult r = processing::LoadProgramIntoSlot(1, directory, program);
        ASSERT_FALSE(r.Refused) << r.RefusalText;
    }
    void Load(const std::string& program, const std::vector<std::string>& lines)
    {
        fs::create_directories(Programs() + "Restart");
        WriteBytes(Programs() + "Restart/" + program + ".prg", CrLfText(lines));
        Load("Restart", program);
    }

    void ExpectBlocks(const std::vector<LineCase>& cases)
    {
        for (const LineCase& c : cases) {
            bool reached = !c.reached;
            const platform::Result<int16_t> block = processing::FirstBlockFromLine(" " + Base(), c.line, &reached);
            ASSERT_TRUE(block.ok()) << block.error().Text();
            EXPECT_EQ(*block, c.block) << "line " << c.line;
            EXPECT_EQ(reached, c.reached) << "line " << c.line;
        }
    }
};

TEST_F(RestartBlockTest, TheBracketGoesOnFromWhereItsWalkFirstReachesTheLine)
{
    // The left-hand part (lines 15 to 38) runs first, then GOTO 10 runs the same lines again,
    // from N20 (line 14), mirrored for the right-hand part. No corner arcs: each block is its
    // record of the block file less one. Left-hand pass: line 6 settings 1, line 8 move 2,
    // lines 15 to 36 blocks 3 to 24 (blocks on every line but the G40 of 37), line 38 move 25.
    // Right-hand pass: lines 15 to 38 blocks 26 to 48. Then line 44 (G53) 49, line 45 (M50)
    // 50; the end row is 51.
    Load("Production", "Bracket");
    ExpectBlocks({
        {1, 1, true},    // the comment head goes on from the first settings block
        {12, 3, true},   // G41 of the left-hand pass only: the next block is line 15's move
        {14, 26, true},  // N20 G42 is passed over by the left-hand pass, reached by the right-hand one
        {29, 17, true},  // inside the cut: its first time is in the left-hand pass
        {38, 25, true},  // the left-hand pass's last move
        {39, 26, true},  // after the left-hand part the right-hand part is still to be cut
        {40, 26, true},
        {41, 26, true},
        {42, 26, true},
        {43, 26, true},  // GOTO 10: the next block is line 15's move of the right-hand pass
        {44, 49, true},  // first reached by the jump after the right-hand part
        {45, 50, true},
        {46, 0, true},   // M30: nothing runs after it
    });
}

TEST_F(RestartBlockTest, ALoopGoesOnFromItsFirstPass)
{
    // Two passes of a zig-zag cut on the left; the corner of line 10 gets a corner arc in the
    // kerf-compensated file (the extensions meet 4 mm away, the gap allows 2), which belongs to
    // line 9. Pass 1: move 1, head on 2, lines 8 and 9 blocks 3 and 4, the corner arc 5,
    // line 10 block 6, head off 7. Pass 2 the same from block 8: 8 to 14. The end row is 15.
    Load("Loop", {"! ZIG-ZAG CUT TWICE", "G71 G90", "G40 K0.2", "P12=0", "N10 G00 X100 Y100", "G31 T2=3",
                  "G41 F2000", "G01 X200 Y100", "X100 Y105", "X200 Y110", "G40", "G31 T2=0", "G56 Y50",
                  "P12=P12+1", "IF P12<2 GOTO 10", "M30"});
    ExpectBlocks({
        {5, 1, true},    // the loop's first line: its first pass
        {9, 4, true},
        {10, 6, true},   // after the corner arc of line 9
        {11, 7, true},   // G40 makes no block: the head goes off
        {13, 8, true},   // after the loop body: the second pass is still to run
        {14, 8, true},
        {15, 8, true},
        {16, 0, true},   // after the last pass nothing runs
    });
    const platform::Result<int16_t> end = processing::EndRowBlock(Base());
    ASSERT_TRUE(end.ok());
    EXPECT_EQ(*end, 15);
}

TEST_F(RestartBlockTest, EveryBlockTheControllerRunsCountsAndAJumpedOverLineHasNone)
{
    // Blocks: line 2 move 1, line 5 reposition 2, line 6 open clamps 3, line 7 move 4. The jump
    // of line 3 passes over line 4 every time.
    Load("Jump", {"G71 G90", "G00 X100 Y100", "GOTO 20", "G00 X200 Y100", "N20 G95 I500", "M87", "G00 X300 Y100",
                  "M30"});
    ExpectBlocks({
        {3, 2, true},
        {4, 0, false},  // never reached
        {6, 3, true},   // the machine's own functions are blocks of the controller too
        {7, 4, true},
        {8, 0, true},   // after the last block
    });
}

// The old rule, which holds wherever the program does not jump: the first record of base "krw"
// whose MainLine is the line or a later one.
int16_t FirstBlockOnOrAfter(const std::vector<processing::BlockRecord>& kerf, int16_t line)
{
    for (size_t r = 2; r <= kerf.size(); ++r) {
        if (kerf[r - 1].MainLine >= line)
            return static_cast<int16_t>(r - 1);
    }
    return 0;
}

TEST_F(RestartBlockTest, WithoutJumpsEveryLineGoesOnFromItsFirstBlockOrALaterOne)
{
    for (const auto& [directory, program] : {std::pair{"Shapes", "Rectangle"}, std::pair{"Shapes", "Circles"},
                                              std::pair{"Shapes", "Slots"}, std::pair{"Production", "Nest"},
                                              std::pair{"Production", "LongRail"}}) {
        SCOPED_TRACE(program);
        Load(directory, program);
        ASSERT_EQ(ReadBytes(Base() + "cnv").find("GOTO"), std::string::npos);
        auto kerf = processing::ReadBlockRecords(Base() + "krw");
        ASSERT_TRUE(kerf.ok());
        const auto lines = static_cast<int16_t>(SplitLines(ReadBytes(Base() + "cnv")).size());
        for (int16_t line = 1; line <= lines; ++line) {
            const platform::Result<int16_t> block = processing::FirstBlockFromLine(Base(), line);
            ASSERT_TRUE(block.ok()) << block.error().Text();
            EXPECT_EQ(*block, FirstBlockOnOrAfter(*kerf, line)) << "line " << line;
        }
    }
}

TEST_F(RestartBlockTest, FilesThatCannotBeReadAreAnError)
{
    EXPECT_FALSE(processing::FirstBlockFromLine(Base(), 5).ok());
    EXPECT_FALSE(processing::EndRowBlock(Base()).ok());

    // A program text that no longer gives the blocks of the files.
    Load("Shapes", "Rectangle");
    WriteBytes(Base() + "cnv", CrLfText({"G98 S7 ", "G00 X10 "}));
    EXPECT_FALSE(processing::FirstBlockFromLine(Base(), 2).ok());
    Load("Shapes", "Rectangle");
    fs::remove(Base() + "drw");
    EXPECT_FALSE(processing::FirstBlockFromLine(Base(), 2).ok());
}

} // namespace
} // namespace cordalis::test
