#pragma once
// The block at which the controller goes on after a restart. The controller counts blocks as it
// reports the executing one: block n is record n + 1 of the block file its table was built from
// (base "krw"), the end row following the last block as one more. A line's N word is no such
// count: header and comment lines, kerf corner arcs, sub-program calls, settings blocks and any
// numbering of the lines (N10, N20...) all set the two apart, so a restart never goes on from
// the N word.
//
// The block is worked out from the slot's block files when the restart point is chosen and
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

// Block restart at line `mainLine` of base "cnv": the block of the first record of base & "krw"
// (base trimmed), in the order the controller runs them, whose MainLine is that line or a later
// one. A line that makes no block of its own goes on from the next line that does; corner arcs
// that kerf compensation set before a line's first block belong to the line before. 0 when no
// block of the program lies on or after the line. The file is read record by record up to the
// first match; an error when it cannot be opened or read.
platform::Result<int16_t> FirstBlockFromLine(const std::string& base, int16_t mainLine);

// The end row of the table built from base & "krw": the block after the last one, the header's
// record count. An error when the file's header cannot be read.
platform::Result<int16_t> EndRowBlock(const std::string& base);

} // namespace cordalis::processing
