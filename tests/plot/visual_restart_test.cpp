// The split point of a visual restart, without any window: SPLIT turns the picked line or arc
// round, the path buttons step the split point and stop one step before the block's end or
// on its start, and the restart move written from it finishes the block from the split point.
#include "plot/visual_restart.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/text_file.h"
#include "plot/graphics_modes.h"
#include "processing/geometry.h"
#include "processing/restart_move.h"
#include "support/test_dir.h"
#include "system/machine_settings.h"

namespace cordalis::plot {
namespace {

using processing::BlockCode;
using processing::BlockRecord;

enum : int16_t { First = 1, Previous = 2, Next = 3, Last = 4, Split = 5 };

class SplitPointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys::ResetMachineState();
        ResetGraphics();
        ResetVisualRestart();
    }
    void TearDown() override
    {
        ResetVisualRestart();
        ResetGraphics();
        sys::ResetMachineState();
    }

    // Picks the block and presses SPLIT.
    static void PickAndSplit(BlockRecord block)
    {
        block.ElementA.Code = 1;
        processing::ComputeBlockGeometry(block);
        processing::RestartMove().RestartBlock = block;
        Graphics().GraphicsActive = true;
        Graphics().GraphicsMode = ModeRestartPick;
        RestartNavigate(Split);
    }

    static processing::PointXYZ SplitPoint() { return processing::RestartMove().RestartSplitBlock.Points[3]; }

    std::string MoveLine()
    {
        const std::string path = dir.file("Restart.tbx");
        {
            auto out = platform::TextWriter::Open(path, platform::WriteMode::Create);
            EXPECT_TRUE(out.ok());
            processing::WriteRestartMove(*out, 1000);
        }
        auto lines = platform::ReadTextLines(path);
        return lines && lines->size() == 1 ? lines->front() : "?";
    }

    test::TempDir dir;
};

BlockRecord Line(float x1, float y1, float x2, float y2)
{
    BlockRecord b;
    processing::SetBlockCode(b, BlockCode::LineProfile);
    b.Points[1] = {x1, y1, 0};
    b.Points[3] = {x2, y2, 0};
    return b;
}

BlockRecord Arc(float cx, float cy, float radius, float start, float sweep)
{
    BlockRecord b;
    processing::SetBlockCode(b, BlockCode::ArcProfile);
    b.Points[4] = {cx, cy, 0};
    b.Values[1] = radius;
    b.Values[10] = start;
    b.Values[11] = sweep;
    return b;
}

TEST_F(SplitPointTest, OnALineTheSplitPointStepsBetweenTheStartAndOneStepBeforeTheEnd)
{
    PickAndSplit(Line(0, 0, 100, 0));
    EXPECT_EQ(Graphics().GraphicsMode, ModeSplitLine);
    const float step = VisualRestart().RestartSplitStep;
    EXPECT_FLOAT_EQ(step, 100.0f / 30);
    // Right after SPLIT the split point is the block's start: the whole block is cut again.
    EXPECT_NEAR(SplitPoint().X, 0, 1e-4);

    for (int i = 0; i < 40; ++i) RestartNavigate(Next);
    EXPECT_NEAR(SplitPoint().X, 100 - step, 1e-3);
    for (int i = 0; i < 40; ++i) RestartNavigate(Previous);
    EXPECT_NEAR(SplitPoint().X, 0, 1e-3);
    RestartNavigate(Last);
    EXPECT_NEAR(SplitPoint().X, 100 - step, 1e-3);
    RestartNavigate(First);
    EXPECT_NEAR(SplitPoint().X, 0, 1e-3);
    RestartNavigate(Next);
    RestartNavigate(Next);
    EXPECT_NEAR(SplitPoint().X, 2 * step, 1e-3);
    EXPECT_NEAR(SplitPoint().Y, 0, 1e-3);
    // A second SPLIT does nothing once the split point is up.
    RestartNavigate(Split);
    EXPECT_NEAR(SplitPoint().X, 2 * step, 1e-3);
    EXPECT_EQ(MoveLine(), "G01 X100.00 Y0.00");
}

TEST_F(SplitPointTest, OnAnArcTheSplitPointStepsByAngleAndTheMoveFinishesTheArc)
{
    // From (0, 0) over (50, 50) to (100, 0) about (50, 0), split at (50, 50): 15 steps of 6
    // degrees on from the start.
    for (int16_t yAxisUp : {1, 0}) {
        SCOPED_TRACE(yAxisUp);
        sys::MachineState().Settings.YAxisUp = yAxisUp;
        PickAndSplit(Arc(50, 0, 50, 180, -180));
        EXPECT_EQ(Graphics().GraphicsMode, ModeSplitArc);
        EXPECT_FLOAT_EQ(VisualRestart().RestartSplitStep, 6);
        EXPECT_NEAR(SplitPoint().X, 0, 1e-3);
        for (int i = 0; i < 40; ++i) RestartNavigate(Next);
        EXPECT_NEAR(SplitPoint().X, 50 + 50 * std::cos(6 * M_PI / 180), 1e-3) << "one step before the end";
        RestartNavigate(First);
        for (int i = 0; i < 15; ++i) RestartNavigate(Next);
        EXPECT_NEAR(SplitPoint().X, 50, 1e-3);
        EXPECT_NEAR(SplitPoint().Y, 50, 1e-3);
        EXPECT_EQ(MoveLine(), std::string(yAxisUp == 1 ? "G02" : "G03") + " X100.00 Y0.00 I0.00 J-50.00");
        ResetVisualRestart();
    }
}

TEST_F(SplitPointTest, SplitIsOfferedOnlyForLinesAndArcsInThePick)
{
    BlockRecord move = Line(0, 0, 10, 0);
    processing::SetBlockCode(move, BlockCode::Move);
    PickAndSplit(move);
    EXPECT_EQ(Graphics().GraphicsMode, ModeRestartPick);
    // Outside the split modes the path buttons leave the split block alone.
    Graphics().GraphicsMode = ModeZoomFirst;
    RestartNavigate(Next);
    EXPECT_EQ(processing::RestartMove().RestartSplitBlock.Code, 0);
}

} // namespace
} // namespace cordalis::plot
