#pragma once
// The controller's slot word VR(91): the program slot whose table a cycle start runs ("VR(91)=1",
// "VR(91)=2"), or 3, which makes a cycle start wait for a restart's start command ("B" slot
// block "R"). Every line that sets it goes out from here: a load, a slot switch and start-up
// give the controller its slot; a restart tells it to wait, gives it the slot back at its
// start, and, when it ends without its start command, puts the controller back as it found it.
//
// A restart that ends without its start command may have left rows of its own in the slot's
// ring where the program's first rows belong, and the controller told to wait. It is put back
// in this order:
// - the program's first rows go back into the ring while "VR(91)=3" still holds, so a cycle
//   start pressed meanwhile only makes the controller wait;
// - then the slot word, never before those rows are back: a cycle start after it runs the
//   program whole from its first row;
// - then, when the controller had been told to wait, the status is read once: a machine that
//   runs took a press while it waited and now waits for a start command that will not come,
//   and one whose status cannot be read may; either way the cycle must be stopped.
// What the controller refuses or leaves unanswered on the way stays due and goes again at the
// following polls, before any other row: the first rows, then the word.
#include <cstdint>

#include "system/qt/controller_link.h"

namespace cordalis::sys {

struct SlotWordState {
    // "VR(91)=3" went for the restart under way (taken, or left unanswered and so perhaps
    // taken), and neither its start command has gone (RestartStarted) nor has it ended.
    bool RestartWaitSent = false;
    // The controller has not yet taken the active slot since it was told to wait: the slot word
    // goes again at every poll, before any row, until it is taken.
    bool Due = false;
    // The program's first rows are not all back in the active slot's ring since a restart put
    // rows of its own there: they go before the slot word.
    bool FirstRowsDue = false;
};

SlotWordState& SlotWord();
void ResetSlotWord();

// Slot n given to the controller, as a load, a slot switch and start-up do once the slot's
// first rows have gone. Taken for the active slot, nothing of an ended restart is due any
// more. True when taken; nothing while the link is off.
bool SendSlotWord(int16_t n);

// "VR(91)=3": the controller waits for a restart. Unless it refused the word, a slot word still
// due from an earlier restart is dropped: it would undo the wait.
CommandReply SendRestartWait();

// The slot word at a restart's start, right before the start command. Refused, the restart
// must not start; left unanswered, it may not have been carried out, so it is due (the start
// command goes all the same: the slot is the same one).
CommandReply SendStartSlotWord();

// Whether the controller waits for a start command after a restart that ended without one.
enum class ControllerWaits { No, Yes, Perhaps };

// A restart ends without its start command: the first rows back when rows of the restart went
// (TableStreamingState::RestartRowsWent), then the slot word when the controller was told to
// wait, then its status read once. Nothing when there is nothing to undo. From here on the poll
// may tick and its look-ahead counts from where the restart leaves it.
ControllerWaits PutBackAfterRestart();

// What an ended restart left due, sent again: the first rows, then the slot word. True when
// nothing is due any more.
bool SendDueSlotWord();

} // namespace cordalis::sys
