/*
 * Checks ComputeBlockGeometry and ArcSideSign against numbers worked by hand. Line and Arc build
 * the input records; Arc also runs the geometry, while a record from Line still needs that call.
 * One random test has no fixed numbers: WalkEveryDegree finds the boxes of each arc in a slower
 * way and BoxIs compares them bit for bit. The ArcSideSign test changes the machine settings,
 * which the whole process shares, and so resets them at its end.
 */
#include "processing/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

#include "processing/block_record.h"
#include "system/machine_settings.h"
#include "system/numbers.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

// Floats from 16 upwards lie at least 1.9e-6 apart, so there this tolerance accepts only the very
// float expected. For 7.0711 it still rejects an unrounded 7.0710678.
constexpr float Near = 1e-6f;

void ExpectPoint(const PointXYZ& p, float x, float y, float z = 0)
{
    EXPECT_NEAR(p.X, x, Near);
    EXPECT_NEAR(p.Y, y, Near);
    EXPECT_NEAR(p.Z, z, Near);
}

void ExpectBox(const OneBased<PointXY, 2>& box, float minX, float minY, float maxX, float maxY,
               float tolerance = Near)
{
    EXPECT_NEAR(box[1].X, minX, tolerance);
    EXPECT_NEAR(box[1].Y, minY, tolerance);
    EXPECT_NEAR(box[2].X, maxX, tolerance);
    EXPECT_NEAR(box[2].Y, maxY, tolerance);
}

void ExpectAllFinite(const BlockRecord& b)
{
    for (const auto& p : b.Points) {
        EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z));
    }
    for (const auto* box : {&b.Extent, &b.OuterExtent})
        for (const auto& c : *box)
            EXPECT_TRUE(std::isfinite(c.X) && std::isfinite(c.Y));
    for (float v : b.Values)
        EXPECT_TRUE(std::isfinite(v));
}

// Fills only the inputs of a straight block. The two ends get different Z values, 1.5 and 2.5, so
// a point copied from the wrong end fails a comparison of whole points even where X and Y agree.
BlockRecord Line(int16_t code, float x1, float y1, float x2, float y2, float length, float direction = 0)
{
    BlockRecord b;
    SetBlockCode(b, code);
    b.Points[1] = {x1, y1, 1.5f};
    b.Points[3] = {x2, y2, 2.5f};
    b.Values[1] = length;
    b.Values[10] = direction;
    return b;
}

// An arc is given by its centre in Points[4], its radius in Values[1], and its start angle and
// sweep, in degrees, in Values[10] and Values[11]. A positive sweep turns from +X towards +Y.
BlockRecord Arc(float cx, float cy, float r, float start, float sweep)
{
    BlockRecord b;
    SetBlockCode(b, BlockCode::ArcProfile);
    b.Points[4] = {cx, cy, 0};
    b.Values[1] = r;
    b.Values[10] = start;
    b.Values[11] = sweep;
    ComputeBlockGeometry(b);
    return b;
}

TEST(LineGeometry, MoveMidPointCopiesAndBoxes)
{
    BlockRecord b = Line(BlockCode::Move, 0, 0, 100, 0, 100);
    ComputeBlockGeometry(b);
    // The midpoint takes only X and Y from the ends: its Z must be 0 although theirs are not.
    ExpectPoint(b.Points[2], 50, 0);
    EXPECT_EQ(b.Points[5], b.Points[1]);
    EXPECT_EQ(b.Points[4], b.Points[3]);
    EXPECT_EQ(b.Points[6], b.Points[3]);
    EXPECT_EQ(b.Values[5], 100.0f);
    ExpectBox(b.Extent, 0, 0, 100, 0);
    ExpectBox(b.OuterExtent, 0, -10, 100, 10);

    // A short move: the pick box is widened to a fifth of the length, then to 5.
    b = Line(BlockCode::Move, 0, 0, 2, 0, 2);
    ComputeBlockGeometry(b);
    // A fifth of 2 is 0.4, so Y first becomes -0.2 to 0.2. The minimum of 5 then adds 1.5 at each
    // end of X, which spans 2, and brings Y to 2.5 on either side.
    ExpectBox(b.OuterExtent, -1.5f, -2.5f, 3.5f, 2.5f);
}

