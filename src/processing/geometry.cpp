#include "processing/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "system/machine_settings.h"
#include "system/numbers.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

// Every stored point is kept to 4 decimals, every line direction to 3.
constexpr int PointDecimals = 4;
constexpr int DirectionDecimals = 3;
// Margin of the pick box around a block, and its smallest width.
constexpr double PickMargin = 5.0;
// A line's pick box is at least a fifth of its length wide across it.
constexpr double LengthToPickWidth = 5.0;
// Whole degrees in a full turn: a walk of more never finds a new extreme.
constexpr double DegreesInTurn = 360.0;

// A field as a number the geometry can work with: anything that is not finite counts as 0,
// and is stored as 0 so that the passes after this one see the block that was computed.
double Sound(float& v)
{
    if (!std::isfinite(v))
        v = 0;
    return v;
}

void MakeSound(PointXYZ& p)
{
    Sound(p.X);
    Sound(p.Y);
    Sound(p.Z);
}

// A computed value into a single field, held at the largest single of its sign when it is
// beyond the single's range.
float ToSingle(double v)
{
    constexpr double most = std::numeric_limits<float>::max();
    if (std::isnan(v))
        return 0.0f;
    return static_cast<float>(std::clamp(v, -most, most));
}

float RoundToSingle(double v, int decimals) { return ToSingle(sys::Round(v, decimals)); }

struct Box {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;

    static Box Of(const PointXYZ& a, const PointXYZ& b)
    {
        return {std::min<double>(a.X, b.X), std::min<double>(a.Y, b.Y), std::max<double>(a.X, b.X),
                std::max<double>(a.Y, b.Y)};
    }

    void Include(double x, double y)
    {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }

    // Each axis narrower than w becomes exactly w wide about its centre.
    void Widen(double w)
    {
        WidenAxis(minX, maxX, w);
        WidenAxis(minY, maxY, w);
    }

    void Grow(double margin)
    {
        minX -= margin;
        minY -= margin;
        maxX += margin;
        maxY += margin;
    }

    void StoreIn(OneBased<PointXY, 2>& corners) const
    {
        corners[1] = {ToSingle(minX), ToSingle(minY)};
        corners[2] = {ToSingle(maxX), ToSingle(maxY)};
    }

private:
    static void WidenAxis(double& lo, double& hi, double w)
    {
        if (hi - lo < w) {
            const double half = (w - (hi - lo)) / 2;
            lo -= half;
            hi += half;
        }
    }
};

void CopyXYZ(const PointXYZ& source, PointXYZ& destination) { sys::CopyPoint(source, destination); }

// X and Y of the point halfway between two points, rounded; Z is left as it is.
void SetMidPoint(const PointXYZ& a, const PointXYZ& b, PointXYZ& mid)
{
    mid.X = RoundToSingle((static_cast<double>(a.X) + b.X) / 2, PointDecimals);
    mid.Y = RoundToSingle((static_cast<double>(a.Y) + b.Y) / 2, PointDecimals);
}

void ElementStep(BlockElement& element)
{
    const float angle = ToSingle(sys::NormaliseAngle(element.AngleB));
    // A tiny negative angle comes back as 360 once held in a single: that is 0.
    element.AngleB = angle < 360.0f ? angle : 0.0f;
}

void ClearArcOrStationAngles(BlockElement& element)
{
    if (element.Kind[0] == 'P' || element.Kind[0] == 'A') {
        element.AngleA = 0;
        element.AngleB = 0;
    }
}

void LineGeometry(BlockRecord& b)
{
    MakeSound(b.Points[1]);
    MakeSound(b.Points[3]);
    const double length = Sound(b.Values[1]);
    SetMidPoint(b.Points[1], b.Points[3], b.Points[2]);
    CopyXYZ(b.Points[1], b.Points[5]);
    CopyXYZ(b.Points[3], b.Points[4]);
    CopyXYZ(b.Points[3], b.Points[6]);
    b.Values[5] = b.Values[1];

    const Box extent = Box::Of(b.Points[1], b.Points[3]);
    extent.StoreIn(b.Extent);
    Box outer = extent;
    outer.Widen(length / LengthToPickWidth);
    outer.Widen(PickMargin);
    outer.StoreIn(b.OuterExtent);
}

void LineProfileGeometry(BlockRecord& b)
{
    MakeSound(b.Points[1]);
    MakeSound(b.Points[3]);
    CopyXYZ(b.Points[1], b.Points[5]);
    CopyXYZ(b.Points[3], b.Points[6]);
    SetMidPoint(b.Points[1], b.Points[3], b.Points[2]);
    CopyXYZ(b.Points[2], b.Points[4]);

    double length = 0;
    double direction = 0;
    sys::XYToPolar(static_cast<double>(b.Points[6].X) - b.Points[5].X,
                   static_cast<double>(b.Points[6].Y) - b.Points[5].Y, length, direction);
    b.Values[1] = RoundToSingle(length, PointDecimals);
    // The writer's direction stands (it knows the programmed one); it is only rounded.
    b.Values[10] = RoundToSingle(Sound(b.Values[10]), DirectionDecimals);

    const Box extent = Box::Of(b.Points[5], b.Points[6]);
    extent.StoreIn(b.Extent);
    Box outer = extent;
    outer.Grow(PickMargin);
    outer.Widen(b.Values[1] / LengthToPickWidth);
    outer.StoreIn(b.OuterExtent);
}

