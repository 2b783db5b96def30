#pragma once
// The first step of loading a part program into a program slot. From the slot's copy of the
// program (base "prg") it derives:
//   base "bdy": the main body exactly as the operator wrote it, without the sub-program
//               sections (for the running view and block restart);
//   base "cnv": every line of the program, in the same order, with its code part upper-cased
//               and its blanks collapsed, M01 made M00, the machine's arc rules applied, and
//               its comment kept. Every later pass reads the program from this file, and a
//               line number names the same line in base "prg" and base "cnv".
// base is the slot's working-file prefix such as RootPath & "Actvprg1.".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_result.h"

namespace cordalis::processing {

// The profiler settings that change how arcs are written (Profiler.cfg lines 1 and 2).
struct ArcRules {
    bool SwapArcDirection = false;  // G02 and G03 exchanged
    bool NegateArcCentre = false;   // I and J negated
};

// Writes base "bdy" and base "cnv" from base "prg" (base is trimmed first); the slot is not
// used. On a failure (base "prg" unreadable, an output not writable) neither output is left
// behind, so no later pass can meet the files of an earlier program, and the error says
// which file failed.
platform::Status PrepareActiveProgram(std::string_view base, int16_t slot, const ArcRules& rules);
// The same with the arc rules of the machine settings read at start-up.
platform::Status PrepareActiveProgram(std::string_view base, int16_t slot);

// base "prg" to base "bdy".
platform::Status ExtractMainBody(std::string_view base);
// base "prg" to base "cnv".
platform::Status ConvertProgram(std::string_view base, const ArcRules& rules);

// The lines of the main body: the program's lines, trimmed, without the sub-program
// sections (a line whose code part holds "S" but not "G98" up to the next line whose code
// part holds "M02", both included).
std::vector<std::string> MainBodyLines(const std::vector<std::string>& programLines);
// One program line as base "cnv" holds it.
std::string ConvertLine(std::string_view line, const ArcRules& rules);

// Every run of blanks shortened to one blank.
std::string CollapseSpaces(std::string_view text);
// The first "M01" becomes "M00".
void ReplaceOptionalStop(std::string& text);
// The arc rules of a code part that holds "G02" (Cw) or "G03" (Ccw): the direction swapped
// and the centre offsets I and J negated as the rules ask, unless the line also holds the
// other arc code, another motion or offset code, or no end point (X, Y, H or V).
void NormaliseArcCwBlock(std::string& code, const ArcRules& rules);
void NormaliseArcCcwBlock(std::string& code, const ArcRules& rules);

} // namespace cordalis::processing