TEST(LineGeometry, LineProfileLengthDirectionAndBoxes)
{
    BlockRecord b = Line(BlockCode::LineProfile, 0, 0, 10, 0, 0, 0);
    ComputeBlockGeometry(b);
    EXPECT_EQ(b.Values[1], 10.0f);
    EXPECT_EQ(b.Values[10], 0.0f);
    ExpectPoint(b.Points[2], 5, 0);
    EXPECT_EQ(b.Points[4], b.Points[2]);
    EXPECT_EQ(b.Points[5], b.Points[1]);
    EXPECT_EQ(b.Points[6], b.Points[3]);

    b = Line(BlockCode::LineProfile, 0, 0, 100, 0, 0);
    ComputeBlockGeometry(b);
    EXPECT_EQ(b.Values[1], 100.0f);
    ExpectBox(b.Extent, 0, 0, 100, 0);
    // X gains 5 at each end. Y gains 5 too, and its span of 10 is then widened to 20, a fifth of
    // the length, which makes 10 on either side.
    ExpectBox(b.OuterExtent, -5, -10, 105, 10);

    // Points to 4 decimals, the length to 4, the writer's direction to 3.
    b = Line(BlockCode::LineProfile, 0, 0, 3.33333f, 1, 0, 16.6992f);
    ComputeBlockGeometry(b);
    EXPECT_FLOAT_EQ(b.Points[2].X, 1.6667f);
    EXPECT_FLOAT_EQ(b.Points[2].Y, 0.5f);
    EXPECT_FLOAT_EQ(b.Values[1], 3.4801f);
    EXPECT_FLOAT_EQ(b.Values[10], 16.699f);
}

TEST(ArcGeometry, QuarterCircleBothDirections)
{
    BlockRecord b = Arc(0, 0, 10, 0, 90);
    ExpectPoint(b.Points[1], 10, 0);
    // The exact coordinate is 10 * cos 45 = 7.0710678, which the tolerance rejects, so arc points
    // have to come rounded to 4 decimals.
    ExpectPoint(b.Points[2], 7.0711f, 7.0711f);
    ExpectPoint(b.Points[3], 0, 10);
    EXPECT_EQ(b.Values[2], static_cast<float>(15.70796325));
    ExpectBox(b.Extent, 0, 0, 10, 10);
    // The pick box follows an arc of radius 10 + 5 around the same centre and also holds the ends
    // of the real arc.
    ExpectBox(b.OuterExtent, 0, 0, 15, 15);
    EXPECT_EQ(b.Points[5], b.Points[1]);
    EXPECT_EQ(b.Points[6], b.Points[3]);
    // The arc's own definition is left as its writer gave it.
    ExpectPoint(b.Points[4], 0, 0);
    EXPECT_EQ(b.Values[1], 10.0f);
    EXPECT_EQ(b.Values[10], 0.0f);
    EXPECT_EQ(b.Values[11], 90.0f);

    b = Arc(0, 0, 10, 0, -90);
    ExpectPoint(b.Points[2], 7.0711f, -7.0711f);
    ExpectPoint(b.Points[3], 0, -10);
    EXPECT_EQ(b.Values[2], static_cast<float>(15.70796325));
    ExpectBox(b.Extent, 0, -10, 10, 0);
    ExpectBox(b.OuterExtent, 0, -15, 15, 0);
}

