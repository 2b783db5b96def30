#pragma once
// The simulated motion controller: its variables and a stand-in for the program it runs.
//
// Variables: VR(0) to VR(1023), TABLE(0) to TABLE(15999), the axis values MPOS, DPOS,
// ENDMOVE and FE of axes 0 to 31, M848 to M850, the outputs OP(n) and every parameter a
// command line assigns (UNITS AXIS(0)=..., as parameter files send them). All start at 0
// but VR(68) and VR(98), the feed override, which start at 100.
//
// The controller's program, as simulated here:
// - VR(19) is the status word. The program keeps bit 14 (running), bit 15 (cycle start held)
//   and bit 21 (profiling); the front end or a script may set any bit (rollers 17, feed hold
//   11, warning 12, error 13).
// - VR(91) names the slot whose table runs: 1 reads TABLE from 500 and goes back to 500
//   before a row that would start above 700; 2 does the same from 750 with 950. VR(91)=3
//   makes the program wait for a restart.
// - Cycle start (the script's "start", or SIGUSR1) holds bit 15 for the press time. With
//   VR(91) 1 or 2 the cycle starts: bit 14 is set and the rows run from the slot's first
//   index, block 1 first, whatever that index holds. A row of a later block that the stream
//   wrote there is run as block 1, noted "cycle start: slot s from block 1 at TABLE(i), which
//   holds block K's row"; a row read before, or none, stalls the cycle at once (below). With VR(91)=3, bit 14 is set and the
//   program waits for the start command "B" slot [fraction] "R" (the block is the fraction
//   times 100000; block 0 is block 1), then goes on from that block where the slot's table,
//   as written (below), holds it.
//   While a program-stop row or feed hold (bit 11) holds the cycle, cycle start resumes it
//   and clears feed hold. With the error bit set, cycle start does nothing.
// - Each slot's table as written: the program follows the rows written into a slot's ring as
//   one stream, laid out as the front end's table builder lays it out. It keeps the cursor
//   (where the next row must start; above the limit it goes back to the first index), the
//   number of the next block, whether the next row is the second row of a settings block, and
//   the head's point after the rows so far: (0, 0) at the stream's start, the first two values
//   of a row of code 0, 1 (a line's end) or 9, the arc's end relative to its start for codes 2
//   and 3; other rows leave it. A row written at the slot's first index starts a new stream at
//   block 1 (a load, a slot switch, a rewind after a cycle, an emptied slot's end row), unless
//   the stream has just wrapped there and has no end row yet: then it is the next row, but
//   for the row that began the stream, which may begin it again (the same program sent from
//   its start) or come round again at the wrap; the rows after it decide, a new stream when
//   the next two are the stream's second and third rows again; a row written at
//   the cursor is the stream's next block, or the second row of its settings block; a row of
//   the stream written again where it stands, with the same values, is that row sent again
//   (a reply lost on the way, rows sent twice) and changes nothing; a row written anywhere
//   else in the ring is noted "row out of order at TABLE(i): expected TABLE(j)" and the table
//   is unknown until the next stream starts. Writes outside both rings (the restart program's
//   "TABLE (37,-999)") change nothing here. For every block of the stream the program keeps
//   the index of its first row and the point where it starts, and for every index of the ring
//   the block that wrote there last, so that it can tell a block whose rows were overwritten.
// - A restart from block B of slot s runs what the table holds where B's rows were written, as
//   a real controller would. It is refused, the cycle ending without a sheet, with one of the
//   notes "restart block B: the table of slot s is not known", "restart block B not in the
//   table: rows written up to block K" or "stale row of block B at TABLE(i): overwritten by
//   block K". From beyond the end row (block E) it notes "restart block B past the end: the
//   table ends at block E" and the cycle ends as at the end row. Otherwise it notes "restart:
//   slot s from block B at TABLE(i)" and the head first moves with the laser off (bit 21
//   clear, VR(25) 0, VR(81) still what it held) in a straight line from where it stands to
//   where block B starts, in one row time ("restart move to X,Y" with trace on; no move from
//   block 1 or when the head stands there already). Then the rows run from TABLE(i) as in
//   any cycle; from the end row's own block the end row ends the cycle at once.
// - Rows are read as the front end builds them: the first value is the row code (0 move,
//   stop, dwell, load position and clamps: 7 values; 1 line: 7; 2 and 3 arcs: 8; 4 settings:
//   2; 5 settings: 7 followed by a second row of 6; 9 others: 7; -999 the end). Each row
//   takes the row time. VR(81) is the number of the block being executed: every row is a
//   block of its own but for a settings row of code 5 and its second row, which are one block
//   (block n is record n + 1 of the block file the table was built from). It is the
//   program's own variable and changes only when a block starts to run: a cycle start or a
//   restart's start command leaves it as it was until the run's first block runs (not
//   during a restart's move), and a stop, a refused restart or a fault leaves it where it
//   stood. Only a completed cycle sets it to 0, and not even that with keepBlockAtEnd.
// - A row runs only when it has been written since the program last read its index; until
//   then the program waits with bit 14 still set, and notes the row once: "starved" when
//   nothing was ever written there, "stale" when what is there is left over from the last
//   pass of the ring (a real controller would run it). A front end that falls behind
//   therefore shows as a stall and a note, never as old rows run a second time.
// - A row that runs where the slot's stream, as written, does not have that block's row is
//   noted "foreign row of block B at TABLE(i): ..." with what put it there: a later block of
//   the stream that overwrote it, or a write from before the stream last started at the
//   slot's first index (rows a restart left in the ring beyond the first rows sent again),
//   then the TABLE line. It runs all the same, as a real controller would run it as block B.
// - With trace on, every row run is noted as "run block B: " and the TABLE line that wrote
//   it, so that a test can see every row run once and in order.
// - The end row ends the cycle: bits 14 and 21 fall, VR(81) becomes 0 (unless kept) and
//   VR(85), the completed sheets, counts one up. An unknown row code sets the error bit and
//   ends the cycle.
// - Every row starts where the row before left the axes. During a row X and Y move evenly to
//   its end point: in a straight line for a move (code 0, the point absolute) and a line
//   (code 1, its end absolute); along the arc for codes 2 (clockwise: the angle falls) and
//   3 (counter-clockwise: it grows), whose end and centre are given relative to the start
//   (an arc that ends where it starts is a whole circle). At the row's end the axes stand on
//   its end point, so the head's trace follows the cut. VR(25) shows the row's feed, bit 21
//   is set for line and arc rows and VR(52) counts the seconds of the cycle. A stop row
//   (code 0 with -1 as its fifth value) holds the cycle after it has run.
// - The clock: by default the machine runs by the wall clock, as a real one does, and a front
//   end that falls behind starves it. With a stepped clock (stepMs above 0) the machine's time
//   moves stepMs with every line received on the serial side and stands still between lines,
//   so rows run in lock-step with the exchanges whatever the load of the computer: a front end
//   then starves the controller only by sending too few rows for the exchanges it makes.
// - The command word VR(48): 10 to 13 reference all, X, Y, the third axis (to 0); 15 moves
//   to VR(22), VR(23), VR(95); 17 and 18 go to the load positions VR(86), VR(87) and VR(88),
//   VR(89); 19 to 22 jog X+, X-, Y+, Y-: one step of VR(12) when VR(11) is 1, otherwise at
//   VR(10) units a minute until VR(48)=0. Ignored while a cycle runs.
// - A write of VR(68), the feed override request, becomes the feed override VR(98).
// - Positions are reported in counts: X and Y in units times VR(59) (1 when VR(59) is 0),
//   the third axis (4) in units.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "expression.h"

