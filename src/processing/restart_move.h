#pragma once
// The restart move of a visual restart: the program is restarted part-way along a picked line
// or arc block, at a split point chosen on the drawing, so the restart program holds one move
// that finishes the picked block, from the split point to the block's end. It is written as
// one line of G-code text: "G01 X.. Y.." for a line, "G02"/"G03 X.. Y.. I.. J.." for an arc,
// every number with two decimals.
//
// The visual restart keeps its picked block here (RestartBlock), and fills RestartSplitBlock
// with a reversed copy of it whose end it moves along the block: while the operator chooses,
// the split block runs from the picked block's end back to the split point. Writing the move
// turns it round again, so that it runs from the split point to the picked block's end.
#include <cstdint>
#include <string>

#include "platform/text_file.h"
#include "processing/block_record.h"

namespace cordalis::processing {

struct RestartMoveState {
    // The visual restart's picked block; its Code (120 Line Profile, 130 Arc Profile) says
    // which move to write, and is 0 when no visual restart is pending.
    BlockRecord RestartBlock;
    // The picked block reversed, its end at the split point (Points(1) the picked block's end,
    // Points(3) the split point, Points(4) an arc's centre, Values(11) the reversed sweep).
    BlockRecord RestartSplitBlock;
};

RestartMoveState& RestartMove();
// Both blocks cleared (tests).
void ResetRestartMove();

// By the Code of RestartBlock: 120 reverses RestartSplitBlock as a line and writes its line
// move, 130 reverses it as an arc and writes its arc move; any other code writes nothing and
// leaves RestartSplitBlock alone. The second argument is not used (the restart screen passes
// 1000). Called once per restart: a second call would write the block turned round again.
void WriteRestartMove(platform::TextWriter& file, int16_t unused);

// "G01 X" end X " Y" end Y.
void WriteLineText(platform::TextWriter& file, const BlockRecord& block);
// "G02" or "G03" (by the sign of the sweep and the machine's Y axis direction), " X" end X,
// " Y" end Y, " I" and " J" the centre's offsets from the start.
void WriteArcText(platform::TextWriter& file, const BlockRecord& block);
// The same lines as text.
std::string LineMoveText(const BlockRecord& block);
std::string ArcMoveText(const BlockRecord& block);

// Turns a line block round: start and end (and their kept copies) exchanged, direction + 180.
void ReverseLineBlock(BlockRecord& block);
// Turns an arc block round: start and end exchanged, the old end angle the new start angle,
// the sweep negated; the points placed anew from centre, radius, start angle and sweep.
void ReverseArcBlock(BlockRecord& block);

} // namespace cordalis::processing
