#pragma once
// Loading a program into the active program slot: what SELECT on the program screen does.
//
// The names on the screen and the machine state are checked first; a refusal there changes
// nothing. Then the slot is emptied and the processing road runs on the slot's working copy
// of the program (copy, conversion, interpretation, kerf, blending, table, line records and
// slot files). A program the road refuses (critical errors in its code, an illegal kerf width,
// a file that fails) leaves the slot empty. A program it accepts becomes live: the slot is
// marked loaded, its button captioned, its drawing redrawn, and the controller gets the first
// table rows, the slot number, the load point Y, the station offsets (machines that have
// them) and the zeroed batch counters. The poll streams the remaining rows while it runs.
//
// Every message goes to the operator through the screen services' message box. Nothing here
// needs a window: the program screen calls SelectProgram and then shows the program
// information.
#include <cstdint>
#include <string>
#include <string_view>

#include "processing/road.h"

namespace cordalis::files {

// The operator's texts for a selection that cannot be made.
inline constexpr const char* InvalidDirectoryNameText = "\n\nInvalid Directory Name !";
inline constexpr const char* InvalidProgramNameText = "\n\nInvalid Program Name !";
inline constexpr const char* DirectoryMissingText = "\n\nDirectory Does Not Exist !";
inline constexpr const char* ProgramMissingText = "\n\nProgram Does Not Exist !";
inline constexpr const char* MachineRunningText = "\nCan Not Select New Program\nWhile Machine Is Running !";

struct ProgramLoadingState {
    // Set while a load runs. The controller exchanges at its end let events run, so the
    // program screen can be used meanwhile; a second SELECT is turned away until it is done.
    bool Loading = false;
};

ProgramLoadingState& ProgramLoading();
void ResetProgramLoading();

// The checks made before anything changes, on the trimmed texts of the directory and the
// program, in this order: a valid directory name, a valid program name (1 to 32 characters,
// no path separator or control character, not "." or ".."), the directory under DataRoot,
// the program file in it, and a machine that is not running. The message for the first check
// that fails, or empty.
std::string SelectionRefusal(std::string_view directoryText, std::string_view programText);

struct SelectOutcome {
    bool Loaded = false;
    // False when a check refused before anything changed (or a load was already running).
    bool SlotChanged = false;
    // What the operator was shown; empty after a load.
    std::string Message;
    processing::RoadResult Road;
};

// The whole road into the active slot: the checks, the processing road, and making the slot
// live. A refusal is shown with the message box (OK, warning icon) and the outcome says why.
SelectOutcome SelectProgram(std::string_view directoryText, std::string_view programText);

// The end of the road for slot n, whose working files and record the processing road has
// just written: marked loaded, the running view told to refresh, the slot button captioned,
// the drawing shown whole and redrawn, then the first InitialTableRows table rows,
// "VR(91)=" n, "VR(87)=" the load point Y, the station offsets (when the machine type has
// stations) and the batch counters sent to the controller. With the link off nothing is sent.
void MakeSlotLive(int16_t n);

} // namespace cordalis::files
