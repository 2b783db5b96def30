#pragma once
// The active slot and the streaming of its TABLE rows.
//
// The controller runs one of the two program slots, the active one, from numbered TABLE rows
// that it holds in a ring of a few dozen rows per slot. The rows are not sent at once: when a
// slot becomes active its first InitialTableRows rows go out, and while the program runs the
// poll keeps TableLookAhead rows ready beyond the block being executed. When a cycle ends the
// ring is rewound to the program's first rows, so that the next cycle starts from them.
//
// The look-ahead is counted in rows. The controller reports the block it executes (VR(81);
// block n is record n + 1 of the block file base "krw" the table was built from), and a block
// has one or two rows: the executing block stands for its own last row, the TableRow of its
// record. Rows go out TableLookAhead beyond that row, never past the slot's row count, and
// never so far that a row not yet executed would be overwritten in the slot's ring (indices
// 500-707 or 750-957). Both are read from the slot's files into a map when its first rows are
// sent, and kept until the slot is emptied.
//
// LastTableRow only passes rows the controller accepted: a row whose download fails stays the
// next one to send and goes again at the next poll. A row that cannot be read from the table
// file is reported (the comms question and Errors.txt), never skipped.
//
// A slot that is emptied after this run sent it rows (a refused load, a cleared slot) gets
// the end row at its first index ("TABLE(500,-999)", "TABLE(750,-999)"), so that a cycle
// start on it ends at once instead of running what the ring still holds.
//
// Besides the rows, a slot brings its own values to the controller: the slot number
// ("VR(91)="), its load point Y ("VR(87)="), the batch counters ("VR(82)=" to "VR(85)=") and,
// on machines that have them, the active station's offsets ("M848=" to "M850=").
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_result.h"
#include "system/program_slots.h"
#include "system/qt/controller_link.h"

namespace cordalis::sys {

// Where a slot's rows are: the last row of each block and the TABLE indices of each row.
struct SlotTableMap {
    struct Span {
        int16_t Index = 0;   // TABLE index of the row's first value
        int16_t Count = 0;   // values; 0 when the row is not a TABLE line
    };
    bool Loaded = false;
    bool Good = false;   // read whole from the slot's files
    std::vector<int16_t> BlockLastRow;   // [b - 1]: the TableRow of block b's record
    std::vector<Span> Rows;              // [r - 1]: row r
};

// Which block the look-ahead counts from. VR(81) is the controller program's own variable:
// nothing says it goes back to 0 when a cycle stops or ends, so while the machine stands it
// may still name the block where it stood, far from the rows the next start runs. While the
// machine stands (not running, or a restart waiting for its start command) no rows go out on
// VR(81): the look-ahead counts from the first block of the coming run (1 once the table was
// started again, the restart block once a restart's rows went). Once the run goes, the value
// VR(81) held while the machine stood is not taken until VR(81) first changes (a failed read
// is no change); until then the look-ahead still counts from the run's first block. So the
// rows the next start runs are never overwritten before they run, and a run that goes on
// before VR(81) tells of it still gets its rows.
struct RunStart {
    bool Anchored = false;        // VR(81) is not taken: the look-ahead counts from FirstBlock
    int16_t FirstBlock = 0;       // the coming run's first block; 0 when no run is prepared
    std::optional<int16_t> HeldBlock;  // VR(81) as last read while the machine stood
    bool RestartWaiting = false;  // a restart's rows went; its start command has not
    // Where the look-ahead counted from before the restart: back in force when the restart
    // ends without its start command and without rows of its own.
    bool SavedAnchored = false;
    int16_t SavedFirstBlock = 0;
};

struct TableStreamingState {
    // The highest row of the most recently sent slot's table that the controller holds; 0
    // before any.
    int16_t LastTableRow = 0;
    // Set only while code presses a slot button, whose click handler then does nothing.
    bool SlotButtonGuard = false;

