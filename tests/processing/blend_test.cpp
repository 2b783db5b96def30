// The blending pass: which blocks of base "krw" are joined to the profile segment before them.
#include "processing/blend.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "processing/block_builder.h"

namespace cordalis::test {
namespace {

using processing::BlendProgram;
using processing::BlendSettings;

// A line of length 10 from the origin in a direction (degrees).
BlockRecord LineAt(float direction, int16_t side = 0)
{
    // Every line made here starts at the origin, so two of them in a row do not meet end to end.
    // The joins expected below therefore rest on direction, radius and side, not on matching end
    // points.
    double dx = 0;
    double dy = 0;
    sys::PolarToXY(10, direction, dx, dy);
    BlockRecord b = LineBlock(0, 0, static_cast<float>(dx), static_cast<float>(dy), side);
    // The end point is rounded to single precision, so an angle worked out from it could miss 45
    // by a hair. The cases that sit exactly on the blend angle need the number as given.
    b.Values[10] = direction;  // as programmed, not as recomputed
    return b;
}

BlockRecord ArcAt(float start, float sweep, float radius = 10, int16_t side = 0)
{
    return ArcBlock(0, 0, radius, start, sweep, side);
}

// One row of the table. Joined has no entry for the file's header, because Run leaves that record
// out of the flags it returns.
struct BlendCase {
    const char* Name;
    std::vector<BlockRecord> Blocks;
    std::vector<bool> Joined;   // one per block
    BlendSettings Settings{};
};

class BlendTest : public BlockFileTest {
protected:
    // Writes the blocks, lets the pass change the file in place and collects the flags from disk.
    // The checks in here are EXPECT because the fatal ASSERT macros need a function that returns
    // void.
    std::vector<bool> Run(const std::vector<BlockRecord>& blocks, const BlendSettings& settings)
    {
        WriteBlockFile(Base() + "krw", blocks);
        const auto result = BlendProgram(Base(), settings);
        EXPECT_TRUE(result.Completed()) << result.Error;
        std::vector<bool> flags;
        const auto records = ReadBlockFile(Base() + "krw");
        // Index 0 is the header record, so the blocks begin at index 1.
        for (size_t i = 1; i < records.size(); ++i)
            flags.push_back(records[i].Joined);
        return flags;
    }
};

// A join compares the direction in which one segment ends with the direction in which the next one
// starts. For an arc that is the tangent: the angle plus 90 counter-clockwise, minus 90 clockwise.
// ArcAt(270, 90) starts at 270 + 90 = 360, which is 0, and ends at angle 0 with tangent 90.
TEST_F(BlendTest, JoinedFlags)
{
    const BlendSettings angle45{45, 0};
    const BlendSettings everything{180, 0};
    // With this minimum, radius 4.99 is refused and radius 5 is accepted. The refused arc still
    // counts as the segment before the next: it ends in direction 90, which is where ArcAt(0, 90,
    // 5) starts, while the line before it runs at 0, too far off for 45.
    const BlendSettings minRadius{45, 5};
    const std::vector<BlendCase> cases = {
        {"the first profile block is never joined", {LineAt(0), LineAt(0)}, {false, true}, angle45},
        {"350 to 5 is 15 the short way round", {LineAt(350), LineAt(5)}, {false, true}, angle45},
        {"0 to 46 is beyond 45", {LineAt(0), LineAt(46)}, {false, false}, angle45},
        {"exactly the blend angle is joined", {LineAt(0), LineAt(45), LineAt(0)}, {false, true, true}, angle45},
        {"a direction change to the other side", {LineAt(10), LineAt(325)}, {false, true}, angle45},
        {"a counter-clockwise arc starting at 270 leaves in direction 0",
         {LineAt(0), ArcAt(270, 90)}, {false, true}, angle45},
        {"a clockwise arc starting at 270 leaves in direction 180", {LineAt(0), ArcAt(270, -90)}, {false, false}, angle45},
        {"an arc's exit tangent: counter-clockwise to 0 leaves at 90", {ArcAt(270, 90), LineAt(90)}, {false, true}, angle45},
        {"an arc's exit tangent: clockwise to 0 leaves at 270", {ArcAt(90, -90), LineAt(270), ArcAt(180, 90)},
         {false, true, true}, angle45},
        {"an arc below the minimum radius is never joined", {LineAt(0), ArcAt(270, 90, 4.99f), ArcAt(0, 90, 5)},
         {false, false, true}, minRadius},
        {"a minimum radius of 0 excludes no arc", {LineAt(0), ArcAt(270, 90, 0.01f)}, {false, true}, angle45},
        {"a blend angle of 180 joins every follower", {LineAt(0), LineAt(180), ArcAt(0, -30), LineAt(90)},
         {false, true, true, true}, everything},
        {"different kerf sides are never joined", {LineAt(0, 1), LineAt(0, 2), LineAt(0, 2)}, {false, false, true},
         everything},
        {"Settings and Cancel Offsets neither break nor join",
         {LineAt(0), PointBlock(BlockCode::Settings, 0, 0), PointBlock(BlockCode::CancelOffsets, 0, 0), LineAt(10)},
         {false, false, false, true}, angle45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Run(c.Blocks, c.Settings), c.Joined);
    }
}

// Both lines run in direction 0 and would join if they were neighbours, so the block between them
// is what keeps the last flag false.
TEST_F(BlendTest, ChainBreakingBlocks)
{
    for (int16_t code : {BlockCode::Dwell, BlockCode::ProgramStop, BlockCode::Reposition, BlockCode::FlipRotate,
                         BlockCode::LoadPosition, BlockCode::OpenClamps}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Run({LineAt(0), PointBlock(code, 10, 0), LineAt(0)}, {45, 0}), (std::vector<bool>{false, false, false}));
    }
    EXPECT_EQ(Run({LineAt(0), MoveBlock(10, 0, 20, 0), LineAt(0)}, {45, 0}), (std::vector<bool>{false, false, false}));
}

// Every block starts with the flag set and must lose it: the first line has nothing before it, the
// dwell is no segment, and the dwell cuts off the last line.
TEST_F(BlendTest, StaleFlagsAreRewrittenAndTheHeaderIsLeftAlone)
{
    std::vector<BlockRecord> blocks = {LineAt(0), PointBlock(BlockCode::Dwell, 0, 0), LineAt(90)};
    for (auto& b : blocks)
        b.Joined = true;
    EXPECT_EQ(Run(blocks, {45, 0}), (std::vector<bool>{false, false, false}));
    const auto records = ReadBlockFile(Base() + "krw");
    EXPECT_FALSE(records[0].Joined);
    // The count includes the header itself: three blocks and one header make 4.
    EXPECT_EQ(records[0].Ints[1], 4);
}

TEST_F(BlendTest, AHeaderOfNoBlocksLeavesTheFileAsItIs)
{
    std::vector<BlockRecord> blocks = {LineAt(0), LineAt(0)};
    // A leftover flag on the first block is one the pass would clear if it visited the block, so
    // the byte comparison at the end would show it.
    blocks[0].Joined = true;
    WriteBlockFile(Base() + "krw", blocks);
    auto file = processing::BlockFile::Open(Base() + "krw", platform::RecordMode::ReadWrite);
    ASSERT_TRUE(file.ok());
    // A count of 1 means the header alone, although two blocks still follow it in the file.
    ASSERT_TRUE(file->Rewrite(1, [](BlockRecord& h) { h.Ints[1] = 1; }).ok());
    ASSERT_TRUE(file->Close().ok());
    const std::string before = ReadBytes(Base() + "krw");
    const auto result = BlendProgram(Base(), {45, 0});
    EXPECT_TRUE(result.Completed());
    EXPECT_EQ(result.BlocksVisited, 0);
    EXPECT_EQ(ReadBytes(Base() + "krw"), before);
}

TEST_F(BlendTest, AMissingFileIsAnErrorAndIsNotCreated)
{
    const auto result = BlendProgram(Base());
    EXPECT_FALSE(result.Completed());
    EXPECT_NE(result.Error.find("Actvprg1.krw"), std::string::npos);
    EXPECT_FALSE(platform::FileExists(Base() + "krw"));
}

// Called without settings, the pass takes them from the machine. With an angle of 15, the step
// from 0 to 15 just fits and the step from 15 to 31 is 16, one too many. Index 0 is the header, so
// records 2 and 3 are the second and third lines.
TEST_F(BlendTest, SettingsComeFromTheMachine)
{
    sys::MachineState().Settings.BlendAngle = 15;
    sys::MachineState().Settings.BlendMinRadius = 2;
    const auto s = processing::BlendSettingsOfMachine();
    EXPECT_EQ(s.BlendAngle, 15);
    EXPECT_EQ(s.BlendMinRadius, 2);
    WriteBlockFile(Base() + "krw", {LineAt(0), LineAt(15), LineAt(31)});
    EXPECT_TRUE(BlendProgram(Base()).Completed());
    const auto records = ReadBlockFile(Base() + "krw");
    EXPECT_TRUE(records[2].Joined);
    EXPECT_FALSE(records[3].Joined);
}

} // namespace
} // namespace cordalis::test
