#pragma once
// The block at which the controller goes on after a restart. The controller counts blocks as it
// reports the executing one: block n is record n + 1 of the block file its table was built from
// (base "krw"), the end row following the last block as one more. A line's N word is no such
// count: header and comment lines, kerf corner arcs, sub-program calls, settings blocks and any
// numbering of the lines (N10, N20...) all set the two apart, so a restart never goes on from
// the N word.
//
// The block is worked out from the slot's working files when the restart point is chosen and
// kept beside the two gathered states until the restart ends; the start command carries it.
#include <cstdint>
#include <string>

#include "platform/file_result.h"
#include "processing/block_file.h"

namespace cordalis::processing {

// The block the restart in hand goes on from; 0 while none is chosen.
int16_t& RestartFromBlock();
// Back to none (tests).
void ResetRestartBlock();

// The block of a record of base "krw" (record 1 is the header, so record r is block r - 1).
inline int16_t BlockOfRecord(int32_t record)
{
    return static_cast<int16_t>(record - 1);
}

// Block restart at line `mainLine` of base "cnv" (base trimmed): the block the controller goes
// on from. The gather pass gives the state where the interpreter's walk first reaches the line,
// so the block comes from that walk too, stopped at the same place: the walk runs again over the
// slot's files as the load ran it, writing nothing, and its first block after it first reaches
// the line is a record of base "drw", whose copy in base "krw" (its RecordNo) the controller
// runs. (The gather pass's own words are left out: it writes no blocks for the machine's
// reposition and clamps, so its count of blocks is not the block file's.) A line that makes
// no block of its own goes on from the next block the walk writes; a line that a jump back runs
// again goes on from its first time; corner arcs that kerf compensation set before the block
// belong to the line before.
// 0 when the walk never reaches the line (`lineReached` false) or writes no block after it;
// an error when the files cannot be read or no longer give the program that was loaded.
platform::Result<int16_t> FirstBlockFromLine(const std::string& base, int16_t mainLine,
                                             bool* lineReached = nullptr);

// The end row of the table built from base & "krw": the block after the last one, the header's
// record count. An error when the file's header cannot be read.
platform::Result<int16_t> EndRowBlock(const std::string& base);

} // namespace cordalis::processing
