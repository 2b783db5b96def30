#pragma once
// The interpreter pass: reads the normalised program text of a program slot (base "cnv") line
// by line, follows its sub-program calls, jumps, conditions and parameters, keeps the modal
// state of the machine program and writes one block record for every motion or function the
// program commands into the slot's block file (base "drw"). Every problem found is logged in
// Reverse.txt in the service directory; the critical ones are counted, and a program with any
// is refused by the caller.
#include <cstdint>
#include <string>
#include <string_view>

#include "processing/interpreter_state.h"

namespace cordalis::processing {

// Interprets base & "cnv" of a slot (1 or 2; it selects the slot's sub-program directory)
// into base & "drw". Returns the number of critical errors (0: the program may be used).
// The report texts are "Material :  ..." (set only when the program names a material),
// "Sheet Size :  ..." and "Clamps :  ..."; `loadPointY` comes back as the machine's load
// point Y or the Y of the program's last M50; `statistics` holds the rapid and profile
// lengths in mm.
int16_t ReverseProgram(const std::string& directory, const std::string& program,
                       const std::string& base, int16_t slot, std::string& materialReport,
                       std::string& sheetReport, std::string& clampReport, float& loadPointY,
                       JobStatistics& statistics);

// Interprets one code (the text before "!" of a line, blanks removed, upper-cased) in the
// running pass, in the order of the tests that decide what a line does.
void InterpretCode(std::string_view code);

// GOTO n: searches the current level's file from its start for the line numbered n.
void GotoBlock(std::string_view code);

} // namespace cordalis::processing
