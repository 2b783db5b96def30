/*
 * Takes a program selection through checks, the processing road and the steps that make the slot
 * live. Nothing is changed until the checks have passed; from then on the slot counts as changed,
 * whatever the road answers. The Loading flag spans the road and the controller exchanges, and
 * turns away a second selection meanwhile.
 */
#include "files/base/program_loading.h"

#include "files/base/library.h"
#include "files/base/operator_names.h"
#include "files/base/scoped_flag.h"
#include "platform/file_system.h"
#include "plot/plot_drawing.h"
#include "system/link_settings.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/qt/controller_link.h"
#include "system/qt/poll_cycle.h"
#include "system/qt/slot_word.h"
#include "system/qt/table_streaming.h"
#include "system/screen_services.h"
#include "system/utility.h"

namespace cordalis::files {

namespace {

ProgramLoadingState g_loading;

void Tell(const std::string& message)
{
    sys::MessageBox().ShowWarning(message, sys::ButtonsOk, sys::IconWarning);
}

} // namespace

ProgramLoadingState& ProgramLoading()
{
    return g_loading;
}

void ResetProgramLoading()
{
    g_loading = ProgramLoadingState();
}

std::string SelectionRefusal(std::string_view directoryText, std::string_view programText)
{
    const std::string dir = sys::Trim(directoryText);
    const std::string prog = sys::Trim(programText);
    // Both names are checked before they are joined into paths, so a text with a separator in it
    // is refused before the disk is asked.
    if (!IsValidName(dir)) return InvalidDirectoryNameText;
    if (!IsValidName(prog)) return InvalidProgramNameText;
    if (!platform::IsDirectory(sys::Paths().DataRoot + dir)) return DirectoryMissingText;
    if (!platform::FileExists(sys::DirectoryPrefix(dir) + prog + ".prg")) return ProgramMissingText;
    if (sys::Poll().MachineRunning) return MachineRunningText;
    return {};
}

SelectOutcome SelectProgram(std::string_view directoryText, std::string_view programText)
{
    SelectOutcome outcome;
    // Returns the untouched outcome: not loaded, slot not changed, and no message shown.
    if (ProgramLoading().Loading) return outcome;

    outcome.Message = SelectionRefusal(directoryText, programText);
    if (!outcome.Message.empty()) {
        Tell(outcome.Message);
        return outcome;
    }

    // Set only after the checks; the destructor clears it on the refusal return as well as after a
    // load.
    const ScopedFlag loading(ProgramLoading().Loading);
    // Any active slot other than 2 counts as slot 1, so 0 also loads into slot 1.
    const int16_t n = sys::ProgramSlots().ActiveSlot == 2 ? 2 : 1;
    // Set before the road runs, because a refusal by the road still leaves the slot emptied.
    outcome.SlotChanged = true;
    outcome.Road = processing::LoadProgramIntoSlot(n, sys::Trim(directoryText), sys::Trim(programText));
    if (outcome.Road.Refused) {
        // The road has emptied the slot already.
        outcome.Message = outcome.Road.RefusalText;
        Tell(outcome.Message);
        return outcome;
    }
    MakeSlotLive(n);
    outcome.Loaded = true;
    return outcome;
}

void MakeSlotLive(int16_t n)
{
    sys::ProgramSlot& slot = sys::Slot(n);
    slot.Loaded = true;
    sys::PollState& poll = sys::Poll();
    poll.ShownBlock = -1;
    poll.ShownSlot = n;

    sys::MainWindowView().SetProgramButtonCaption(n, sys::SlotButtonCaption(n));
    // The zoom is dropped before the redraw; the other way round the new program would be drawn
    // with the old program's zoom.
    plot::ViewZoomed(n) = false;
    sys::PlotView().RedrawPlot(n);

    // A table file that cannot be read is reported; the slot is loaded all the same. The slot
    // word goes once the new program's first rows are in, and takes the place of one an ended
    // restart left due.
    sys::StartSlotTable(n, true);
    (void)sys::SendSlotWord(n);
    sys::Download("VR(87)=" + sys::FormatNumber(slot.LoadPointY, 2));
    if (sys::MachineState().Settings.MachineTypeDigit > 0) {
        int16_t station = n;
        sys::SendStationOffsets(station);
    }
    sys::SendBatchCounters(slot.Counters);
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{BaseLibraryResets(), &ResetProgramLoading};

} // namespace cordalis::files
