#pragma once
// The derived geometry of a block: mid points and copies of the end points, rounded lengths,
// the three points of an arc, the arc length, and the two boxes that the plot and the visual
// restart search by (Extent, the block's bounding box; OuterExtent, the same with a margin
// so that a pick near a short block still finds it).
#include <cstdint>

#include "processing/block_record.h"

namespace cordalis::processing {

// Completes the geometry of a block from the fields its writer set, just before it is
// written or after its geometry changed. Every block first gets its elements' angles brought
// into [0, 360) (both cleared in station and arc elements); then, by code:
//   110 Move                      the line from Points(1) to Points(3), length Values(1)
//   120 Line Profile              the same, its length recomputed and its direction
//                                 Values(10) rounded to 3 decimals
//   130 Arc Profile               from centre Points(4), radius Values(1), start angle
//                                 Values(10) and signed sweep Values(11)
//   311 Dwell, 321 Program Stop,
//   350 Reposition                a point at Points(4)
// Other codes keep their points and boxes. Points are rounded to 4 decimals.
//
// Degenerate input never divides by zero, loops or hangs: a zero-length line, a zero sweep
// or radius give a box about the point; a sweep beyond a full turn or a start angle of any
// size is walked once round the circle; a value that is not a finite number is taken, and
// stored, as 0; a result beyond the range of a single is held at the largest single of its
// sign.
void ComputeBlockGeometry(BlockRecord& block);

// Whether offsetting an arc to its kerf side (1 left, 2 right) makes its radius larger (+1)
// or smaller (-1), given its signed sweep and the machine's Y axis direction (YAxisUp of the
// machine settings); 0 for any other side.
int16_t ArcSideSign(int16_t side, float sweep);
// The same for a given axis direction (yAxisUp 1: the Y axis points up).
int16_t ArcSideSign(int16_t side, float sweep, int16_t yAxisUp);

} // namespace cordalis::processing
