/*
 * Turns the motion words of a program line into Line Profile, Move and Arc Profile blocks.
 * ComputeTargetPosition must run first for a line: it moves the old target into PreviousPosition
 * and works out the new CurrentPosition, and the emitters then take these two as the start and end
 * of the block. Arcs are solved as pure geometry by SolveArc, which returns either a shape
 * (centre, radius, start angle, signed sweep) or a fault, and a fault is logged instead of a block
 * being written. Positions, motion mode, mirroring and the sub-program stack are shared through
 * Interpreter(), so the order of calls matters. Angles are in degrees throughout.
 */
#include "processing/motion_blocks.h"

#include <cmath>

#include "processing/interpreter_state.h"
#include "system/machine_settings.h"
#include "system/utility.h"

namespace cordalis::processing {
namespace {

struct Polar {
    double Length = 0;
    double Angle = 0;
};

Polar ToPolar(double dx, double dy)
{
    Polar p;
    sys::XYToPolar(dx, dy, p.Length, p.Angle);
    return p;
}

PointXY Offset(const PointXY& from, double length, double angle)
{
    double dx = 0;
    double dy = 0;
    sys::PolarToXY(length, angle, dx, dy);
    return {static_cast<float>(from.X + dx), static_cast<float>(from.Y + dy)};
}

// The centre must already be known to fit both ends: the radius is stored as passed in, and only
// the two angles are measured from the points.
ArcShape ShapeAbout(PointXY centre, double radius, PointXY start, PointXY end, int direction)
{
    const Polar a = ToPolar(start.X - centre.X, start.Y - centre.Y);
    const Polar b = ToPolar(end.X - centre.X, end.Y - centre.Y);
    return {centre, radius, a.Angle, NormaliseSweep(b.Angle - a.Angle, direction)};
}

ArcSolution SolveByCentre(PointXY start, PointXY end, double i, double j, int direction)
{
    ArcSolution s;
    const PointXY centre{static_cast<float>(start.X + i), static_cast<float>(start.Y + j)};
    const double r1 = ToPolar(start.X - centre.X, start.Y - centre.Y).Length;
    const double r2 = ToPolar(end.X - centre.X, end.Y - centre.Y).Length;
    if (std::fabs(r1 - r2) > ArcRadiusTolerance) {
        s.Fault = ArcFault::InvalidIJ;
        return s;
    }
    s.Shape = ShapeAbout(centre, std::sqrt(i * i + j * j), start, end, direction);
    return s;
}

// Two circles of radius r pass through both ends, with centres on either side of the chord; the
// sign of R picks between them, negative meaning the arc of more than 180 degrees. Example: (0,0)
// to (10,0) with r 10 and direction 1 gives half 5, e 8.66 and centres (5,8.66) and (5,-8.66),
// with sweeps 60 and 300. R10 takes the first, R-10 the second.
ArcSolution SolveByRadius(PointXY start, PointXY end, double r, int direction)
{
    ArcSolution s;
    const bool longArc = r < 0;
    r = std::fabs(r);
    double dx = static_cast<double>(end.X) - start.X;
    const double dy = static_cast<double>(end.Y) - start.Y;
    // Keeps the division below defined: a vertical chord then gives an angle of practically +90 or
    // -90, and coinciding ends give 0.
    if (dx == 0)
        dx = 1E-15;
    const double chordAngle = sys::RadToDeg(std::atan(dy / dx));
    const double half = std::sqrt(dx * dx + dy * dy) / 2;
    // A circle narrower than the chord cannot reach both ends, and the square root for e below
    // would be of a negative number.
    if (r < half) {
        s.Fault = ArcFault::InvalidR;
        return s;
    }
    const PointXY mid{static_cast<float>((static_cast<double>(start.X) + end.X) / 2),
                      static_cast<float>((static_cast<double>(start.Y) + end.Y) / 2)};
    const double e = std::sqrt(r * r - half * half);
    // atan folds the chord angle into -90 to 90 and so loses the direction of travel. Which centre
    // gives the short arc is therefore not known beforehand; both are solved and compared by
    // sweep.
    const ArcShape one = ShapeAbout(Offset(mid, e, chordAngle + 90), r, start, end, direction);
    const ArcShape two = ShapeAbout(Offset(mid, e, chordAngle + 270), r, start, end, direction);
    const bool twoIsShort = std::fabs(two.Sweep) <= 180;
    const ArcShape& shortArc = twoIsShort ? two : one;
    const ArcShape& otherArc = twoIsShort ? one : two;
    s.Shape = longArc ? otherArc : shortArc;
    return s;
}

// Writes nothing when the line also holds another of the motion codes G00 to G03, or has neither X
// nor Y; MotionMode then stays as it was.
void EmitLine(const LineCode& code, bool rapid)
{
    auto& st = Interpreter();
    const char* refused[] = {rapid ? "G01" : "G00", "G02", "G03"};
    for (const char* other : refused) {
        if (Holds(code, other))
            return;
    }
    if (!Holds(code, "X") && !Holds(code, "Y"))
        return;
    st.MotionMode = rapid ? MotionNone : MotionLinear;

    // The ends are rounded before length and angle are taken, so that these values agree with the
    // points stored in the block.
    const double sx = sys::Round(st.PreviousPosition.X, 4);
    const double sy = sys::Round(st.PreviousPosition.Y, 4);
    const double ex = sys::Round(st.CurrentPosition.X, 4);
    const double ey = sys::Round(st.CurrentPosition.Y, 4);
    const Polar line = ToPolar(ex - sx, ey - sy);

    BlockRecord block;
    BeginBlock(block, st.Profiler ? BlockCode::LineProfile : BlockCode::Move);
    // Both ends get the target's Z, even when this line changes Z.
    const float z = st.CurrentPosition.Z;
    block.Points[1] = {static_cast<float>(sx), static_cast<float>(sy), z};
    block.Points[3] = {static_cast<float>(ex), static_cast<float>(ey), z};
    block.Values[1] = static_cast<float>(sys::Round(line.Length, 4));
    block.Values[10] = static_cast<float>(sys::Round(line.Angle, 3));
    block.Side = st.KerfSide;
    // Keeps the G number of the motion: 0 or 1 here, 2 or 3 for arcs. With the profiler on, a
    // rapid move is a Line Profile block too and is told apart by this value.
    block.Ints[10] = rapid ? 0 : 1;
    if (st.Profiler)
        SetCuttingElements(block);
    FinishBlock(block, StatisticsKind::Path);
}

// Whether no point of the arc's whole circle can be outside the working limits. Each point
// of the walk below is centre + r x (cos, sin), and r x cos and r x sin never pass |r| in
// magnitude, so with rounding that keeps order the points stay between centre - |r| and
// centre + |r| as computed here. Anything that is not a number fails the test.
bool CircleWithinLimits(const BlockRecord& arc)
{
    const auto& lim = Interpreter().WorkingLimits;
    const double r = std::fabs(static_cast<double>(arc.Values[1]));
    const double cx = arc.Points[4].X;
    const double cy = arc.Points[4].Y;
    return cx - r >= lim.XMin && cx + r <= lim.XMax && cy - r >= lim.YMin && cy + r <= lim.YMax;
}

// The start and every further whole degree of a written arc against the working limits (the
// end was tested as the target position).
void WalkArcLimits(const BlockRecord& arc, const LineCode& code)
{
    // One step per whole degree, with the sign of the sweep. A sweep that rounds to 0 has no steps
    // and is not walked.
    const auto steps = sys::ToInt32(sys::Round(arc.Values[11], 0));
    if (!steps || *steps == 0)
        return;
    // The walk could only warn, once per axis and line: it is not needed when both warnings
    // of the line are given or when no point can be outside.
    const auto& st = Interpreter();
    if ((st.LimitWarnedX && st.LimitWarnedY) || CircleWithinLimits(arc))
        return;
    const int sign = *steps > 0 ? 1 : -1;
    const PointXY centre{arc.Points[4].X, arc.Points[4].Y};
    double angle = arc.Values[10];
    // The angles tested run from the start angle to one degree short of the rounded sweep: a sweep
    // of -90 from 180 tests 180 down to 91.
    for (int32_t k = 0; k < std::abs(*steps); ++k) {
        double dx = 0;
        double dy = 0;
        sys::PolarToXY(arc.Values[1], angle, dx, dy);
        TestLimitsOncePerLine(centre.X + dx, centre.Y + dy, code);
        angle += sign;
    }
}

void EmitArc(const LineCode& code, bool clockwise)
{
    auto& st = Interpreter();
    const char* refused[] = {"G00", "G01", clockwise ? "G03" : "G02"};
    for (const char* other : refused) {
        if (Holds(code, other))
            return;
    }
    if (!Holds(code, "X") && !Holds(code, "Y") && !Holds(code, "I") && !Holds(code, "J"))
        return;

    double r = ScaledLength(WordOr(code, "R", 0));
    double i = ScaledLength(WordOr(code, "I", 0));
    double j = ScaledLength(WordOr(code, "J", 0));
    const bool atMain = !st.Stack.Current().OwnCoordinates();
    const float rotation = st.Stack.Current().Rotation;
    // In a rotated sub-program the target has been turned by ComputeTargetPosition, so the centre
    // offset must be turned by the same angle or the two radii would disagree.
    if (!atMain && rotation != 0 && (i != 0 || j != 0)) {
        const Polar p = ToPolar(i, j);
        sys::PolarToXY(p.Length, sys::NormaliseAngle(p.Angle + rotation), i, j);
        if (!clockwise) {
            i = sys::Round(i, 4);
            j = sys::Round(j, 4);
        }
    } else if (atMain) {
        // Same signs as the target's X and Y get in the main program, so the centre is mirrored
        // along with the ends.
        if (st.MirrorX)
            i = -i;
        if (st.MirrorY)
            j = -j;
    }
    st.MotionMode = clockwise ? MotionArcCw : MotionArcCcw;

    // Inside a sub-program nothing is mirrored, so its arcs keep their direction too.
    const bool oneMirrored = atMain && st.MirrorX != st.MirrorY;
    const int direction = ArcDirection(clockwise, sys::MachineState().Settings.YAxisUp, oneMirrored);
    const PointXY start{st.PreviousPosition.X, st.PreviousPosition.Y};
    const PointXY end{st.CurrentPosition.X, st.CurrentPosition.Y};
    const ArcSolution arc = SolveArc(start, end, i, j, r, direction);
    if (arc.Fault != ArcFault::None) {
        LogReverseError(code, arc.Fault == ArcFault::InvalidIJ ? reverse_message::InvalidArcIJ
                                                               : reverse_message::InvalidArcR,
                        true);
        return;
    }

    BlockRecord block;
    BeginBlock(block, BlockCode::ArcProfile);
    block.Points[4] = {arc.Shape.Centre.X, arc.Shape.Centre.Y, st.CurrentPosition.Z};
    block.Values[1] = static_cast<float>(arc.Shape.Radius);
    block.Values[10] = static_cast<float>(arc.Shape.StartAngle);
    block.Values[11] = static_cast<float>(arc.Shape.Sweep);
    block.Side = st.KerfSide;
    block.Ints[6] = 2;
    block.Ints[10] = clockwise ? 2 : 3;
    if (st.Profiler)
        SetCuttingElements(block);
    // Only an arc that FinishBlock accepts is walked.
    if (FinishBlock(block, StatisticsKind::Path))
        WalkArcLimits(block, code);
}

} // namespace

// Returns 1 for a growing angle and -1 for a falling one. Mirroring one axis reverses the turn,
// while mirroring both is a half turn and keeps it. Example: clockwise with yAxisUp 1 gives -1,
// and 1 when one axis is mirrored.
int ArcDirection(bool clockwise, int16_t yAxisUp, bool oneAxisMirrored)
{
    int d = clockwise ? (yAxisUp == 1 ? -1 : 1) : (yAxisUp == 1 ? 1 : -1);
    return oneAxisMirrored ? -d : d;
}

// Brings a difference of two angles to the sign of the direction by at most one turn, so the input
// must lie within -360 to 360. Example: from 350 to 10 the difference is -340, which becomes 20
// for direction 1 and stays -340 for direction -1. Equal angles mean a full circle, never an empty
// arc.
double NormaliseSweep(double sweep, int direction)
{
    if (direction > 0) {
        if (sweep < 0)
            sweep += 360;
        else if (sweep == 0)
            sweep = 360;
    } else {
        if (sweep > 0)
            sweep -= 360;
        else if (sweep == 0)
            sweep = -360;
    }
    return sweep;
}

ArcSolution SolveArc(PointXY start, PointXY end, double i, double j, double r, int direction)
{
    if (r == 0)
        return SolveByCentre(start, end, i, j, direction);
    return SolveByRadius(start, end, r, direction);
}

void ComputeTargetPosition(const LineCode& code)
{
    // On these lines both positions stay untouched, the previous one included.
    if (Holds(code, "G56") || Holds(code, "G92") || Holds(code, "G04"))
        return;
    auto& st = Interpreter();
    // Done before the test for missing words, so a line without a target ends with both positions
    // equal.
    st.PreviousPosition = st.CurrentPosition;

    const WordValue xw = Word(code, "X");
    const WordValue yw = Word(code, "Y");
    const WordValue zw = Word(code, "Z");
    const ExtraTarget extra = st.Extension ? st.Extension->Target(code) : ExtraTarget{};
    if (xw.WordAbsent && yw.WordAbsent && zw.WordAbsent && !extra.Moves)
        return;
    const double x = ScaledLength(xw.Value);
    const double y = ScaledLength(yw.Value);
    const double z = zw.Value;

    auto& cur = st.CurrentPosition;
    // Z is neither mirrored nor rotated, so one step serves both the main program and
    // sub-programs.
    if (!zw.WordAbsent)
        cur.Z = static_cast<float>(st.Incremental ? cur.Z + z : z);

    SubProgramLevel& level = st.Stack.Current();
    if (!level.OwnCoordinates()) {
        const double sx = st.MirrorX ? -1.0 : 1.0;
        const double sy = st.MirrorY ? -1.0 : 1.0;
        // Absolute words count from ProgramOffset, incremental ones from the current position.
        // Example: offset 100 with X mirrored puts an absolute X20 at 80, and a following
        // incremental X20 at 60. An axis without a word keeps its value.
        if (!xw.WordAbsent)
            cur.X = static_cast<float>((st.Incremental ? cur.X : st.ProgramOffset.X) + sx * x);
        if (!yw.WordAbsent)
            cur.Y = static_cast<float>((st.Incremental ? cur.Y : st.ProgramOffset.Y) + sy * y);
        if (extra.X != 0)
            cur.X = static_cast<float>(cur.X + sx * extra.X);
        if (extra.Y != 0)
            cur.Y = static_cast<float>(cur.Y + sy * extra.Y);
    } else {
        // The sub-program's own position is kept unrotated and relative to the call point, so
        // incremental words add up along its own axes.
        auto& local = level.LocalPosition;
        if (!xw.WordAbsent)
            local.X = static_cast<float>(st.Incremental ? local.X + x : x);
        if (!yw.WordAbsent)
            local.Y = static_cast<float>(st.Incremental ? local.Y + y : y);
        if (extra.X != 0)
            local.X = static_cast<float>(local.X + extra.X);
        if (extra.Y != 0)
            local.Y = static_cast<float>(local.Y + extra.Y);
        double lx = local.X;
        double ly = local.Y;
        if (level.Rotation != 0)
            sys::RotatePoint(0, 0, lx, ly, level.Rotation);
        // Both axes are rebuilt from the local position, since under a rotation a move in local X
        // alone can change X and Y.
        cur.X = static_cast<float>(level.CallPosition.X + lx);
        cur.Y = static_cast<float>(level.CallPosition.Y + ly);
    }
    if (extra.TestsLimits)
        TestLimitsOncePerLine(cur.X, cur.Y, code);
}

void EmitRapidMove(const LineCode& code) { EmitLine(code, true); }
void EmitLinearMove(const LineCode& code) { EmitLine(code, false); }
void EmitArcCw(const LineCode& code) { EmitArc(code, true); }
void EmitArcCcw(const LineCode& code) { EmitArc(code, false); }

// The inverse of the sub-program branch of ComputeTargetPosition, in reverse order: the call point
// is taken off first, then the rotation is undone. It is needed after CurrentPosition is set by
// other means, because the next target is built from LocalPosition and would otherwise start from
// the old place. The main program has no local position to update.
void SyncLocalPosition()
{
    auto& st = Interpreter();
    SubProgramLevel& level = st.Stack.Current();
    if (!level.OwnCoordinates())
        return;
    double lx = static_cast<double>(st.CurrentPosition.X) - level.CallPosition.X;
    double ly = static_cast<double>(st.CurrentPosition.Y) - level.CallPosition.Y;
    if (level.Rotation != 0)
        sys::RotatePoint(0, 0, lx, ly, -level.Rotation);
    level.LocalPosition = {static_cast<float>(lx), static_cast<float>(ly)};
}

} // namespace cordalis::processing
