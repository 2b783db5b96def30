#pragma once
// The restart of a program part way, without a window: the restart program Restart.tbx that
// the restart screen writes and whose TABLE line it sends, the start command that tells the
// controller the slot and the block at which to go on, the texts that show the restart point,
// and the steps of the restart, from writing Restart.tbx through the wait for cycle start to
// the start command. The restart screen runs the steps one at a time from the event loop, so
// that CANCEL is seen between any two of them and the wait never blocks the screens.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_result.h"
#include "processing/gather.h"
#include "system/qt/slot_word.h"
#include "system/restart_rules.h"

namespace cordalis::screens {

// ---- refusals -------------------------------------------------------------------------------

namespace restart_message {
inline constexpr const char* MachineBusy = sys::RestartMachineBusyText;
inline constexpr const char* NoLines = "\nCan Not Restart\n\nThe Program Has No Lines !";
// The chosen line and every line after it make no block: nothing is left to go on from.
inline constexpr const char* AfterLastBlock = "\nCan Not Restart\n\nAfter The Last Block Of The Program !";
// A jump passes over the chosen line every time: the program never runs it.
inline constexpr const char* NeverReached = "\nCan Not Restart\n\nAt A Line The Program Never Reaches !";
inline constexpr const char* NoBlock = sys::RestartNoBlockText;
// The rows of the restarted run did not all reach the controller (the link said why).
inline constexpr const char* RowsNotSent = "\nCan Not Restart\n\nThe Program Rows Did Not Reach The Controller !";
// The controller did not take the word that makes it wait for the restart (the link said why).
inline constexpr const char* WaitNotTaken = "\nCan Not Restart\n\nThe Controller Did Not Take VR(91)=3 !";
// The controller did not answer that word: it may wait for the restart all the same.
inline constexpr const char* WaitNotAnswered = "\nCan Not Restart\n\nThe Controller Did Not Answer VR(91)=3 !";
// The status read right before that word did not come (the link said why).
inline constexpr const char* StatusNotRead = "\nCan Not Restart\n\nThe Machine State Could Not Be Read !";
// The controller refused Restart.tbx's TABLE line or did not answer it (the link said why).
inline constexpr const char* ProgramNotSent =
    "\nCan Not Restart\n\nThe Restart Program Did Not Reach The Controller !";
// The controller refused the slot word or the start command at the start ("VR(91)=1",
// "B1.00095R").
std::string CommandNotTaken(const std::string& command);
// A restart the operator cancelled, told only when the controller is left waiting.
inline constexpr const char* Cancelled = "\nRestart Cancelled";
// Added when the controller took a cycle start for the restart and now waits for a start
// command that will not come: nothing else may go before the cycle is stopped.
inline constexpr const char* StopTheCycle =
    "\n\nThe Controller Waits For A Start Command !\nStop The Cycle (STOP) Before Anything Else !";
// Added when the status could not be read after the controller was told to wait: it may wait.
inline constexpr const char* MayHaveToStopTheCycle =
    "\n\nThe Controller May Wait For A Start Command !\nStop The Cycle (STOP) Before Anything Else !";
} // namespace restart_message

// What the operator is told when a restart ends without its start command: the refusal
// (empty after CANCEL), and whether the controller waits for a start command; empty when
// there is nothing to tell.
std::string RestartEndMessage(const std::string& refusal, sys::ControllerWaits waits);

// Whether a status word refuses a restart: running, cycle start held, in error or warning.
bool RestartRefusedByStatus(int32_t statusWord);

using sys::RestartRefusedByMachine;

// ---- the start command ----------------------------------------------------------------------

// The block as a decimal fraction of 100000: empty for block 0, otherwise a point and the five
// digits of the block with leading zeros, trailing zeros removed (123 ".00123", 120 ".0012",
// 10000 ".1"). Empty for a negative number, which names no block.
std::string BlockFraction(int16_t block);
// "B", the slot, the block fraction, "R": B1.00123R. The block is the controller's own count
// (the restart block), never a line's N word.
std::string StartCommand(int16_t slot, int16_t block);

// ---- the restart point as the screen shows it ---------------------------------------------

struct RestartPointTexts {
    std::string Units;        // "IMPERIAL" or "METRIC"
    std::string X;            // "X" and X with 2 decimals
    std::string Y;
    std::string KerfCode;     // "G40" to "G42" when the profiler is on, else empty
    std::string KerfText;     // "Kerf Compensation : Left/Right/None" when the profiler is on
    std::string Station;      // the station's name when the profiler is on
};
RestartPointTexts RestartPointTextsOf(const processing::GatherState& state, const std::string& stationName);

// ---- Restart.tbx --------------------------------------------------------------------------

// The lines of the restart program: the lines of the gather pass's marker file (trimmed, empty
// lines and "******" left out; a missing file gives none), "M100", the rapid move to the
// restart point with the kerf side, the technology values P101 to P110, "M04" when the cutting
// head is on, the restart move (`restartMove`, empty after a block restart) and the closing
// TABLE line with the last table row sent.
std::vector<std::string> RestartProgramLines(const std::vector<std::string>& gatherReport,
                                             const processing::GatherState& state, const std::string& restartMove,
                                             int16_t lastTableRow);
// The lines before the restart move, and the closing line: "TABLE (" row ",-999)".
std::vector<std::string> RestartProgramHead(const std::vector<std::string>& gatherReport,
                                            const processing::GatherState& state);
std::string RestartTableLine(int16_t lastTableRow);

// Writes RootPath "Restart.tbx" anew from RootPath "Gather.rep" (named as the breadcrumb before
// it is read), the state and the last table row; after a visual restart (Gathered 4) the
// restart move is written by the restart-move writer, once. An error when Restart.tbx cannot
// be written.
platform::Status WriteRestartProgram(const processing::GatherState& state, int16_t lastTableRow);
std::string RestartProgramPath();
std::string GatherMarkerPath();

// The commands a restart program sends: each of its lines, trimmed and upper-cased, that holds
// "TABLE". An error when the file cannot be read, or holds no such line (as written it always
// ends with one).
platform::Result<std::vector<std::string>> RestartTableCommands(const std::string& path);

// ---- the steps of a restart -------------------------------------------------------------------

// The controller is told to wait for the restart before the first row: from then on a cycle
// start pressed while the rows go makes it wait for the start command, instead of running the
// slot from a ring the rows are overwriting.
enum class RestartStep {
    PrepareRows,    // the rows of the restarted run worked out and read; a refusal ends here
    Arm,            // "VR(91)=3": the controller waits for a restart; a refusal ends here
    SendRows,       // one of those rows sent (repeated until none is left)
    WriteProgram,   // Restart.tbx written and its TABLE line sent
    AwaitPress,     // polling until cycle start is pressed (the prompt shows)
    AwaitRelease,   // polling until it is let go (the prompt hidden)
    Start,          // "VR(91)=" slot and the start command
    Finished,       // the screen closes
};

// The step after `step` has been done, given whether CANCEL was pressed, in the two wait
// steps the status word of the poll just made (0 when no word has been read since the
// controller was told to wait for the restart), and after Arm and a row whether rows are
// left to send. A cancel ends every step but Start and Finished; after the button is let go,
// the wait ends only when the machine runs, otherwise it starts again. A machine seen running
// before any press was seen ends the wait too: its press fell between two polls.
RestartStep NextRestartStep(RestartStep step, bool cancelled, int32_t statusWord, bool rowsLeft = false);
// The two wait steps poll the controller between checks; the others follow at once (with the
// events queued meanwhile run between two of them).
bool IsWaitStep(RestartStep step);

} // namespace cordalis::screens
