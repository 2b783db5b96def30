#pragma once
// The active slot and the streaming of its TABLE rows.
//
// The controller runs one of the two program slots, the active one, from numbered TABLE rows
// that it holds in a ring of a few dozen rows per slot. The rows are not sent at once: when a
// slot becomes active its first InitialTableRows rows go out, and while the program runs the
// poll keeps TableLookAhead rows ready beyond the block being executed. When a cycle ends the
// ring is rewound to the program's first rows, so that the next cycle starts from them.
//
// Besides the rows, a slot brings its own values to the controller: the slot number
// ("VR(91)="), its load point Y ("VR(87)="), the batch counters ("VR(82)=" to "VR(85)=") and,
// on machines that have them, the active station's offsets ("M848=" to "M850=").
#include <cstdint>

#include "platform/file_result.h"
#include "system/program_slots.h"

namespace cordalis::sys {

struct TableStreamingState {
    // The highest row of the most recently sent slot's table that the controller holds; 0
    // before any.
    int16_t LastTableRow = 0;
    // Set only while code presses a slot button, whose click handler then does nothing.
    bool SlotButtonGuard = false;
};

TableStreamingState& TableStreaming();
void ResetTableStreaming();

// Makes slot 2 (slot 2) or slot 1 (any other value) the active one. Refused without a word
// while the screens are locked, a screen that works on a slot is open or the main window is
// in its graphics modes; refused with "Can Not Change Program" / "While Machine Is Running !"
// while the machine runs. Otherwise the old slot's batch counters are read back and saved,
// the slot becomes active (its directory the program directory, Control.cfg rewritten, its
// plot shown), its first rows, slot number, load point, station offsets and batch counters go
// to the controller. In every case the slot button of the active slot ends up pressed.
void SelectActiveSlot(int16_t& slot);

// Sends rows last + 1 to upTo (no further than slot n's row count) of slot n's table file and
// advances `last`; with busy the poll timer is paused meanwhile. Nothing while the link is
// off. A table file that cannot be read comes back as an error, with nothing sent and `last`
// unchanged.
platform::Status DownloadTable(int16_t n, int16_t& last, int16_t upTo, bool busy);

// Once a poll: keeps TableLookAhead rows of the active slot beyond the executing block.
void KeepTableAhead(int16_t& block, int16_t& last);

// When a cycle has ended and the active slot holds a program: LastTableRow back to 0 and the
// first InitialTableRows rows sent again, as when the slot became active.
void RewindTable();

// "VR(82)=" to "VR(85)=" with the first four counters (sheets to go stays on this side), with
// the screens locked and polling paused. Nothing while the link is off.
void SendBatchCounters(const BatchCounters& counters);

// "M848=", "M849=" and "M850=" with the active station's a, b and c, locked like the
// counters. Nothing while the link is off. The slot is not used.
void SendStationOffsets(int16_t& slot);

// The controller side of the start-up restore of the program slots.
class LinkSlotRestore : public SlotRestoreLink {
public:
    void Download(const std::string& command) override;
    void SendFirstTableRows(int16_t slot) override;
    void SendStationOffsets(int16_t slot) override;
    void SendBatchCounters(const BatchCounters& counters) override;
    void SlotsRestored(int16_t activeSlot) override;
};

} // namespace cordalis::sys