namespace cordalis::sim {

struct ControllerOptions {
    int64_t rowMs = 200;    // time of one table row
    int64_t pressMs = 300;  // how long cycle start stays held
    bool traceRows = false; // note every row run
    bool keepBlockAtEnd = false; // VR(81) stays at the last block run after a completed cycle
    int64_t stepMs = 0;     // above 0: the machine's clock moves this much per line received
};

class Controller {
public:
    static constexpr int kVrCount = 1024;
    static constexpr int kTableSize = 16000;
    static constexpr int kAxisCount = 32;

    // Status word bits kept or read by the program.
    static constexpr int64_t kFeedHold = 0x800;
    static constexpr int64_t kError = 0x2000;
    static constexpr int64_t kRunning = 0x4000;
    static constexpr int64_t kCycleStart = 0x8000;
    static constexpr int64_t kProfiling = 0x200000;

    explicit Controller(ControllerOptions options = {});

    // Receives the program's notes (cycle start and end, stalls, faults).
    void SetNotify(std::function<void(const std::string&)> notify) { notify_ = std::move(notify); }

    struct Result {
        bool ok = true;
        bool hasValue = false;
        double value = 0;
        std::string error;
    };
    // Runs one command line at the time now (ms).
    Result Run(const std::string& line, int64_t now);
    // A line arrived on the serial side: with a stepped clock the machine runs one step on.
    void LineReceived();

