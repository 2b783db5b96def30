#pragma once
// The coordinate words of a line and the motion codes G00 to G03: the new commanded position
// (units, absolute or incremental, program offset, mirroring, the origin and rotation of a
// sub-program, the travel limits) and the Move, Line Profile and Arc Profile blocks.
#include <cstdint>
#include <string_view>

#include "processing/interpreter_state.h"

#include "processing/block_record.h"

namespace cordalis::processing {

// ---- arcs, without state (the restart-state pass checks its arcs the same way) ----

// +1 when the angle grows along the arc, -1 when it falls. G02 runs with falling angles on a
// machine whose Y axis points up (yAxisUp 1) and with growing ones otherwise; G03 the other
// way; a mirror of exactly one axis turns the direction round. The same for arcs given by
// I and J and by R.
int ArcDirection(bool clockwise, int16_t yAxisUp, bool oneAxisMirrored);

// A difference of two angles in [0, 360) brought to the direction: with +1 a negative sweep
// gets 360 added, with -1 a positive one 360 taken off, and 0 becomes a full turn.
double NormaliseSweep(double sweep, int direction);

enum class ArcFault : int16_t {
    None = 0,
    InvalidIJ,  // start and end lie more than 0.05 apart in radius from the centre
    InvalidR,   // the radius is shorter than half the chord
};

struct ArcShape {
    PointXY Centre;
    double Radius = 0;
    double StartAngle = 0;  // of the start seen from the centre, [0, 360)
    double Sweep = 0;       // signed, to the end
};

struct ArcSolution {
    ArcFault Fault = ArcFault::None;
    ArcShape Shape;
};

// The arc from start to end: by the centre offset (i, j) from the start when r is 0, else by
// the radius r (a positive r takes the arc of at most a half turn, a negative one the longer
// arc). The offsets and the radius are already scaled, rotated and mirrored.
ArcSolution SolveArc(PointXY start, PointXY end, double i, double j, double r, int direction);

// Largest difference of the start and end radius of an arc given by I and J.
inline constexpr double ArcRadiusTolerance = 0.05;

// ---- the interpreter's operations on the line being interpreted ----

// The position after the line's X, Y and Z words; limit warnings once per axis and line.
void ComputeTargetPosition(const LineCode& code);
// G00 and G01 line blocks: Move, or Line Profile while the cutting head is on.
void EmitRapidMove(const LineCode& code);
void EmitLinearMove(const LineCode& code);
// G02 and G03 arc blocks; an arc that cannot be interpolated is a critical error.
void EmitArcCw(const LineCode& code);
void EmitArcCcw(const LineCode& code);

// After the position changed other than by the level's own coordinates (a sub-program it
// called has returned, a load position), the current sub-program level takes the position as
// its own, so that its next incremental move, or a move that gives one axis only, starts
// where the head is.
void SyncLocalPosition();

} // namespace cordalis::processing
