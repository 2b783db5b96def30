#pragma once
// The codes of a line that are not contour moves: dwell, program stop, sheet reposition,
// flip or rotate, load position, opening the clamps, cancelling the offsets, the technology
// settings, the program offsets and the kerf side. Blocks are written at the current
// position, after the line's own coordinates were applied.
#include <cstdint>
#include <string_view>

#include "processing/interpreter_state.h"

namespace cordalis::processing {

// Settings groups of G30, G31 and G32.
enum : int16_t { SettingsGroupG30 = 0, SettingsGroupG31 = 1, SettingsGroupG32 = 2 };

void EmitDwell(const LineCode& code);          // G04 K: a Dwell when K is above 0
void EmitProgramStop(const LineCode& code);    // M00 outside brackets
void EmitReposition(const LineCode& code);     // G95 I J K: shifts the X travel limits
void EmitFlipRotate(const LineCode& code);     // M55 I J A
// M50 [Y]: the head to the load position; `loadPointY` becomes its Y.
void EmitLoadPosition(const LineCode& code, float& loadPointY);
void EmitOpenClamps(const LineCode& code);     // M87 (or M99)
void EmitCancelOffsets(const LineCode& code);  // G53
// T1= to T24= of a G30, G31 or G32 line: a Settings block of the values given.
void EmitSettings(const LineCode& code, int16_t group);
void SetLocalOffset(const LineCode& code);     // G56 X Y: shifts the program origin
void SetPositionOffset(const LineCode& code);  // G92 X Y: the present position reads X Y
// G40, G41, G42 [K]: the kerf side (0, 1, 2) and, with K, the kerf width.
void SetKerfSide(const LineCode& code, int16_t side);

} // namespace cordalis::processing
