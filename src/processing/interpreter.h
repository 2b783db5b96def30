#pragma once
// The interpreter pass: reads the normalised program text of a program slot (base "cnv") line
// by line, follows its sub-program calls, jumps, conditions and parameters, keeps the modal
// state of the machine program and writes one block record for every motion or function the
// program commands into a block sink (the slot's block file base "drw" for a load). Every
// problem found is logged in Reverse.txt in the service directory; the critical ones are
// counted, and a program with any is refused by the caller.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "processing/block_sink.h"
#include "processing/interpreter_state.h"

namespace cordalis::processing {

// What a pass gives besides its blocks.
struct ReverseResult {
    int16_t CriticalErrors = 0;  // 0: the program may be used
    // "Material :  ..." (empty when the program names no material), "Sheet Size :  ..." and
    // "Clamps :  ...".
    std::string MaterialReport;
    std::string SheetReport;
    std::string ClampReport;
    float LoadPointY = 0;        // the machine's load point Y or the Y of the last M50
    JobStatistics Statistics;    // rapid and profile lengths in mm
};

// Interprets base & "cnv" of a slot (1 or 2; it selects the slot's sub-program directory)
// into `blocks`: record 1 the sheet header, then one record per block.
ReverseResult ReverseProgram(const std::string& directory, const std::string& program, const std::string& base,
                             int16_t slot, BlockSink& blocks);
// The same on a program text in memory (as base "cnv" holds it), reading and writing no file:
// its sub-programs are called from the text, and its log (the lines of Reverse.txt) comes back
// in `log`.
ReverseResult ReverseProgramText(std::string text, BlockSink& blocks, std::vector<std::string>& log);
// The same into the slot's block file, base & "drw".
ReverseResult ReverseProgram(const std::string& directory, const std::string& program, const std::string& base,
                             int16_t slot);

// The walk of the line loop over the program text of the prepared pass (its paths, log, sink
// and extension set): the modal state from the machine's load point and travel limits, then
// line after line until the program ends or the sink stops it. The files read stay open.
void WalkProgram();
// Readies a walk over a slot's working files as they are after its load: the interpreter reset,
// its program text base "cnv" and the sub-program files of the slot named by the digit before
// base's final "." ("2" slot 2, anything else slot 1). `base` is taken as it stands.
void PrepareSlotWalk(const std::string& base);
// Closes the files a walk read.
void ReleaseFiles();

// A line that only commands a function (G92, G56, G53, G95, M50, M55, M87, M99, a settings
// line: its own X, Y, I or J are the function's) continues no modal motion; an explicit G00 to
// G03 still writes its block.
bool ContinuesModalMotion(const LineCode& code);

// Interprets one code (the text before "!" of a line, blanks removed, upper-cased) in the
// running pass, in the order of the tests that decide what a line does.
void InterpretCode(const LineCode& code);

// GOTO n: searches the current level's file from its start for the line numbered n.
void GotoBlock(const LineCode& code);

} // namespace cordalis::processing
