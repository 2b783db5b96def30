// The arithmetic of the graphics modes and the visual restart, without any window: view
// windows of zoom out, zoom window and pan, the cursor's steps, the rounding of a press, the
// split steps, the view test and the choice among several blocks under a press.
#include "plot/graphics_modes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plot/plot_mouse.h"
#include "plot/visual_restart.h"

namespace cordalis::plot {
namespace {

using processing::PointXY;

ViewWindow Up(float x1, float x2, float ylow, float yhigh)
{
    return {{x1, yhigh}, {x2, ylow}};
}

ViewWindow Down(float x1, float x2, float ylow, float yhigh)
{
    return {{x1, ylow}, {x2, yhigh}};
}

void ExpectView(const ViewWindow& got, const ViewWindow& want)
{
    EXPECT_FLOAT_EQ(got.A.X, want.A.X);
    EXPECT_FLOAT_EQ(got.A.Y, want.A.Y);
    EXPECT_FLOAT_EQ(got.B.X, want.B.X);
    EXPECT_FLOAT_EQ(got.B.Y, want.B.Y);
}

TEST(GraphicsArithmetic, ZoomOutGrowsByHalfAboutTheCentreInTheAxisOrientation)
{
    for (bool up : {true, false}) {
        SCOPED_TRACE(up);
        const ViewWindow view = up ? Up(0, 200, 0, 100) : Down(0, 200, 0, 100);
        const ViewWindow once = ZoomedOutWindow(view, up);
        ExpectView(once, up ? Up(-50, 250, -25, 125) : Down(-50, 250, -25, 125));
        // Twice: 2.25 times as wide and as high about the same centre.
        ExpectView(ZoomedOutWindow(once, up), up ? Up(-125, 325, -62.5, 162.5) : Down(-125, 325, -62.5, 162.5));
    }
}

TEST(GraphicsArithmetic, ZoomOutStaysBoundedAndLeavesAViewWithoutSizeAlone)
{
    ViewWindow view = Up(0, 200, 0, 100);
    for (int i = 0; i < 500; ++i) view = ZoomedOutWindow(view, true);
    EXPECT_TRUE(SoundView(view));
    EXPECT_LE(view.B.X - view.A.X, MaxViewSpan);
    EXPECT_NEAR((view.A.X + view.B.X) / 2, 100, 1);

    const ViewWindow never{};  // a box that has never been drawn
    EXPECT_FALSE(SoundView(never));
    ExpectView(ZoomedOutWindow(never, true), never);
}

TEST(GraphicsArithmetic, ZoomWindowRefusesSmallRectanglesAndFillsTheBoxAspect)
{
    struct Case {
        float x1, y1, x2, y2;
        double aspect;
        bool accepted;
        float left = 0, right = 0, low = 0, high = 0;
    };
    const Case cases[] = {
        {0, 0, 0.5f, 50, 1.5, false},
        {0, 0, 50, 1, 1.5, false},
        {0, 0, 0, 1, 1.5, false},
        {0, 0, 0, 0, 1.5, false},  // select twice without moving
        {10, 10, 11.01f, 11.01f, 1, true, 10, 11.01f, 10, 11.01f},
        // A zero side takes the other's length: 0 by 40 is 40 by 40.
        {5, 20, 5, 60, 1.5, true, 5, 65, 20, 60},
        {5, 20, 5, 60, 0.5, true, 5, 45, 20, 100},
        // 100 by 10 on a box of aspect 2: 100 by 50 from the smaller Y.
        {0, 0, 100, 10, 2, true, 0, 100, 0, 50},
        // Corners in either order give the same window.
        {100, 10, 0, 0, 2, true, 0, 100, 0, 50},
        {30, 70, 10, 10, 0.75, true, 10, 55, 10, 70},
    };
    for (bool up : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " up " << up);
            const std::optional<ViewWindow> view = ZoomWindowRule(c.x1, c.y1, c.x2, c.y2, c.aspect, up);
            ASSERT_EQ(view.has_value(), c.accepted);
            if (view) ExpectView(*view, up ? Up(c.left, c.right, c.low, c.high) : Down(c.left, c.right, c.low, c.high));
        }
    }
}

TEST(GraphicsArithmetic, PanKeepsTheSizeAndOrientationAboutTheNewCentre)
{
    ExpectView(RecentredWindow(Up(0, 300, 0, 200), 1000, -400), Up(850, 1150, -500, -300));
    ExpectView(RecentredWindow(Down(0, 300, 0, 200), 10, 20), Down(-140, 160, -80, 120));
}

