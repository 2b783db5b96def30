// The restart move of a visual restart: the line that finishes the picked block from the split
// point to the block's end.
#include <gtest/gtest.h>

#include "platform/text_file.h"
#include "processing/block_builder.h"
#include "processing/geometry.h"
#include "processing/restart_move.h"
#include "support/test_dir.h"
#include "system/machine_settings.h"
#include "system/utility.h"

namespace cordalis::test {
namespace {

class RestartMoveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys::ResetMachineState();
        processing::ResetRestartMove();
    }
    void TearDown() override
    {
        processing::ResetRestartMove();
        sys::ResetMachineState();
    }

    // The visual restart's SPLIT on a line: the reversed copy, its end `along` the picked block
    // from the block's start.
    void SplitLine(const BlockRecord& picked, double along)
    {
        auto& s = processing::RestartMove();
        s.RestartBlock = picked;
        s.RestartSplitBlock = picked;
        processing::ReverseLineBlock(s.RestartSplitBlock);
        BlockRecord& split = s.RestartSplitBlock;
        double dx = 0;
        double dy = 0;
        sys::PolarToXY(picked.Values[1] - along, split.Values[10], dx, dy);
        split.Points[3].X = static_cast<float>(split.Points[1].X + dx);
        split.Points[3].Y = static_cast<float>(split.Points[1].Y + dy);
        processing::ComputeBlockGeometry(split);
    }

    // SPLIT on an arc: the reversed copy with the reversed sweep `reversedSweep`.
    void SplitArc(const BlockRecord& picked, float reversedSweep)
    {
        auto& s = processing::RestartMove();
        s.RestartBlock = picked;
        s.RestartSplitBlock = picked;
        processing::ReverseArcBlock(s.RestartSplitBlock);
        s.RestartSplitBlock.Values[11] = reversedSweep;
        processing::ComputeBlockGeometry(s.RestartSplitBlock);
    }

    // WriteRestartMove into a file; its bytes.
    std::string Write()
    {
        const std::string path = dir_.file("Restart.tbx");
        {
            auto file = platform::TextWriter::Open(path, platform::WriteMode::Create);
            EXPECT_TRUE(file.ok());
            processing::WriteRestartMove(*file, 1000);
            EXPECT_TRUE(file->Close().ok());
        }
        return ReadBytes(path);
    }

    TempDir dir_;
};

TEST_F(RestartMoveTest, NothingIsWrittenWithoutAPickedLineOrArc)
{
    auto& s = processing::RestartMove();
    s.RestartSplitBlock = LineBlock(0, 0, 100, 0);
    const BlockRecord before = s.RestartSplitBlock;
    for (int16_t code : {int16_t{0}, BlockCode::Move, BlockCode::Dwell}) {
        processing::SetBlockCode(s.RestartBlock, code);
        EXPECT_EQ(Write(), "");
        EXPECT_EQ(s.RestartSplitBlock, before);
    }
}

TEST_F(RestartMoveTest, ALineRunsFromTheSplitPointToTheBlocksEnd)
{
    SplitLine(LineBlock(0, 0, 100, 0), 40);
    EXPECT_EQ(Write(), "G01 X100.00 Y0.00\r\n");
    const BlockRecord& split = processing::RestartMove().RestartSplitBlock;
    EXPECT_NEAR(split.Points[1].X, 40, 1e-4);
    EXPECT_NEAR(split.Points[1].Y, 0, 1e-4);
    EXPECT_NEAR(split.Values[1], 60, 1e-4);

    // The split point left at the block's start: the move runs over the whole block.
    SplitLine(LineBlock(0, 0, 100, 0), 0);
    EXPECT_EQ(Write(), "G01 X100.00 Y0.00\r\n");
    EXPECT_NEAR(processing::RestartMove().RestartSplitBlock.Points[1].X, 0, 1e-4);

    // The other direction, and negative values below 1 in size.
    SplitLine(LineBlock(100, 100, -0.25f, -12.5f), 30);
    EXPECT_EQ(Write(), "G01 X-0.25 Y-12.50\r\n");
}

TEST_F(RestartMoveTest, AnArcRunsFromTheSplitPointWithItsCentreOffsets)
{
    struct Case {
        int16_t YAxisUp;
        float Sweep;          // of the picked half circle about (50, 0) from (0, 0)
        float ReversedSweep;  // to the split point at its middle
        const char* Line;
    };
    const Case cases[] = {
        {1, -180, 90, "G02 X100.00 Y0.00 I0.00 J-50.00\r\n"},
        {0, -180, 90, "G03 X100.00 Y0.00 I0.00 J-50.00\r\n"},
        {1, 180, -90, "G03 X100.00 Y0.00 I0.00 J50.00\r\n"},
        {0, 180, -90, "G02 X100.00 Y0.00 I0.00 J50.00\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        sys::MachineState().Settings.YAxisUp = c.YAxisUp;
        SplitArc(ArcBlock(50, 0, 50, 180, c.Sweep), c.ReversedSweep);
        EXPECT_EQ(Write(), c.Line);
        const BlockRecord& split = processing::RestartMove().RestartSplitBlock;
        EXPECT_NEAR(split.Values[11], -c.ReversedSweep, 1e-4);  // the picked block's sign again
        EXPECT_NEAR(split.Points[1].X, 50, 1e-3);
    }
}

TEST_F(RestartMoveTest, NumbersHaveTwoDecimalsRoundedHalfToEven)
{
    BlockRecord b = LineBlock(0, 0, 12.5f, 3.999f);
    EXPECT_EQ(processing::LineMoveText(b), "G01 X12.50 Y4.00");
    b.Points[3] = {-0.5f, 0.125f, 0};
    EXPECT_EQ(processing::LineMoveText(b), "G01 X-0.50 Y0.12");
}

TEST_F(RestartMoveTest, ReversingTwiceGivesTheBlockBack)
{
    const BlockRecord line = LineBlock(10, 20, 70, -30);
    BlockRecord b = line;
    processing::ReverseLineBlock(b);
    EXPECT_EQ(b.Points[1], line.Points[3]);
    EXPECT_NEAR(b.Values[10], sys::NormaliseAngle(line.Values[10] + 180.0), 1e-3);
    processing::ReverseLineBlock(b);
    EXPECT_EQ(b.Points[1], line.Points[1]);
    EXPECT_EQ(b.Points[3], line.Points[3]);

    const BlockRecord arc = ArcBlock(0, 0, 10, 30, 120);
    b = arc;
    processing::ReverseArcBlock(b);
    EXPECT_NEAR(b.Values[10], 150, 1e-4);
    EXPECT_NEAR(b.Values[11], -120, 1e-4);
    EXPECT_NEAR(b.Points[1].X, arc.Points[3].X, 1e-3);
    EXPECT_NEAR(b.Points[1].Y, arc.Points[3].Y, 1e-3);
    processing::ReverseArcBlock(b);
    EXPECT_NEAR(b.Values[10], 30, 1e-4);
    EXPECT_NEAR(b.Points[3].X, arc.Points[3].X, 1e-3);
    EXPECT_NEAR(b.Points[3].Y, arc.Points[3].Y, 1e-3);
}

} // namespace
} // namespace cordalis::test