TEST(ArcGeometry, ArcAcrossZeroDegreesFindsTheExtremeBetweenItsEnds)
{
    const BlockRecord b = Arc(100, 50, 20, 300, 120); // from 300 through 0 to 60 degrees
    ExpectPoint(b.Points[1], 110, 32.6795f);
    ExpectPoint(b.Points[3], 110, 67.3205f);
    ExpectPoint(b.Points[2], 120, 50);
    // The largest X, 120, belongs to neither end, as both lie at 110. It comes from the crossing
    // of 0 degrees halfway along the sweep.
    ExpectBox(b.Extent, 110, 32.6795f, 120, 67.3205f, 1e-4f);
}

TEST(ArcGeometry, FullCircleAndZeroSweep)
{
    BlockRecord b = Arc(5, 5, 10, 0, 360);
    EXPECT_EQ(b.Points[1], b.Points[3]);
    ExpectPoint(b.Points[1], 15, 5);
    ExpectPoint(b.Points[2], -5, 5);
    ExpectBox(b.Extent, -5, -5, 15, 15, 1e-5f);
    EXPECT_FLOAT_EQ(b.Values[2], static_cast<float>(20 * 3.14159265));

    b = Arc(0, 0, 10, 0, 0);
    EXPECT_EQ(b.Values[2], 0.0f);
    ExpectPoint(b.Points[1], 10, 0);
    ExpectPoint(b.Points[2], 10, 0);
    ExpectPoint(b.Points[3], 10, 0);
    ExpectBox(b.Extent, 10, 0, 10, 0);
    // X runs from the arc point at 10 to the pick radius at 15, exactly 5, and is left alone. Y
    // has no extent and is widened by 2.5 on either side.
    ExpectBox(b.OuterExtent, 10, -2.5f, 15, 2.5f);
}

TEST(ArcGeometry, TinyAndHugeRadii)
{
    BlockRecord b = Arc(1, 1, 0.0001f, 0, 90);
    ExpectPoint(b.Points[1], 1.0001f, 1);
    ExpectPoint(b.Points[3], 1, 1.0001f);
    ExpectBox(b.OuterExtent, 1, 1, 6.0001f, 6.0001f, 1e-5f);

    b = Arc(0, 0, 1000000, 0, 180);
    EXPECT_EQ(b.Points[3].X, -1000000.0f);
    EXPECT_NEAR(b.Points[3].Y, 0, 0.01);
    ExpectBox(b.Extent, -1000000, 0, 1000000, 1000000, 0.5f);
    EXPECT_FLOAT_EQ(b.Values[2], static_cast<float>(1000000 * 3.14159265));

    // Beyond the range of a single: held at the largest single, never infinite.
    b = Arc(3e38f, 3e38f, 3e38f, 0, 90);
    ExpectAllFinite(b);
    EXPECT_EQ(b.Points[1].X, std::numeric_limits<float>::max());
}

// Degenerate elements are handled as the nearest sound case: no division by zero, no endless
// or huge walk, nothing that is not a number.
TEST(DegenerateGeometry, ZeroLengthLinesAndZeroRadius)
{
    BlockRecord b = Line(BlockCode::Move, 5, 5, 5, 5, 0);
    ComputeBlockGeometry(b);
    ExpectBox(b.Extent, 5, 5, 5, 5);
    ExpectBox(b.OuterExtent, 2.5f, 2.5f, 7.5f, 7.5f);

    b = Line(BlockCode::LineProfile, 5, 5, 5, 5, 0, 0);
    ComputeBlockGeometry(b);
    EXPECT_EQ(b.Values[1], 0.0f);
    ExpectPoint(b.Points[2], 5, 5, 0);
    ExpectBox(b.OuterExtent, 0, 0, 10, 10);

    b = Arc(5, 5, 0, 45, 90);
    ExpectPoint(b.Points[1], 5, 5);
    ExpectPoint(b.Points[3], 5, 5);
    EXPECT_EQ(b.Values[2], 0.0f);
    ExpectBox(b.Extent, 5, 5, 5, 5);
    ExpectAllFinite(b);
}