    // Holds cycle start for holdMs (the press time when negative).
    void PressCycleStart(int64_t now, int64_t holdMs = -1);
    // Ends a cycle at once, as a stop on the machine would.
    void Abort(int64_t now);
    // Lets the machine run until now (on the wall clock; a stepped clock ignores it).
    void Advance(int64_t now);
    // Whether anything changes with the wall clock alone (rows running, a held button, a jog).
    bool Busy() const;

    double Vr(int n) const { return vr_[static_cast<std::size_t>(n)]; }
    double Table(int i) const { return table_[static_cast<std::size_t>(i)]; }
    // Position of an axis in units.
    double Position(int axis) const { return pos_[static_cast<std::size_t>(axis)]; }
    bool CycleRunning() const { return cycle_ != Cycle::Idle; }

private:
    enum class Cycle { Idle, Running, Held, AwaitStart };

    // One block of a slot's stream of rows.
    struct StreamBlock {
        int index = 0, length = 0;             // its first row
        int tailIndex = -1, tailLength = 0;    // the second row of a settings block
        double x = 0, y = 0;                   // where the head stands when it starts
        std::string line, tailLine;            // the TABLE lines of its rows
    };
    // A slot's table as written (see the head of this file).
    struct Layout {
        int base = 500, limit = 700;
        bool known = false;
        int cursor = 500;
        bool tailNext = false;
        int endBlock = 0;                      // the end row's block; 0 before it is written
        double x = 0, y = 0;                   // the head's point after the rows so far
        std::vector<StreamBlock> blocks;       // block n at n - 1
        std::vector<int> writer;               // per index from base: the block that wrote there last, 0 none
        std::string firstLine;                 // the TABLE line that began the stream
        int RingEnd() const { return limit + 8; }  // a row starting at the limit may run up to here
    };