    std::array<SlotTableMap, 3> Maps;     // [1] and [2]
    std::array<bool, 3> RowsSent{};       // this run has sent rows of the slot
    std::array<bool, 3> EndRowDue{};      // the slot was emptied and its end row is not yet in
    // The unreadable table row last reported (slot, row): one that stays unreadable is
    // reported once, not at every poll.
    int16_t ReportedSlot = 0;
    int32_t ReportedRow = 0;
    RunStart Run;
    // A restart's rows are going one at a time: the poll holds back until they are over, and
    // after a row or restart line the controller refused until the restart has ended
    // (RestartDropped).
    bool RestartRowsGoing = false;
    // Rows of a restart went to the controller (or may have) since its rows began: when it ends
    // without its start command the program's first rows go back into the ring.
    bool RestartRowsWent = false;
};

TableStreamingState& TableStreaming();
void ResetTableStreaming();

// Makes ClearProgramSlot tell the table streaming of an emptied slot (start-up installs it).
void InstallTableStreaming();

// Reads slot n's map from its block file (base "krw") and table file. A file that cannot be
// read comes back as an error; the map is then empty (the look-ahead falls back to counting
// one row a block, the ring to what is known).
platform::Status LoadTableMap(int16_t n);

// The row up to which rows should have gone out with the controller executing `block`:
// TableLookAhead rows beyond the block's last row, no further than the row count, and no row
// whose TABLE indices meet those of a row from the executing block's first row on. Never
// below `last`.
int16_t TableRowsDue(const SlotTableMap& map, int16_t block, int16_t last, int16_t lookAhead, int16_t rowCount);

// A slot's table from its start, as at a load and at the start-up restore: the map read
// afresh, LastTableRow 0 and the first InitialTableRows rows sent.
void StartSlotTable(int16_t n, bool busy);

// ClearProgramSlot has emptied slot n: its map goes, and when this run sent its rows the end
// row goes to the slot's first index (again at each poll until the controller takes it).
void SlotEmptied(int16_t n);

// Makes slot 2 (slot 2) or slot 1 (any other value) the active one. Refused without a word
// while the screens are locked, a screen that works on a slot is open or the main window is
// in its graphics modes; refused with "Can Not Change Program" / "While Machine Is Running !"
// while the machine runs. Otherwise the old slot's batch counters are read back and saved,
// the slot becomes active (its directory the program directory, Control.cfg rewritten, its
// plot shown), its first rows, slot number, load point, station offsets and batch counters go
// to the controller. In every case the slot button of the active slot ends up pressed.
void SelectActiveSlot(int16_t& slot);

// Sends rows last + 1 to upTo (no further than slot n's row count) of slot n's table file and
// advances `last` past each row the controller takes; the first row it refuses (or that does
// not reach it) ends the sending, and goes again at the next call. With busy the poll timer is
// paused meanwhile. Nothing while the link is off or an exchange is under way. A row that
// cannot be read is reported and comes back as an error; the rows before it are sent.
platform::Status DownloadTable(int16_t n, int16_t& last, int16_t upTo, bool busy);

// Once a poll: sends what an ended restart left due, the first rows and the slot word (nothing
// more while the controller has not taken them, slot_word.h), the end rows still due, then
// keeps the active slot's rows up to TableRowsDue for the executing block. A negative block
// sends no rows but the end rows.
void KeepTableAhead(int16_t& block, int16_t& last);

// The block the poll's look-ahead counts from (RunStart above), given this poll's VR(81),
// whether it was read, and whether the machine runs; -1 when no rows are due on any block.
int16_t LookAheadBlock(int16_t currentBlock, bool readGood, bool running);

// When a cycle has ended and the active slot holds a program: LastTableRow back to 0 and the
// first InitialTableRows rows sent again, as when the slot became active.
void RewindTable();

// Slot n's table starts again from its first row (LastTableRow 0, the next run from block 1);
// nothing is sent yet.
void StartTableAgain(int16_t n);
// Sends slot n's first InitialTableRows rows that the controller does not hold yet (from
// LastTableRow on); true when they are all in (or the link is off).
bool SendFirstRowsDue(int16_t n, bool busy);

// ---- a restart's rows ---------------------------------------------------------------------
//
// A restart goes on from a block somewhere in the program, and the controller runs whatever
// its ring holds where that block's rows belong. So before the start command the rows of the
// restarted run must be there: the slot's stream goes on, in order, from its last sent row up
// to the rows due with the restart block executing (TableRowsDue). Rows sent before that may
// have been overwritten since in the ring; when the restart block's own rows were sent before
// and a later row has met one of them, the stream starts again from the slot's first row (as
// the rewind after a cycle does) and goes on in order to the same point. This holds after a
// stopped or completed cycle and on a program of any length.

// The row the restart's stream goes on from: `last` while every row of `block` that went out
// is still where it was put, 0 (the slot's first row) when one may have been overwritten or
// the map does not say. A block past the program's last is its end row.
int16_t RestartStreamFrom(const SlotTableMap& map, int16_t block, int16_t last);

// The rows a restart sends before its start command. They are worked out and read from the
// slot's table file before the first one goes, with every row after them to the program's
// last, so that a file that cannot give them all refuses the restart with nothing sent; then they go one at a time, each a whole exchange,
// and the screens run between two of them (on a long program they take many seconds on a
// real line, and CANCEL must be heard while they go).
struct RestartRowPlan {
    int16_t Slot = 0;
    int16_t Block = 0;
    int16_t From = 0;   // the stream goes on after this row (0: from the slot's first row)
    std::vector<std::string> Rows;   // rows From + 1 on, as they are sent
    size_t Next = 0;                 // how many of them the controller has taken
    // Why the rows cannot be had (the slot's map or its table file); nothing goes then.
    std::string Error;
};

// Works out and reads the active slot's rows for a restart from `block`. Without a map of the
// slot's rows nobody can say which rows are the block's, and without every row from the
// restart block's first (or the first due, when that is earlier) to the program's last the run
// cannot go on to its end, also when no row is due: either refuses the restart
// (Error: "Row 761 is not in <path> (760 rows)", "Row 300 of <path> is not a table row", or
// why the file cannot be read). With the link off there are no rows.
RestartRowPlan PlanRestartRows(int16_t block);

// The restart's rows begin: the stream goes on from the plan's row, and from here until
// RestartStarted or RestartDropped the machine counts as standing and the look-ahead counts
// from the restart block. The poll holds back until the last row has gone (EndRestartRows):
// a tick between two rows would send them itself, out of the plan's order. True when the
// table no longer holds what it held before (the stream starts again from the first row).
bool BeginRestartRows(const RestartRowPlan& plan);

enum class RestartRowResult {
    Sent,      // the next row went; more may follow
    AllSent,   // nothing left to send
    Busy,      // an exchange is under way: the row waits for the next call
    Refused,   // the controller did not take the row (the link has said why)
};
// Sends the plan's next row and advances LastTableRow past it once the controller took it. A
// refused row keeps the poll held back until the restart has ended (PutBackAfterRestart).
RestartRowResult SendNextRestartRow(RestartRowPlan& plan);
// The restart's rows are over (all sent, refused or cancelled): the poll may tick again.
void EndRestartRows();
// The restart is ending (refused, cancelled): as after a refused row, the poll holds back until
// the controller has been put back (PutBackAfterRestart), or a tick could send the rest of the
// restart's rows itself.
void HoldPollUntilRestartEnds();

struct RestartRows {
    bool Sent = false;      // rows went out for the restart (a cancel then rewinds the table)
    bool Complete = true;   // every row due reached the controller (always, with the link off)
    // Why the rows could not be had (the slot's map or table file); nothing was sent then,
    // the restart cannot go on.
    std::string Error;
};
// The whole of the above at once, for a caller that has nothing to do between the rows.
RestartRows SendRestartRows(int16_t block);
// The restart's start command went: the run goes on from its block, and the controller waits
// no more.
void RestartStarted();
// The restart ended without its start command (cancelled, refused): the look-ahead counts
// from where it did before, unless the table is started again (StartTableAgain), and the poll
// may tick. PutBackAfterRestart (slot_word.h) calls it first.
void RestartDropped();

// Whether a TABLE command (as a restart program writes it, "TABLE (n,...)" with or without the
// blank) stores a value inside a slot's ring of table memory, where it could take the place of
// a row that is to run.
bool WritesIntoTableRing(const std::string& command);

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
