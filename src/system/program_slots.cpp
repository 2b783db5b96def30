#include "system/program_slots.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/file_system.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "system/library.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/screen_services.h"
#include "system/slot_files.h"
#include "system/utility.h"

namespace cordalis::sys {

using platform::Status;

namespace {

ProgramSlotsState g_slots;

bool ValidSlot(int16_t n) { return n == 1 || n == 2; }

// An empty slot: everything zero or empty, the laser values not set, and the machine's load
// point Y, which a program without a load-position block keeps.
ProgramSlot EmptySlot()
{
    ProgramSlot slot;
    slot.LoadPointY = MachineState().Settings.LoadPointY;
    return slot;
}

// The directories of the programs root, in listing order; empty when it cannot be listed. A
// file is never a program directory.
std::vector<platform::DirEntry> ProgramsRootEntries()
{
    auto entries = platform::ListDirectory(Paths().DataRoot, "*", platform::EntryKind::Directory);
    return entries ? std::move(*entries) : std::vector<platform::DirEntry>{};
}

// The name of the directory of the programs root that `entry` names, as it is spelt on disk
// (the exact spelling first, else ignoring case); empty when there is none. The name is
// compared, never used as a pattern.
std::string NameOnDisk(const std::string& entry)
{
    const auto entries = ProgramsRootEntries();
    for (const auto& e : entries)
        if (e.name == entry) return e.name;
    for (const auto& e : entries)
        if (platform::EqualsIgnoringCase(e.name, entry)) return e.name;
    return {};
}

// Entries that are never a program directory.
bool UnusableDirectory(const std::string& entry)
{
    const std::string upper = UpperCase(entry);
    return upper.empty() || upper == "." || upper == ".." || upper == "EXSUBS";
}

std::string FirstUsableEntry()
{
    for (const auto& e : ProgramsRootEntries())
        if (!UnusableDirectory(e.name)) return e.name;
    return {};
}

} // namespace

ProgramSlotsState& ProgramSlots() { return g_slots; }

void ResetProgramSlots() { g_slots = ProgramSlotsState{}; }

ProgramSlot& Slot(int16_t n) { return ProgramSlots().Slots[n == 2 ? 2 : 1]; }

// ---- Companions ------------------------------------------------------------------------

void ClearBatchCounters(BatchCounters& counters) { counters = BatchCounters{}; }

void ClearThreeValues(JobStatistics& statistics) { statistics = JobStatistics{}; }

void ClearLaserSettings(LaserSettings& settings) { settings = LaserSettings{}; }

bool ApplyBatchCounterReadings(BatchCounters& counters, const std::array<std::optional<int32_t>, 4>& readings)
{
    if (!std::all_of(readings.begin(), readings.end(), [](const auto& r) { return r.has_value(); })) return false;
    BatchCounters c = counters;
    c.PartsPerSheet = *readings[0];
    c.PartsRequired = *readings[1];
    c.SheetsRequired = *readings[2];
    c.CompletedSheets = *readings[3];
    int64_t toGo = 0;
    if (c.PartsRequired != 0 && c.SheetsRequired != 0) toGo = int64_t{c.SheetsRequired} - c.CompletedSheets;
    if (toGo < std::numeric_limits<int32_t>::min() || toGo > std::numeric_limits<int32_t>::max()) return false;
    c.SheetsToGo = static_cast<int32_t>(toGo);
    counters = c;
    return true;
}

// ---- Slots -----------------------------------------------------------------------------

std::string SlotWordCommand(int16_t n)
{
    return "VR(91)=" + IntToText(n);
}

std::string SlotButtonCaption(int16_t n)
{
    const std::string key = "   F1" + IntToText(static_cast<int16_t>(n - 1));
    const std::string& name = Slot(n).Name;
    return name.empty() ? "PROGRAM " + IntToText(n) + key : name + key;
}

void ClearProgramSlot(int16_t n)
{
    if (!ValidSlot(n)) return;
    Slot(n) = EmptySlot();
    PlotView().ReleaseBlockFiles(n);
    // The description goes first: without it the slot is not restored, so that a slot whose
    // files are only partly deleted is never taken for a program.
    platform::DeleteIfExists(SlotFilePath(n, "cfg"));
    platform::DeleteMatching(Paths().RootPath, "Actvprg" + IntToText(n) + ".*");
    PlotView().RedrawPlot(n);
    MainWindowView().SetProgramButtonCaption(n, SlotButtonCaption(n));
    Hook<SlotTableService>().SlotEmptied(n);
}

Status SetProgramDirectory(std::string_view entryText)
{
    std::string entry = Trim(entryText);
    if (HasDriveLetter(entry)) {
        if (!DriveIsReady(entry)) entry.clear();
    } else if (!entry.empty()) {
        entry = NameOnDisk(entry);
    }
    if (UnusableDirectory(entry)) entry = FirstUsableEntry();
    auto& paths = Paths();
    paths.DataSubDir = entry;
    paths.DataDir = DirectoryPrefix(entry);
    return RewriteControlCfg();
}

Status RewriteControlCfg()
{
    const auto& paths = Paths();
    return platform::ReplaceTextLines(paths.RootPath + "Control.cfg",
                                      {paths.InstallRoot, paths.DataRoot, paths.DataSubDir,
                                       IntToText(ProgramSlots().ActiveSlot), "******"});
}

// ---- Start-up restore -------------------------------------------------------------------

Status ReadSlotFiles(int16_t n, ProgramSlot& slot, Status* counters)
{
    ProgramSlot read = EmptySlot();
    if (Status s = LoadSlotDescription(n, read); !s) return s;
    read.Loaded = true;
    if (Status s = LoadProgramLaserSettings(SlotFilePath(n, "lsr"), read.Laser); !s) return s;
    auto drawing = ReadBlockFileHeader(SlotFilePath(n, "drw"));
    if (!drawing) return drawing.error();
    ApplyDrawingHeader(*drawing, read);
    auto kerf = ReadBlockFileHeader(SlotFilePath(n, "krw"));
    if (!kerf) return kerf.error();
    read.KerfRecordCount = kerf->RecordCount;
    if (Status s = LoadJobStatistics(n, read.Statistics); !s) return s;
    // Files that disagree would send stale or missing rows to the controller.
    if (Status s = CheckSlotFilesAgree(n, read); !s) return s;
    // Unreadable counters are five zeros, not a reason to give up the program.
    const Status counted = LoadBatchCounters(n, read.Counters);
    if (counters) *counters = counted;
    slot = read;
    return {};
}

std::array<Status, 3> RestoreProgramSlots(SlotRestoreLink& link)
{
    MessageBox().SetBusyPointer(true);
    std::array<Status, 3> emptied;

    for (int16_t n = 1; n <= 2; ++n) {
        const bool complete = SlotFilesPresent(n).ok();
        ProgramSlot slot;
        Status counters;
        Status read = complete ? ReadSlotFiles(n, slot, &counters) : Status{};
        if (complete && read) {
            // Counters that are not the controller's kind of number are never sent to it.
            if (!counters)
                MessageBox().ShowWarning("\nProgram " + IntToText(n) + " Batch Counters Cleared\n\n" +
                                             counters.error().Text(),
                                         ButtonsOk, IconWarning);
            Slot(n) = slot;
            PlotView().RedrawPlot(n);
            link.SendFirstTableRows(n);
        } else {
            // Damaged or incomplete files empty this slot only; the other keeps its program.
            emptied[static_cast<size_t>(n)] = read;
            ClearProgramSlot(n);
        }
        MainWindowView().SetProgramButtonCaption(n, SlotButtonCaption(n));
    }

    auto& state = ProgramSlots();
    if (!ValidSlot(state.ActiveSlot)) state.ActiveSlot = 1;
    const ProgramSlot& active = Slot(state.ActiveSlot);
    link.Download(SlotWordCommand(state.ActiveSlot));
    link.Download("VR(90)=0");
    link.Download("VR(87)=" + FormatNumber(active.LoadPointY, 2));
    if (MachineState().Settings.MachineTypeDigit >= 1) link.SendStationOffsets(state.ActiveSlot);
    link.SendBatchCounters(active.Counters);

    if (!active.Directory.empty()) {
        Paths().DataSubDir = active.Directory;
        Paths().DataDir = DirectoryPrefix(active.Directory);
    }
    link.SlotsRestored(state.ActiveSlot);
    MessageBox().SetBusyPointer(false);
    return emptied;
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{BaseLibraryResets(), &ResetProgramSlots};

} // namespace cordalis::sys