// Widens the box by the points of the circle of `radius` about the centre at every whole
// degree from Round(start) to Round(start + sweep), in the direction of the sweep. A walk of
// more than a full turn would only revisit the same degrees, so it stops after one turn.
//
// Only some of those points can widen the box, so only they are computed: the first and the
// last of the walk and those on the axes (0, 90, 180, 270 degrees). Why that gives the same
// box, bit for bit, as every degree would:
// - the walk covers a run of whole degrees without gaps, so the degree of the run nearest to
//   an axis direction is that direction itself or one end of the run;
// - cos and sin of whole degrees in the order of their distance from an axis differ by far
//   more than their rounding, and cx + r * c keeps that order (or reverses it for a negative
//   r), so a point farthest along an axis is always one of the points taken;
// - the points go into the box in the walk's order, and a tie keeps the point that came first.
//   Two points with equal coordinates hold the same double, except for zeros of both signs:
//   a -0 only comes from a centre coordinate of -0, at 0 degrees (always taken) or with a
//   radius of 0 (every point on the centre, so the first point, always taken, is kept). The
//   angles are computed exactly as the walk computes them, down to the sign of a zero angle.
// A test compares this with the walk over every degree for many arcs.
void WalkWholeDegrees(Box& box, double cx, double cy, double radius, double start, double sweep)
{
    const double first = sys::Round(start, 0);
    const double last = sys::Round(start + sweep, 0);
    const double step = sweep >= 0 ? 1.0 : -1.0;
    const auto steps = static_cast<int>(std::min(std::fabs(last - first), DegreesInTurn));
    auto include = [&](int k) {
        double dx = 0;
        double dy = 0;
        sys::PolarToXY(radius, first + step * k, dx, dy);
        box.Include(cx + dx, cy + dy);
    };
    include(0);
    // `first` is a whole number of degrees; the steps after it that land on an axis are 90 apart.
    const int pastAxis = (static_cast<int>(std::fmod(first, 90.0)) + 90) % 90;   // first mod 90
    const int toAxis = sweep >= 0 ? (90 - pastAxis) % 90 : pastAxis;
    for (int k = toAxis == 0 ? 90 : toAxis; k < steps; k += 90)
        include(k);
    if (steps > 0)
        include(steps);
}

void ArcProfileGeometry(BlockRecord& b)
{
    MakeSound(b.Points[4]);
    const double cx = b.Points[4].X;
    const double cy = b.Points[4].Y;
    const double r = Sound(b.Values[1]);
    const double sweep = Sound(b.Values[11]);
    // Whole turns of the start angle change no point; taking them off keeps the degree walk
    // in the range where a double still counts single degrees.
    const double a = std::fmod(Sound(b.Values[10]), DegreesInTurn);

    auto onArc = [&](double angle, PointXYZ& p) {
        double dx = 0;
        double dy = 0;
        sys::PolarToXY(r, angle, dx, dy);
        p.X = RoundToSingle(cx + dx, PointDecimals);
        p.Y = RoundToSingle(cy + dy, PointDecimals);
    };
    onArc(a, b.Points[1]);
    onArc(a + sweep / 2, b.Points[2]);
    onArc(a + sweep, b.Points[3]);
    CopyXYZ(b.Points[1], b.Points[5]);
    CopyXYZ(b.Points[3], b.Points[6]);

    b.Values[2] = sweep != 0 ? ToSingle((r + r) * sys::Pi / (DegreesInTurn / std::fabs(sweep))) : 0.0f;

    Box extent = Box::Of(b.Points[1], b.Points[3]);
    WalkWholeDegrees(extent, cx, cy, r, a, sweep);
    extent.StoreIn(b.Extent);

    Box outer = Box::Of(b.Points[1], b.Points[3]);
    WalkWholeDegrees(outer, cx, cy, r + PickMargin, a, sweep);
    outer.Widen(PickMargin);
    outer.StoreIn(b.OuterExtent);
}

void PointGeometry(BlockRecord& b)
{
    MakeSound(b.Points[4]);
    const PointXYZ at = b.Points[4];
    for (std::size_t k : {1, 2, 3, 5, 6})
        CopyXYZ(at, b.Points[k]);
    const Box extent = Box::Of(at, at);
    extent.StoreIn(b.Extent);
    Box outer = extent;
    outer.Grow(PickMargin);
    outer.StoreIn(b.OuterExtent);
}

} // namespace

void ComputeBlockGeometry(BlockRecord& block)
{
    ElementStep(block.ElementA);
    ElementStep(block.ElementB);
    ClearArcOrStationAngles(block.ElementA);
    ClearArcOrStationAngles(block.ElementB);

    switch (block.Code) {
    case BlockCode::Move: LineGeometry(block); break;
    case BlockCode::LineProfile: LineProfileGeometry(block); break;
    case BlockCode::ArcProfile: ArcProfileGeometry(block); break;
    case BlockCode::Dwell:
    case BlockCode::ProgramStop:
    case BlockCode::Reposition: PointGeometry(block); break;
    default: break;
    }
}

int16_t ArcSideSign(int16_t side, float sweep)
{
    return ArcSideSign(side, sweep, sys::MachineState().Settings.YAxisUp);
}

int16_t ArcSideSign(int16_t side, float sweep, int16_t yAxisUp)
{
    const bool up = yAxisUp == 1;
    const bool clockwise = sweep < 0;
    switch (side) {
    case 1: return clockwise == up ? 1 : -1;
    case 2: return clockwise == up ? -1 : 1;
    default: return 0;
    }
}

} // namespace cordalis::processing
