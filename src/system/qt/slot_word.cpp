#include "system/qt/slot_word.h"

#include "platform/module_resets.h"
#include "system/link_settings.h"
#include "system/program_slots.h"
#include "system/qt/library.h"
#include "system/qt/poll_cycle.h"
#include "system/qt/table_streaming.h"

namespace cordalis::sys {

namespace {

SlotWordState g_word;

} // namespace

SlotWordState& SlotWord() { return g_word; }

void ResetSlotWord() { g_word = SlotWordState{}; }

bool SendSlotWord(int16_t n)
{
    if (!Link().LinkEnabled) return false;
    if (!Download(SlotWordCommand(n))) return false;
    if (n == ProgramSlots().ActiveSlot) {
        // The slot's table has just been started afresh from its first rows.
        g_word.Due = false;
        g_word.FirstRowsDue = false;
    }
    return true;
}

CommandReply SendRestartWait()
{
    const CommandReply reply = SendCommand(RestartWaitCommand);
    if (reply != CommandReply::Refused) {
        g_word.RestartWaitSent = true;
        g_word.Due = false;
    }
    return reply;
}

CommandReply SendStartSlotWord()
{
    const CommandReply reply = SendCommand(SlotWordCommand(ProgramSlots().ActiveSlot));
    if (reply == CommandReply::Refused) return reply;
    // Taken, or perhaps not: the start command follows either way, and a word that may not
    // have reached the controller goes again at the following polls. The controller waits
    // until the start command has gone (RestartStarted).
    g_word.Due = reply == CommandReply::Unanswered;
    return reply;
}

ControllerWaits PutBackAfterRestart()
{
    TableStreamingState& streaming = TableStreaming();
    const bool rowsWent = streaming.RestartRowsWent;
    const bool waitSent = g_word.RestartWaitSent;
    // The look-ahead counts from where it did before the restart, unless the rows go back.
    RestartDropped();
    streaming.RestartRowsWent = false;
    g_word.RestartWaitSent = false;
    if (!Link().LinkEnabled || (!rowsWent && !waitSent)) return ControllerWaits::No;

    // No tick between the steps: a tick would send rows of its own on a ring half put back.
    HoldPollUntilRestartEnds();
    const int16_t active = ProgramSlots().ActiveSlot;
    if (rowsWent && Slot(active).Loaded) {
        StartTableAgain(active);
        g_word.FirstRowsDue = true;
    }
    if (waitSent) g_word.Due = true;
    (void)SendDueSlotWord();

    ControllerWaits waits = ControllerWaits::No;
    if (waitSent) {
        const int32_t status = GetRspnsLng("VR(19)");
        if (!Link().LastQueryGood)
            waits = ControllerWaits::Perhaps;
        else if ((status & StatusRunning) != 0)
            waits = ControllerWaits::Yes;
    }
    EndRestartRows();
    return waits;
}

bool SendDueSlotWord()
{
    if (!Link().LinkEnabled) {
        g_word.Due = false;
        g_word.FirstRowsDue = false;
    }
    if (!g_word.Due && !g_word.FirstRowsDue) return true;
    // Sent inside another exchange a line would only wait behind it, taken for unanswered.
    if (ExchangeInProgress()) return false;
    const int16_t active = ProgramSlots().ActiveSlot;
    if (g_word.FirstRowsDue) {
        // The word waits for them: with it a cycle start would run the ring as it stands.
        if (!SendFirstRowsDue(active, true)) return false;
        g_word.FirstRowsDue = false;
    }
    if (g_word.Due && Download(SlotWordCommand(active))) g_word.Due = false;
    return !g_word.Due;
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{QtLibraryResets(), &ResetSlotWord};

} // namespace cordalis::sys
