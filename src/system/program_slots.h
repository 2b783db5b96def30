#pragma once
// The two program slots (PROGRAM 1 and PROGRAM 2, keys F10 and F11): the slot record and its
// companions (batch counters, job statistics, laser settings), the active slot, emptying a
// slot, the choice of the program directory, the start-up restore of both slots from their
// working files, and the reading of a block's source line for the running view. The slot
// files themselves are read and written by slot_files.h.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_result.h"
#include "system/hooks.h"

namespace cordalis::sys {

// Five counters of a slot's batch. The first four are the controller's VR(82) to VR(85);
// SheetsToGo is kept on this side only.
struct BatchCounters {
    int32_t PartsPerSheet = 0;
    int32_t PartsRequired = 0;
    int32_t SheetsRequired = 0;
    int32_t CompletedSheets = 0;
    int32_t SheetsToGo = 0;
};

// What the interpreter measures of a program. Unused is kept for the file form and is
// always 0.
struct JobStatistics {
    int32_t Unused = 0;
    float RapidLength = 0.0f;     // mm of rapid travel
    float ProfileLength = 0.0f;   // mm of profile (cut)
};

// Marks of a laser value that is not set.
inline constexpr int16_t LaserUnset = -999;
inline constexpr float LaserUnsetSingle = -999.0f;

// The ten values of a program's laser file, in file order. They stay with the slot; nothing
// sends or shows them. LaserIndex indexes the laser list (MachineSettingsState::LaserNames).
struct LaserSettings {
    int16_t Value1 = LaserUnset;
    int16_t Value2 = LaserUnset;
    int16_t Value3 = LaserUnset;
    int16_t Value4 = LaserUnset;
    float Value5 = LaserUnsetSingle;
    float Value6 = LaserUnsetSingle;
    int16_t Value7 = LaserUnset;
    float Value8 = LaserUnsetSingle;
    float Value9 = LaserUnsetSingle;
    int16_t LaserIndex = LaserUnset;
};

// One loaded program.
struct ProgramSlot {
    bool Loaded = false;
    std::string Name;          // program name, also the caption of its slot button
    std::string Directory;     // program directory entry (a name under DataRoot, or a drive entry)
    std::string SourcePath;    // DataRoot & Directory & "/" & Name, without extension
    std::string Material;      // from the block file's header
    float SheetX = 0.0f;       // mm
    float SheetY = 0.0f;
    std::array<float, 4> Clamps{};   // clamp positions 1 to 4, mm
    float KerfWidth = 0.0f;    // mm; given to the kerf pass
    float LoadPointY = 0.0f;   // mm; sent as "VR(87)=" when the slot becomes active
    int16_t LineCount = 0;        // records of the .rnd file
    int16_t PathRecordCount = 0;  // records of the .drw file, header included
    int16_t KerfRecordCount = 0;  // records of the .krw file, header included
    int16_t TableRowCount = 0;    // rows of the .tbl file; no download goes beyond it
    bool InchProgram = false;
    JobStatistics Statistics;
    BatchCounters Counters;
    LaserSettings Laser;
};

struct ProgramSlotsState {
    std::array<ProgramSlot, 3> Slots;   // [1] and [2]; [0] is not used
    // The slot the controller runs, 1 or 2: read from Control.cfg at start-up, changed by
    // switching slots, written back whenever Control.cfg is rewritten.
    int16_t ActiveSlot = 1;
};

ProgramSlotsState& ProgramSlots();
// Both slots empty and slot 1 active (tests).
void ResetProgramSlots();
// Slot n (2 gives slot 2, any other value slot 1).
ProgramSlot& Slot(int16_t n);

// ---- Companions ------------------------------------------------------------------------

void ClearBatchCounters(BatchCounters& counters);
void ClearThreeValues(JobStatistics& statistics);
void ClearLaserSettings(LaserSettings& settings);

// The batch counters read back from the controller (VR(82) to VR(85), nullopt for a query
// that failed) into the active slot's counters, with SheetsToGo = SheetsRequired -
// CompletedSheets when PartsRequired and SheetsRequired are both non-zero, else 0. Only a
// complete set of readings replaces the counters, so a failed query never turns the saved
// counters into zeros. Returns whether they were replaced.
bool ApplyBatchCounterReadings(BatchCounters& counters, const std::array<std::optional<int32_t>, 4>& readings);

// ---- Slots -----------------------------------------------------------------------------

// The caption of slot n's button: the program name & "   F10" (or "   F11"), or
// "PROGRAM n   F1(n-1)" when the slot holds no name.
std::string SlotButtonCaption(int16_t n);

// The controller's slot word for slot n: "VR(91)=1" or "VR(91)=2", the slot whose table a
// cycle start runs. "VR(91)=3" makes a cycle start wait for a restart's start command.
std::string SlotWordCommand(int16_t n);
inline constexpr const char* RestartWaitCommand = "VR(91)=3";

// Empties slot n (1 or 2; other values do nothing): the record is cleared (load point Y from
// the machine settings), the plot lets go of the slot's block files, every file
// RootPath & "Actvprg<n>.*" is deleted, the slot's plot is redrawn and its button captioned
// "PROGRAM n   F1(n-1)". Failures are passed over, each step going on after a failing one.
void ClearProgramSlot(int16_t n);

// What emptying a slot asks of the controller side (a role of system/hooks.h, owned by the
// table streaming): told of each slot ClearProgramSlot has emptied, at its end, so that the
// rows it sent the controller cannot be run any more.
class SlotTableService {
public:
    virtual ~SlotTableService() = default;
    virtual void SlotEmptied(int16_t n) { (void)n; }
};

// Makes a directory entry the current program directory (DataSubDir and DataDir): a drive
// entry stays only while its drive is ready; a name is replaced by the spelling on disk of the
// directory under DataRoot that it names; an empty, ".", ".." or "EXSUBS" result (a name
// that is no directory there among them) by the first other directory of DataRoot.
// Then Control.cfg is rewritten; its failure comes back.
platform::Status SetProgramDirectory(std::string_view entry);

// Rewrites RootPath & "Control.cfg" with its five lines: InstallRoot, DataRoot, DataSubDir,
// ActiveSlot and "******".
platform::Status RewriteControlCfg();

// ---- Start-up restore -------------------------------------------------------------------

// What restoring the slots asks of the controller side. Start-up passes the link's; the
// default sends nothing.
class SlotRestoreLink {
public:
    virtual ~SlotRestoreLink() = default;
    // One command line to the controller.
    virtual void Download(const std::string& command) { (void)command; }
    // LastTableRow = 0 and the slot's first InitialTableRows rows sent (not busy).
    virtual void SendFirstTableRows(int16_t slot) { (void)slot; }
    // M848 to M850 with the active station's offsets.
    virtual void SendStationOffsets(int16_t slot) { (void)slot; }
    // VR(82) to VR(85).
    virtual void SendBatchCounters(const BatchCounters& counters) { (void)counters; }
    // The running view refreshes at the next tick (ShownSlot and ShownBlock -1) and the
    // active slot's button is pressed under the slot-button guard.
    virtual void SlotsRestored(int16_t activeSlot) { (void)activeSlot; }
};

// Reads slot n's working files into a slot record: the description (.cfg), the laser file
// (.lsr, when present), the headers of the .drw and .krw block files, the statistics (.sts)
// and the batch counters (.btc, five zeros when unreadable or damaged; why comes back in
// `counters` when given). Loaded on success.
platform::Status ReadSlotFiles(int16_t n, ProgramSlot& slot, platform::Status* counters = nullptr);

// Start-up's restore of both slots. A slot with every file of RestoreFileExtensions is read
// back, redrawn and its first table rows sent; a slot with a file missing, or whose files
// cannot be read, is emptied on its own (the other slot stays); counters of a restored slot that cannot be taken are cleared with a warning naming
// the file. Then the active slot (1 when it was neither 1 nor 2) goes to the controller with
// its load point Y, station offsets and batch counters, and its directory becomes the
// program directory. Returns, by slot, the error that emptied a slot (ok otherwise).
std::array<platform::Status, 3> RestoreProgramSlots(SlotRestoreLink& link);

} // namespace cordalis::sys
