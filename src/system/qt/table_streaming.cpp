#include "system/qt/table_streaming.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "system/link_settings.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/qt/controller_link.h"
#include "system/screen_services.h"
#include "system/slot_files.h"
#include "system/utility.h"

namespace cordalis::sys {

namespace {

TableStreamingState g_streaming;

// Screens that work on the active slot: while one is open the slot stays as it is.
constexpr std::array<const char*, 9> kSlotScreens = {
    "ProgramForm", "EditProgForm", "BlockStartForm", "RestartForm", "ProgListForm",
    "SearchForm",  "ViewProgForm", "SetupForm",      "BatchForm"};

// Commands that must reach the controller without a screen or a poll tick in between.
void SendLocked(const std::vector<std::string>& commands)
{
    if (!Link().LinkEnabled) return;
    FormLocks().LockForms(true, "LockAllForms");
    PausePolling();
    for (const std::string& command : commands) Download(command);
    FormLocks().LockForms(false, "LockAllForms");
    ResumePolling();
}

// The slot button of the active slot pressed from code; its handler sees the guard.
void PressActiveSlotButton(int16_t activeSlot)
{
    TableStreamingState& streaming = TableStreaming();
    streaming.SlotButtonGuard = true;
    MainWindowView().PressProgramButton(activeSlot);
    streaming.SlotButtonGuard = false;
}

// A slot's table from its start: the rows the controller holds are the slot's first ones.
void SendFirstRows(int16_t slot, bool busy)
{
    TableStreamingState& streaming = TableStreaming();
    streaming.LastTableRow = 0;
    (void)DownloadTable(slot, streaming.LastTableRow, Link().InitialTableRows, busy);
}

bool SwitchRefused()
{
    if (FormLocks().FormsLocked() || MainWindowView().GraphicsActive() || MainWindowView().GraphicsMode() >= 1) return true;
    return std::any_of(kSlotScreens.begin(), kSlotScreens.end(),
                       [](const char* name) { return FormLocks().IsFormVisible(name); });
}

void SwitchTo(int16_t slot)
{
    ProgramSlotsState& slots = ProgramSlots();
    LinkHooks& hooks = LinkHook();

    hooks.RefreshBatchCounters();
    (void)SaveBatchCounters(slots.ActiveSlot, Slot(slots.ActiveSlot).Counters);

    slots.ActiveSlot = slot == 2 ? 2 : 1;
    const ProgramSlot& active = Slot(slots.ActiveSlot);
    if (!active.Directory.empty()) {
        Paths().DataSubDir = active.Directory;
        Paths().DataDir = DirectoryPrefix(active.Directory);
    }
    (void)RewriteControlCfg();
    MainWindowView().ShowPlotBox(slots.ActiveSlot);
    SendFirstRows(slots.ActiveSlot, true);
    hooks.RefreshRunningView();
    Download("VR(91)=" + IntToText(slots.ActiveSlot));
    Download("VR(87)=" + FormatNumber(active.LoadPointY, 2));
    if (MachineState().Settings.MachineTypeDigit > 0) SendStationOffsets(slots.ActiveSlot);
    SendBatchCounters(active.Counters);
}

} // namespace

TableStreamingState& TableStreaming() { return g_streaming; }

void ResetTableStreaming() { g_streaming = TableStreamingState{}; }

void SelectActiveSlot(int16_t& slot)
{
    if (TableStreaming().SlotButtonGuard) return;
    if (!SwitchRefused()) {
        if (LinkHook().MachineRunning())
            (void)MessageBox().ShowWarning("\nCan Not Change Program\nWhile Machine Is Running !", ButtonsOk,
                                        IconWarning);
        else
            SwitchTo(slot);
    }
    PressActiveSlotButton(ProgramSlots().ActiveSlot);
}

platform::Status DownloadTable(int16_t n, int16_t& last, int16_t upTo, bool busy)
{
    if (!Link().LinkEnabled) return {};
    upTo = std::min(upTo, Slot(n).TableRowCount);
    if (last >= upTo) return {};
    if (busy) PausePolling();
    auto rows = ReadTableRows(n == 2 ? 2 : 1, last + 1, upTo);
    if (rows) {
        for (const std::string& row : *rows) Download(row);
        last = upTo;
    }
    if (busy) ResumePolling();
    return rows ? platform::Status{} : platform::Status{rows.error()};
}

void KeepTableAhead(int16_t& block, int16_t& last)
{
    // Counted wide: a block near the top of the 16-bit range must not wrap round.
    const int32_t wanted = int32_t{block} + Link().TableLookAhead;
    if (wanted <= last) return;
    const int16_t active = ProgramSlots().ActiveSlot;
    const auto upTo = static_cast<int16_t>(std::min<int32_t>(wanted, Slot(active).TableRowCount));
    (void)DownloadTable(active, last, upTo, true);
}

void RewindTable()
{
    const int16_t active = ProgramSlots().ActiveSlot;
    if (Slot(active).Loaded) SendFirstRows(active, true);
}

void SendBatchCounters(const BatchCounters& counters)
{
    SendLocked({"VR(82)=" + LongToText(counters.PartsPerSheet), "VR(83)=" + LongToText(counters.PartsRequired),
                "VR(84)=" + LongToText(counters.SheetsRequired), "VR(85)=" + LongToText(counters.CompletedSheets)});
}

void SendStationOffsets(int16_t& slot)
{
    (void)slot;
    const StationRecord& station = MachineState().ActiveStation;
    SendLocked({"M848=" + FormatNumber(station.A, -1), "M849=" + FormatNumber(station.B, -1),
                "M850=" + FormatNumber(station.C, -1)});
}

void LinkSlotRestore::Download(const std::string& command) { sys::Download(command); }

void LinkSlotRestore::SendFirstTableRows(int16_t slot)
{
    SendFirstRows(slot, false);
}

void LinkSlotRestore::SendStationOffsets(int16_t slot) { sys::SendStationOffsets(slot); }

void LinkSlotRestore::SendBatchCounters(const BatchCounters& counters) { sys::SendBatchCounters(counters); }

void LinkSlotRestore::SlotsRestored(int16_t activeSlot)
{
    LinkHook().RefreshRunningView();
    PressActiveSlotButton(activeSlot);
}

} // namespace cordalis::sys