    bool Stepped() const { return options_.stepMs > 0; }
    // The machine's time for a wall-clock time.
    int64_t Time(int64_t now) const { return Stepped() ? clock_ : now; }
    void RunUntil(int64_t now);
    bool Read(const Reference& ref, double& value, std::string& error) const;
    Result Assign(const Reference& ref, double value, int64_t now);
    void AfterVrWrite(int n, int64_t now);
    void CommandWord(int64_t command);
    void TableWrite(const std::vector<double>& args, const std::string& line, Result& result);
    // A row written at the index, values from its first on: the stream of its slot follows it.
    void FollowStream(int index, const double* values, int count, const std::string& line);
    // Whether the row is one the stream put at the index, with the same values, sent again.
    bool RowAgain(const Layout& t, int index, const double* values, int count) const;
    // The row becomes the stream's next one.
    static void PlaceRow(Layout& t, int index, const double* values, int count, const std::string& line);
    // The TABLE line of the stream's k-th row (from 1); empty when it has none.
    static std::string RowLine(const Layout& t, int k);
    void StartRestart(int slot, int block, int64_t now);
    // Why a restart from the block cannot run, "" when it can; past the end counts as complete.
    std::string RestartRefusal(int slot, int block, bool& complete) const;
    // The cycle runs from the row at the index, which belongs to the block.
    void StartCycle(int slot, int index, int block, int64_t now);
    // The row in hand becomes a straight move with the laser off to the point.
    void StartMoveTo(double x, double y);
    bool StartRow();
    // The block that the next row to be read belongs to.
    int BlockOfNextRow() const;
    // A row the program has to run that was not written since the ring last passed it.
    void NoteMissingRow(int index, const std::string& what);
    // The row about to run is not the one the slot's stream put there for its block (see the
    // head of this file): noted, and run all the same, as a real controller would.
    void NoteForeignRow() const;
    void FinishRow();
    // The row in hand is an arc about the centre, from its start to its end (degrees).
    void StartArc(bool counterClockwise, double centreX, double centreY);
    // The axes at the fraction f of the row in hand's motion.
    void PlaceAlongRow(double f);
    void EndCycle(bool completed, const std::string& why);
    void MoveTo(double x, double y);
    double Scale(int axis) const;
    int64_t Status() const;
    void SetStatusBits(int64_t bits, bool on);
    void Note(const std::string& text) const;

    ControllerOptions options_;
    std::function<void(const std::string&)> notify_;
    std::array<double, kVrCount> vr_{};
    std::vector<double> table_;
    std::vector<bool> fresh_;                  // written since the program last read it
    std::vector<bool> written_;                // written at all
    std::vector<std::string> lineAt_;          // the TABLE line whose first value is here
    std::array<double, kAxisCount> pos_{};     // units
    std::array<double, kAxisCount> target_{};  // units
    std::map<std::string, double> params_;     // assigned parameters by their written form
    std::map<int64_t, double> outputs_;
    std::array<Layout, 2> layouts_;
    // A row at the wrap that was the stream's first row again: the stream as it stood before,
    // kept until the next row tells a stream sent again from its start from the wrap.
    struct PendingRow {
        int index = 0;
        std::vector<double> values;
        std::string line;
    };
    struct PendingWrap {
        Layout before;
        std::vector<PendingRow> rows;   // written since, each the stream's row of its place again
    };
    // Rows that must repeat the stream's first ones before they are taken for it sent again:
    // a settings block (two rows) repeated in the program can come round at the wrap.
    static constexpr int kRowsToTellARewind = 3;
    std::array<std::optional<PendingWrap>, 2> pending_;

    int64_t last_ = 0;
    int64_t clock_ = 0;  // the stepped clock
    int64_t pressEnd_ = -1;

    // The cycle.
    Cycle cycle_ = Cycle::Idle;
    int base_ = 500, limit_ = 700;
    int index_ = 500;          // index of the next row to read
    int nextBlock_ = 1;        // number of the next block
    bool inRow_ = false;
    bool tailNext_ = false;    // the next row is the second row of a settings row
    bool stopAfterRow_ = false;
    bool stalled_ = false;
    int64_t rowElapsed_ = 0;
    int64_t cycleStart_ = 0;
    // The motion of the row in hand: a straight line from the start to the end, or an arc.
    double fromX_ = 0, fromY_ = 0, toX_ = 0, toY_ = 0;
    bool arc_ = false;
    double centreX_ = 0, centreY_ = 0, fromRadius_ = 0, toRadius_ = 0, fromAngle_ = 0, sweep_ = 0;
};

} // namespace cordalis::sim
