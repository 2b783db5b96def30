// The simulated controller's restart from a block: it finds the block where the slot's stream
// of rows put it (across the ring's wrap, after a rewind), refuses a block it cannot run, and
// moves the head to the block's start before its rows run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller.h"
#include "table_lines.h"

using cordalis::sim::Controller;
using cordalis::test::End;
using cordalis::test::Move;
using cordalis::test::TableLines;

namespace {

using Lines = std::vector<std::string>;

Lines Join(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Slot 1: a move to (10, 20), a line to (50, 20), a half circle counter-clockwise to (50, 40),
// a settings block of two rows, a quarter clockwise to (40, 30), a line to (40, 0), the end.
const Lines kRows = {
    "TABLE(500,0,10,20,0,0,1000,0)",       // block 1
    "TABLE(507,1,50,20,0,0,1000,0)",       // block 2
    "TABLE(514,3,0,20,0,10,0,1000,0)",     // block 3
    "TABLE(522,5,1,2,3,4,5,6)",            // block 4
    "TABLE(529,8,0,1,2,3,0)",              // block 4, second row
    "TABLE(535,2,-10,-10,0,-10,0,1000,0)", // block 5
    "TABLE(543,1,40,0,0,0,1000,0)",        // block 6
    "TABLE(550,-999)",                     // block 7
};

// Moves to (k, 0) as blocks 1 to `count` of slot 1, the ring wrapping after block 29.
Lines Moves(int count)
{
    std::vector<std::vector<double>> rows;
    for (int k = 1; k <= count; ++k) rows.push_back(Move(k, 0));
    return TableLines(1, rows);
}

const std::string kWait = "cycle start: waiting for the restart command";
const std::string kRefused = "cycle ended: no restart";
const std::string kComplete = "cycle complete: end row";

std::string Ran(const std::string& line) { return "run block " + line; }

// The controller given the lines, cycle start pressed with VR(91)=3 and let go, the slot set:
// waiting for the start command. 20 ms a row, every row traced.
struct Restart {
    Restart(const Lines& written, char slot)
    {
        controller.SetNotify([this](const std::string& note) { notes.push_back(note); });
        for (const std::string& line : written) EXPECT_TRUE(controller.Run(line, now).ok) << line;
        EXPECT_TRUE(controller.Run("VR(91)=3", now).ok);
        controller.PressCycleStart(now);
        EXPECT_TRUE(controller.Run(std::string("VR(91)=") + slot, now += 100).ok);
    }
    void Command(const std::string& command) { EXPECT_TRUE(controller.Run(command, now).ok); }
    Controller controller{{.rowMs = 20, .pressMs = 50, .traceRows = true}};
    int64_t now = 0;
    Lines notes;
};

struct Case {
    const char* what;
    Lines written;
    const char* command;
    Lines notes;   // every note, in order
};

TEST(ControllerSimRestart, GoesOnFromTheBlockWhereTheStreamPutIt)
{
    const Lines wrapped = Join({Moves(31), {"TABLE(514,-999)"}});   // 30 at 500, 31 at 507, the end at 514
    // The settings block of rows 1 and 2 again after a lap: its rows land where the first
    // block's did, with the same values, and are the stream's next rows all the same.
    Lines settingsTwice = {"TABLE(500,5,1,2,3,4,5,6)", "TABLE(507,8,0,1,2,3,0)"};   // block 1
    for (int k = 1; k <= 27; ++k)   // blocks 2 to 28: moves to (k, 0) at 513 to 695
        settingsTwice.push_back("TABLE(" + std::to_string(506 + 7 * k) + ",0," + std::to_string(k) + ",0,0,0,1000,0)");
    settingsTwice = Join({settingsTwice, {"TABLE(500,5,1,2,3,4,5,6)", "TABLE(507,8,0,1,2,3,0)",   // block 29
                                          "TABLE(513,1,7,7,0,0,1000,0)", "TABLE(520,-999)"}});
    const Lines settingsOverTheWrap = Join({Moves(28),             // 28 at 689
                                            {"TABLE(696,5,1,2,3,4,5,6)", "TABLE(500,8,0,1,2,3,0)",
                                             "TABLE(506,1,99,5,0,0,1000,0)", "TABLE(513,-999)"}});
    const Lines rewound = {"TABLE(500,0,1,0,0,0,1000,0)", "TABLE(507,0,2,0,0,0,1000,0)",
                           "TABLE(514,0,3,0,0,0,1000,0)", "TABLE(521,0,4,0,0,0,1000,0)",
                           "TABLE(528,-999)",
                           "TABLE(500,0,5,5,0,0,1000,0)", "TABLE(507,0,6,6,0,0,1000,0)",
                           "TABLE(514,0,7,7,0,0,1000,0)", "TABLE(521,-999)"};
    const Lines slot2 = {"TABLE(750,0,3,4,0,0,1000,0)", kRows[0], "TABLE(757,1,6,8,0,0,1000,0)", kRows[1],
                         "TABLE(764,-999)"};
    const Lines outOfOrder = {kRows[0], kRows[1], "TABLE(521,0,9,9,0,0,1000,0)"};
    // Block 3 sent again (its reply lost), then the rest; and blocks 2 and 3 sent once more
    // after blocks 4 and 5, as the front end may after start-up.
    const Lines again = Join({{kRows.begin(), kRows.begin() + 3}, {kRows[2]}, {kRows.begin() + 3, kRows.begin() + 6},
                              {kRows[1], kRows[2]}, {kRows.begin() + 6, kRows.end()}});
    // Rows 1 to 10 sent, then the stream sent again from its start, the old rows still in
    // place, and on past where it stood.
    const Lines rewoundInPlace = Join({Moves(10), Moves(12), {"TABLE(584,-999)"}});
    // A whole ring, the next row due at the first index: the stream sent again from its start
    // begins a new stream there, as a wrapped row would not.
    const Lines rewoundAtTheWrap = Join({Moves(29), Moves(3), {"TABLE(521,-999)"}});

    const Case cases[] = {
        {"after a line: from its end", Join({kRows, {"TABLE (37,-999)"}}), "B1.00003R",
         {kWait, "restart: slot 1 from block 3 at TABLE(514)", "restart move to 50,20", Ran("3: " + kRows[2]),
          Ran("4: " + kRows[3]), Ran("4: " + kRows[4]), Ran("5: " + kRows[5]), Ran("6: " + kRows[6]), kComplete}},
        {"after an arc and a settings block: from the arc's end", kRows, "B1.00005R",
         {kWait, "restart: slot 1 from block 5 at TABLE(535)", "restart move to 50,40", Ran("5: " + kRows[5]),
          Ran("6: " + kRows[6]), kComplete}},
        {"the head already there: no move", Join({{"VR(22)=50", "VR(23)=20", "VR(48)=15"}, kRows}), "B1.00003R",
         {kWait, "restart: slot 1 from block 3 at TABLE(514)", Ran("3: " + kRows[2]), Ran("4: " + kRows[3]),
          Ran("4: " + kRows[4]), Ran("5: " + kRows[5]), Ran("6: " + kRows[6]), kComplete}},
        {"block 0 is block 1: no move", kRows, "B1R",
         {kWait, "restart: slot 1 from block 1 at TABLE(500)", Ran("1: " + kRows[0]), Ran("2: " + kRows[1]),
          Ran("3: " + kRows[2]), Ran("4: " + kRows[3]), Ran("4: " + kRows[4]), Ran("5: " + kRows[5]),
          Ran("6: " + kRows[6]), kComplete}},
        {"the end row", kRows, "B1.00007R",
         {kWait, "restart: slot 1 from block 7 at TABLE(550)", "restart move to 40,0", kComplete}},
        {"past the end", kRows, "B1.00009R",
         {kWait, "restart block 9 past the end: the table ends at block 7", kComplete}},
        {"an emptied slot", Join({kRows, {"TABLE(500,-999)"}}), "B1.00003R",
         {kWait, "restart block 3 past the end: the table ends at block 1", kComplete}},
        {"never written", {kRows.begin(), kRows.begin() + 3}, "B1.00005R",
         {kWait, "restart block 5 not in the table: rows written up to block 3", kRefused}},
        {"nothing written", {}, "B1.00002R", {kWait, "restart block 2: the table of slot 1 is not known", kRefused}},
        {"overwritten after the wrap", wrapped, "B1.00002R",
         {kWait, "stale row of block 2 at TABLE(507): overwritten by block 31", kRefused}},
        {"overwritten in its first value only, by the end row", wrapped, "B1.00003R",
         {kWait, "stale row of block 3 at TABLE(514): overwritten by block 32", kRefused}},
        {"after the wrap", wrapped, "B1.00031R",
         {kWait, "restart: slot 1 from block 31 at TABLE(507)", "restart move to 30,0",
          Ran("31: TABLE(507,0,31,0,0,0,1000,0)"), kComplete}},
        {"a settings block split over the wrap", settingsOverTheWrap, "B1.00029R",
         {kWait, "restart: slot 1 from block 29 at TABLE(696)", "restart move to 28,0",
          Ran("29: TABLE(696,5,1,2,3,4,5,6)"), Ran("29: TABLE(500,8,0,1,2,3,0)"),
          Ran("30: TABLE(506,1,99,5,0,0,1000,0)"), kComplete}},
        {"the block after it", settingsOverTheWrap, "B1.00030R",
         {kWait, "restart: slot 1 from block 30 at TABLE(506)", "restart move to 28,0",
          Ran("30: TABLE(506,1,99,5,0,0,1000,0)"), kComplete}},
        {"the first block, under the settings block's second row", settingsOverTheWrap, "B1.00001R",
         {kWait, "stale row of block 1 at TABLE(500): overwritten by block 29", kRefused}},
        {"a rewind: the new stream's block", rewound, "B1.00003R",
         {kWait, "restart: slot 1 from block 3 at TABLE(514)", "restart move to 6,6",
          Ran("3: TABLE(514,0,7,7,0,0,1000,0)"), kComplete}},
        {"a rewind: the old stream's last block", rewound, "B1.00005R",
         {kWait, "restart block 5 past the end: the table ends at block 4", kComplete}},
        {"a row out of order", outOfOrder, "B1.00001R",
         {"row out of order at TABLE(521): expected TABLE(514)", kWait,
          "restart block 1: the table of slot 1 is not known", kRefused}},
        {"a new stream after a row out of order", Join({outOfOrder, {kRows[0], kRows[1], "TABLE(514,-999)"}}),
         "B1.00002R",
         {"row out of order at TABLE(521): expected TABLE(514)", kWait, "restart: slot 1 from block 2 at TABLE(507)",
          "restart move to 10,20", Ran("2: " + kRows[1]), kComplete}},
        {"a row sent again where it stands", again, "B1.00005R",
         {kWait, "restart: slot 1 from block 5 at TABLE(535)", "restart move to 50,40", Ran("5: " + kRows[5]),
          Ran("6: " + kRows[6]), kComplete}},
        {"a rewind when the ring has just come round", rewoundAtTheWrap, "B1.00003R",
         {kWait, "restart: slot 1 from block 3 at TABLE(514)", "restart move to 2,0",
          Ran("3: TABLE(514,0,3,0,0,0,1000,0)"), kComplete}},
        {"a settings block's rows again a lap later", settingsTwice, "B1.00030R",
         {kWait, "restart: slot 1 from block 30 at TABLE(513)", "restart move to 27,0",
          Ran("30: TABLE(513,1,7,7,0,0,1000,0)"), kComplete}},
        {"a rewind over rows still in place", rewoundInPlace, "B1.00012R",
         {kWait, "restart: slot 1 from block 12 at TABLE(577)", "restart move to 11,0",
          Ran("12: TABLE(577,0,12,0,0,0,1000,0)"), kComplete}},
        {"slot 2 beside slot 1", slot2, "B2.00002R",
         {kWait, "restart: slot 2 from block 2 at TABLE(757)", "restart move to 3,4",
          Ran("2: TABLE(757,1,6,8,0,0,1000,0)"), kComplete}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart r(c.written, c.command[1]);
        r.Command(c.command);
        r.controller.Advance(r.now += 1000);
        EXPECT_EQ(r.notes, c.notes);
        EXPECT_FALSE(r.controller.CycleRunning());
        const bool complete = c.notes.back() == kComplete;
        EXPECT_EQ(r.controller.Vr(85), complete ? 1 : 0) << "a sheet completes at the end row only";
        EXPECT_EQ(r.controller.Vr(19), 0);
    }
}

TEST(ControllerSimRestart, MovesToTheBlocksStartWithTheLaserOffInOneRowTime)
{
    struct Target {
        const char* command;
        int block;
        double x, y;   // where the block starts
    };
    for (const Target& m : {Target{"B1.00003R", 3, 50, 20}, Target{"B1.00005R", 5, 50, 40}}) {
        SCOPED_TRACE(m.command);
        // VR(81) left at 9 by whatever ran before.
        Restart r(Join({{"VR(25)=700", "VR(81)=9"}, kRows}), '1');
        r.Command(m.command);
        r.controller.Advance(r.now += 10);
        EXPECT_EQ(r.controller.Vr(19), Controller::kRunning) << "laser off";
        EXPECT_EQ(r.controller.Vr(81), 9) << "the move is no block: VR(81) is still what it was";
        EXPECT_EQ(r.controller.Vr(25), 0);
        EXPECT_DOUBLE_EQ(r.controller.Position(0), m.x / 2) << "half way from (0, 0)";
        EXPECT_DOUBLE_EQ(r.controller.Position(1), m.y / 2);
        r.controller.Advance(r.now += 10);
        EXPECT_NEAR(r.controller.Position(0), m.x, 1e-9) << "the block's row starts there";
        EXPECT_NEAR(r.controller.Position(1), m.y, 1e-9);
        EXPECT_EQ(r.controller.Vr(81), m.block);
        EXPECT_EQ(r.controller.Vr(19), Controller::kRunning + Controller::kProfiling) << "the block's arc cuts";
    }
}

} // namespace