TEST(DegenerateGeometry, HugeSweepsAndAnglesWalkOneTurn)
{
    // A sweep of many turns ends where its remainder ends and is boxed as a full circle.
    BlockRecord b = Arc(0, 0, 10, 0, 1e9f);
    // 1e9 is 2777777 turns of 360 degrees plus 280, so the arc ends at 280.
    EXPECT_NEAR(b.Points[3].X, 10 * std::cos(280 * 3.14159265 / 180), 1e-4);
    EXPECT_NEAR(b.Points[3].Y, 10 * std::sin(280 * 3.14159265 / 180), 1e-4);
    ExpectBox(b.Extent, -10, -10, 10, 10, 1e-5f);
    ExpectAllFinite(b);

    // Whole turns of the start angle change nothing but the stored angle.
    const BlockRecord plain = Arc(3, 4, 10, 10.5f, -100);
    // The starts are 10.5 plus 2, -2 and 10000 turns. A float holds all three exactly, so reducing
    // them loses nothing and whole records can be compared for equality.
    for (float start : {730.5f, -709.5f, 3600010.5f}) {
        BlockRecord turned = Arc(3, 4, 10, start, -100);
        turned.Values[10] = plain.Values[10];
        EXPECT_EQ(turned, plain) << start;
    }
    const float huge = 1e30f;
    BlockRecord turned = Arc(3, 4, 10, huge, 90);
    BlockRecord reduced = Arc(3, 4, 10, static_cast<float>(std::fmod(static_cast<double>(huge), 360.0)), 90);
    turned.Values[10] = reduced.Values[10];
    EXPECT_EQ(turned, reduced);
}

TEST(DegenerateGeometry, ValuesThatAreNotNumbersCountAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    BlockRecord b = Arc(0, 0, 10, 0, nan);
    ExpectPoint(b.Points[3], 10, 0);
    EXPECT_EQ(b.Values[2], 0.0f);
    ExpectAllFinite(b);

    b = Arc(0, 0, inf, inf, 90);
    ExpectAllFinite(b);

    b = Line(BlockCode::LineProfile, 0, 0, 10, 0, 0, nan);
    ComputeBlockGeometry(b);
    EXPECT_EQ(b.Values[10], 0.0f);

    b = BlockRecord{};
    b.ElementA.AngleB = inf;
    // Adding 360 to this in single precision gives exactly 360, which the range checked below
    // excludes.
    b.ElementB.AngleB = -1e-9f;
    ComputeBlockGeometry(b);
    EXPECT_EQ(b.ElementA.AngleB, 0.0f);
    EXPECT_GE(b.ElementB.AngleB, 0.0f);
    EXPECT_LT(b.ElementB.AngleB, 360.0f);
}

// The boxes of an arc as a walk over every whole degree of it finds them. The geometry takes
// only the points that can widen a box; it must find these very boxes, bit for bit.
struct WalkedBox {
    // Corners stay in double until BoxIs turns them into floats, after the pick box has been
    // widened. Rounding earlier could change the last bit.
    double minX, minY, maxX, maxY;