TEST(GraphicsArithmetic, TheCursorStepsAndStopsOnTheViewEdges)
{
    const ViewWindow up = Up(0, 100, 0, 50);
    const ViewWindow down = Down(0, 100, 0, 50);
    struct Case {
        int16_t action;
        bool yAxisUp;
        PointXY from, to;
    };
    const Case cases[] = {
        {1, true, {50, 25}, {45, 25}},  {1, true, {3, 25}, {0, 25}},    {2, false, {97, 25}, {100, 25}},
        {3, true, {50, 25}, {50, 30}},  {3, true, {50, 48}, {50, 50}},  {3, false, {50, 25}, {50, 20}},
        {3, false, {50, 2}, {50, 0}},   {4, true, {50, 25}, {50, 20}},  {4, true, {50, 2}, {50, 0}},
        {4, false, {50, 48}, {50, 50}}, {5, true, {50, 25}, {50, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " up " << c.yAxisUp);
        const PointXY got = StepCursor(c.action, c.from, 5, c.yAxisUp ? up : down, c.yAxisUp);
        EXPECT_FLOAT_EQ(got.X, c.to.X);
        EXPECT_FLOAT_EQ(got.Y, c.to.Y);
    }
}

TEST(GraphicsArithmetic, APressIsRoundedToHundredthsHalvesToEven)
{
    EXPECT_FLOAT_EQ(RoundPressCoordinate(2.125f), 2.12f);
    EXPECT_FLOAT_EQ(RoundPressCoordinate(-7.375f), -7.38f);
    EXPECT_FLOAT_EQ(RoundPressCoordinate(12.3456f), 12.35f);
}

TEST(VisualRestartRules, SplitStepsAlongLinesAndArcs)
{
    const std::pair<float, float> lines[] = {{100, 100.0f / 30}, {10, 1.0f}, {29.5f, 29.5f / 29},
                                             {2, 1.0f},          {0.15f, 0.075f}, {0, 0}};
    for (const auto& [length, step] : lines) EXPECT_FLOAT_EQ(LineSplitStep(length), step) << length;

    // An arc 60 long of reversed sweep 90; sweeps of 0.5 degree on radii 10 and 1000.
    EXPECT_FLOAT_EQ(ArcSplitStep(90, 60), 3);
    EXPECT_FLOAT_EQ(ArcSplitStep(-90, 60), -3);
    EXPECT_FLOAT_EQ(ArcSplitStep(0.5f, 0.0873f), 0.25f);
    EXPECT_FLOAT_EQ(ArcSplitStep(0.5f, 8.727f), 0.1f);
    EXPECT_FLOAT_EQ(ArcSplitStep(-0.5f, 8.727f), -0.1f);
    EXPECT_FLOAT_EQ(ArcSplitStep(0, 0), 0);
}

PickEntry Entry(int16_t code, PointXY lo, PointXY hi, std::vector<PointXY> points = {})
{
    PickEntry e;
    e.Code = code;
    e.ElementCode = 1;
    e.Extent = {lo, hi};
    e.Outer = {PointXY{lo.X - 1, lo.Y - 1}, PointXY{hi.X + 1, hi.Y + 1}};
    for (size_t k = 0; k < points.size() && k < 6; ++k) e.Points[k] = points[k];
    return e;
}

TEST(VisualRestartRules, ABlockIsInViewWhenACornerOrAnEndLiesStrictlyInside)
{
    for (bool up : {true, false}) {
        const ViewWindow view = up ? Up(0, 100, 0, 100) : Down(0, 100, 0, 100);
        EXPECT_TRUE(BlockInView(Entry(120, {-50, 10}, {50, 20}, {{-50, 10}, {}, {50, 20}}), view, up));
        // On an edge is outside; crossing without a point inside is not in view.
        EXPECT_FALSE(InsideView({0, 50}, view, up));
        EXPECT_FALSE(InsideView({50, 100}, view, up));
        EXPECT_FALSE(BlockInView(Entry(120, {-50, -50}, {150, 150}, {{-50, -50}, {}, {150, 150}}), view, up));
        // Only cut lines and arcs count.
        EXPECT_FALSE(BlockInView(Entry(110, {10, 10}, {20, 20}), view, up));
        PickEntry uncut = Entry(130, {10, 10}, {20, 20});
        uncut.ElementCode = 0;
        EXPECT_FALSE(BlockInView(uncut, view, up));
    }
}

TEST(VisualRestartRules, APressPicksTheNearestPointAmongTheBlocksWhoseOuterExtentHoldsIt)
{
    std::vector<PickEntry> entries = {
        Entry(120, {0, 0}, {100, 0}, {{0, 0}, {50, 0}, {100, 0}}),
        Entry(120, {0, 0}, {0, 100}, {{0, 0}, {0, 50}, {0, 100}}),
        Entry(311, {500, 500}, {500, 500}, {{}, {}, {}, {500, 500}}),
    };
    EXPECT_EQ(NearestCandidate(entries, entries.size(), 40, 0.5f), 0);
    EXPECT_EQ(NearestCandidate(entries, entries.size(), 0.5f, 45), 1);
    // Equal distance: the later block wins.
    EXPECT_EQ(NearestCandidate(entries, entries.size(), 0, 0), 1);
    // A dwell under the press is picked though nothing draws it; an empty spot picks nothing.
    EXPECT_EQ(NearestCandidate(entries, entries.size(), 500.5f, 500), 2);
    EXPECT_EQ(NearestCandidate(entries, entries.size(), 300, 300), -1);
    // Only the records the slot counts are searched.
    EXPECT_EQ(NearestCandidate(entries, 2, 500.5f, 500), -1);
}

} // namespace
} // namespace cordalis::plot