    void Include(double x, double y)
    {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
};

// The box starts from the end points stored in the record and then takes in the points at whole
// degrees, at the radius passed in. For the pick box that radius is 5 larger, but the ends stay
// those of the real arc.
WalkedBox WalkEveryDegree(const BlockRecord& arc, double radius)
{
    const PointXYZ& a = arc.Points[1];
    const PointXYZ& b = arc.Points[3];
    WalkedBox box{std::min<double>(a.X, b.X), std::min<double>(a.Y, b.Y), std::max<double>(a.X, b.X),
                  std::max<double>(a.Y, b.Y)};
    const double start = std::fmod(static_cast<double>(arc.Values[10]), 360.0);
    const double sweep = arc.Values[11];
    // Both ends of the walk are rounded to whole degrees: a start of 10.4 with a sweep of 2 visits
    // 10, 11 and 12. The first of these lies just before the arc, yet it counts for the box.
    const double first = sys::Round(start, 0);
    const double last = sys::Round(start + sweep, 0);
    const double step = sweep >= 0 ? 1.0 : -1.0;
    // One turn visits every direction, so 360 steps are enough. The limit is applied before the
    // cast because converting a double too large for an int is undefined.
    const auto steps = static_cast<int>(std::min(std::fabs(last - first), 360.0));
    for (int k = 0; k <= steps; ++k) {
        double dx = 0;
        double dy = 0;
        sys::PolarToXY(radius, first + step * k, dx, dy);
        box.Include(arc.Points[4].X + dx, arc.Points[4].Y + dy);
    }
    return box;
}

// A plain == would take 0.0 and -0.0 as equal; comparing the bytes tells them apart. The random
// arcs include both zeros.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

::testing::AssertionResult BoxIs(const OneBased<PointXY, 2>& box, double minX, double minY, double maxX,
                                 double maxY)
{
    const float want[] = {static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(maxX),
                          static_cast<float>(maxY)};
    const float got[] = {box[1].X, box[1].Y, box[2].X, box[2].Y};
    for (int i = 0; i < 4; ++i)
        if (!SameBits(got[i], want[i]))
            return ::testing::AssertionFailure() << "corner value " << i << ": " << got[i] << " instead of " << want[i];
    return ::testing::AssertionSuccess();
}

TEST(ArcGeometry, BoxesAreThoseOfAWalkOverEveryDegree)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> coordinate(-2000, 2000);
    std::uniform_real_distribution<float> unit(0, 1);
    std::uniform_int_distribution<int> wholeDegrees(-720, 720);
    std::uniform_int_distribution<int> pick(0, 9);
    auto radius = [&]() -> float {
        // Each special radius takes one draw in ten; the other four give ordinary radii from 0.5
        // to 500.5.
        switch (pick(random)) {
        case 0: return 0.0f;
        case 1: return -0.0f;
        case 2: return -5.0f;   // the pick box's walk then has a radius of 0
        case 3: return -unit(random) * 50;
        case 4: return unit(random) * 1e-3f;
        case 5: return unit(random) * 1e6f;
        default: return 0.5f + unit(random) * 500;
        }
    };
    auto angle = [&](bool sweep) -> float {
        switch (pick(random)) {
        case 0: return static_cast<float>(wholeDegrees(random));
        case 1: return static_cast<float>(wholeDegrees(random)) + 0.5f;   // on the half of a degree
        case 2: return sweep ? 360.0f * static_cast<float>(wholeDegrees(random) % 3) : 0.0f;
        case 3: return sweep ? (unit(random) - 0.5f) * 2 : -0.0f;
        case 4: return (unit(random) - 0.5f) * 1e5f;
        default: return (unit(random) - 0.5f) * 800;
        }
    };
    auto centre = [&]() -> float {
        switch (pick(random)) {
        case 0: return 0.0f;
        case 1: return -0.0f;
        default: return coordinate(random);
        }
    };
    int failures = 0;
    for (int i = 0; i < 60000 && failures < 5; ++i) {
        const BlockRecord b = Arc(centre(), centre(), radius(), angle(false), angle(true));
        const WalkedBox extent = WalkEveryDegree(b, b.Values[1]);
        // The 5 is added in double. A sum in single precision would be rounded, and the box could
        // then differ in its last bits.
        WalkedBox outer = WalkEveryDegree(b, static_cast<double>(b.Values[1]) + 5.0);
        // The pick box is widened to 5 on each axis where it is narrower.
        for (auto [lo, hi] : {std::pair{&outer.minX, &outer.maxX}, std::pair{&outer.minY, &outer.maxY}}) {
            if (*hi - *lo < 5.0) {
                const double half = (5.0 - (*hi - *lo)) / 2;
                *lo -= half;
                *hi += half;
            }
        }
        const auto extentSame = BoxIs(b.Extent, extent.minX, extent.minY, extent.maxX, extent.maxY);
        const auto outerSame = BoxIs(b.OuterExtent, outer.minX, outer.minY, outer.maxX, outer.maxY);
        if (!extentSame || !outerSame) {
            ++failures;
            ADD_FAILURE() << "centre " << b.Points[4].X << ", " << b.Points[4].Y << " radius " << b.Values[1]
                          << " start " << b.Values[10] << " sweep " << b.Values[11] << ": "
                          << (extentSame ? outerSame.message() : extentSame.message());
        }
    }
}

TEST(PointGeometry, DwellStopAndRepositionSitAtTheirPosition)
{
    for (int16_t code : {BlockCode::Dwell, BlockCode::ProgramStop, BlockCode::Reposition}) {
        BlockRecord b;
        SetBlockCode(b, code);
        // The position goes in through Points[4] alone; the other five points have to be filled
        // from it, Z included.
        b.Points[4] = {3, 4, 7};
        ComputeBlockGeometry(b);
        for (std::size_t k = 1; k <= 6; ++k)
            ExpectPoint(b.Points[k], 3, 4, 7);
        ExpectBox(b.Extent, 3, 4, 3, 4);
        ExpectBox(b.OuterExtent, -2, -1, 8, 9);
    }
}

TEST(ElementStep, OtherCodesKeepTheirGeometryOnlyAnglesAreTouched)
{
    BlockRecord b;
    SetBlockCode(b, BlockCode::LoadPosition);
    // This point and the corner below are set by hand and must come back unchanged, with nothing
    // copied to the other points.
    b.Points[4] = {100, 200, 0};
    b.Extent[2] = {1, 2};
    b.ElementA.AngleA = 12;
    b.ElementA.AngleB = -30;
    b.ElementB.AngleB = 720;
    BlockRecord expected = b;
    // AngleB is brought into the range from 0 up to, but not including, 360: -30 becomes 330 and
    // 720 becomes 0. AngleA stays at 12.
    expected.ElementA.AngleB = 330;
    expected.ElementB.AngleB = 0;
    ComputeBlockGeometry(b);
    EXPECT_EQ(b, expected);

    // Station ("P") and arc ("A") elements carry no angles.
    for (const char* kind : {"P", "A"}) {
        BlockRecord s;
        s.ElementA.Kind = kind;
        s.ElementA.AngleA = 12;
        s.ElementA.AngleB = 45;
        ComputeBlockGeometry(s);
        EXPECT_EQ(s.ElementA.AngleA, 0.0f) << kind;
        EXPECT_EQ(s.ElementA.AngleB, 0.0f) << kind;
    }
}

TEST(ArcSideSign, ByKerfSideSweepAndYAxis)
{
    struct Case {
        int16_t side;
        float sweep;
        int16_t up;
        int16_t sign;
    };
    // Side 1 with a positive sweep and the Y axis up gives -1. A negative sweep flips the sign,
    // and so does a Y axis that is not up. Side 2 is the mirror of side 1, and sides 0 and 3 give
    // 0. A sweep of 0 counts as positive, so {1, 0, 0} flips once, to 1.
    const Case cases[] = {
        {1, -30, 1, 1}, {1, -30, 0, -1}, {1, 30, 1, -1}, {1, 0, 0, 1},
        {2, -30, 1, -1}, {2, -30, 0, 1}, {2, 30, 1, 1}, {2, 0, 0, -1},
        {0, -30, 1, 0}, {0, 30, 0, 0},   {3, 30, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArcSideSign(c.side, c.sweep, c.up), c.sign) << c.side << " " << c.sweep << " " << c.up;
        sys::MachineState().Settings.YAxisUp = c.up;
        EXPECT_EQ(ArcSideSign(c.side, c.sweep), c.sign) << "from the machine settings";
    }
    // Left changed, the Y direction would reach whatever test runs next in this process.
    sys::ResetMachineState();
}

} // namespace
} // namespace cordalis::processing
