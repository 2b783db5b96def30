// The simulated controller: its command line, the program that runs the TABLE rows, its
// scripts, the pace of its line, and the program itself on a pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "controller.h"
#include "script.h"
#include "session.h"
#include "support/sim_process.h"
#include "table_lines.h"

using cordalis::sim::Controller;
using cordalis::sim::ControllerOptions;
using cordalis::sim::Rule;
using cordalis::sim::Session;
using cordalis::sim::SessionOptions;
using cordalis::test::End;
using cordalis::test::Move;
using cordalis::test::TableLines;

namespace {

// A controller and its serial side, driven with a clock of our own.
struct Bench {
    explicit Bench(std::vector<Rule> rules = {}, SessionOptions options = {}, ControllerOptions machine = {20, 50})
        : controller(machine), session(controller, std::move(rules), options)
    {
        session.onLine = [this](const std::string& line) { received.push_back(line); };
        controller.SetNotify([this](const std::string& note) { notes.push_back(note); });
    }
    // Whether a note starting with the text was made.
    bool Noted(const std::string& start) const
    {
        return std::any_of(notes.begin(), notes.end(), [&](const std::string& n) { return n.rfind(start, 0) == 0; });
    }

    // Sends a line at the current time and returns what is written back by then.
    std::string Ask(const std::string& line)
    {
        session.Receive(line + "\r", now);
        return Output();
    }
    std::string Output()
    {
        session.Advance(now);
        return session.TakeOutput(now);
    }
    double Value(const std::string& name)
    {
        const Controller::Result r = controller.Run("? " + name, now);
        EXPECT_TRUE(r.ok) << name << ": " << r.error;
        return r.value;
    }
    void RunUntil(int64_t t)
    {
        while (now < t) {
            now += 10;
            session.Advance(now);
        }
    }
    void Send(const std::vector<std::string>& lines, std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i < to && i < lines.size(); ++i)
            ASSERT_EQ(Ask(lines[i]), lines[i] + "\r\n>>");
    }

    int64_t now = 0;
    Controller controller;
    Session session;
    std::vector<std::string> received;
    std::vector<std::string> notes;
};

std::vector<Rule> Script(const std::string& text)
{
    std::vector<Rule> rules;
    std::string error;
    EXPECT_TRUE(cordalis::sim::ParseScript(text, rules, error)) << error;
    return rules;
}

} // namespace

TEST(ControllerSimCommands, AnswersAsTheController)
{
    Bench b;
    struct Case { const char* line; const char* answer; };
    const Case cases[] = {
        {"", "\r\n>>"},
        {"? VR(19)", "? VR(19)\r\n0.0000\r\n>>"},
        {"VR(18)=VR(18) OR 1", "VR(18)=VR(18) OR 1\r\n>>"},
        {"? VR(18)", "? VR(18)\r\n1.0000\r\n>>"},
        {"VR(18)=VR(18) OR 6", "VR(18)=VR(18) OR 6\r\n>>"},
        {"?VR(18)", "?VR(18)\r\n7.0000\r\n>>"},
        {"PRINT VR(18) AND 5", "PRINT VR(18) AND 5\r\n5.0000\r\n>>"},
        {"? 2+3*4-(1+1)/4", "? 2+3*4-(1+1)/4\r\n13.5000\r\n>>"},
        {"? -VR(18)*2", "? -VR(18)*2\r\n-14.0000\r\n>>"},
        {"VR(17)=VR(17)-32", "VR(17)=VR(17)-32\r\n>>"},
        {"? VR(17)", "? VR(17)\r\n-32.0000\r\n>>"},
        {"? VR(98)", "? VR(98)\r\n100.0000\r\n>>"},
        {"VR(68)=85", "VR(68)=85\r\n>>"},
        {"? VR(98)", "? VR(98)\r\n85.0000\r\n>>"},
        {"M849=-0.25", "M849=-0.25\r\n>>"},
        {"? M849", "? M849\r\n-0.2500\r\n>>"},
        {"UNITS AXIS(0)=1000", "UNITS AXIS(0)=1000\r\n>>"},
        {"? UNITS AXIS(0)", "? UNITS AXIS(0)\r\n1000.0000\r\n>>"},
        {"? MPOS AXIS(1)", "? MPOS AXIS(1)\r\n0.0000\r\n>>"},
        {"OP(8,VR(9))", "OP(8,VR(9))\r\n>>"},
        {"TABLE (37,-999)", "TABLE (37,-999)\r\n>>"},
        {"? TABLE(37)", "? TABLE(37)\r\n-999.0000\r\n>>"},
        {"? 1/0", "? 1/0\r\n%[Command Line] - Division by zero\r\n>>"},
        {"VR(=", "VR(=\r\n%[Command Line] - Syntax error\r\n>>"},
        {"? NOSUCH", "? NOSUCH\r\n%[Command Line] - Unknown parameter NOSUCH\r\n>>"},
        {"? VR(1024)", "? VR(1024)\r\n%[Command Line] - Index out of range\r\n>>"},
        {"TABLE(15999,1,2)", "TABLE(15999,1,2)\r\n%[Command Line] - Index out of range\r\n>>"},
        {"MPOS AXIS(0)=5", "MPOS AXIS(0)=5\r\n%[Command Line] - Parameter is read only\r\n>>"},
        {"VR(1)=#", "VR(1)=#\r\n%[Command Line] - Invalid character\r\n>>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(b.Ask(c.line), c.answer) << "line: " << c.line;
    EXPECT_EQ(b.received.size(), std::size(cases));
}

TEST(ControllerSimCommands, LineEndsAndChunks)
{
    Bench b;
    // A line may arrive in pieces; CR LF counts as one end; LF alone ends a line too.
    b.session.Receive("? VR", b.now);
    EXPECT_EQ(b.Output(), "");
    b.session.Receive("(98)\r\n? VR(19)\n", b.now);
    EXPECT_EQ(b.Output(), "? VR(98)\r\n100.0000\r\n>>? VR(19)\r\n0.0000\r\n>>");
    EXPECT_EQ(b.received, (std::vector<std::string>{"? VR(98)", "? VR(19)"}));
}

TEST(ControllerSimCommands, CommandWordMovesTheAxes)
{
    Bench b;
    b.Ask("VR(59)=100");
    b.Ask("VR(22)=12.5");
    b.Ask("VR(23)=-4");
    b.Ask("VR(48)=15");
    EXPECT_DOUBLE_EQ(b.Value("MPOS AXIS(0)"), 1250);
    EXPECT_DOUBLE_EQ(b.Value("MPOS AXIS(1)"), -400);
    b.Ask("VR(48)=11");
    EXPECT_DOUBLE_EQ(b.Value("MPOS AXIS(0)"), 0);
    // Step jog by VR(12), then continuous jog at VR(10) units a minute until VR(48)=0.
    b.Ask("VR(11)=1");
    b.Ask("VR(12)=2");
    b.Ask("VR(48)=21");
    EXPECT_DOUBLE_EQ(b.Value("MPOS AXIS(1)"), -200);
    b.Ask("VR(11)=0");
    b.Ask("VR(10)=600");
    b.Ask("VR(48)=20");
    b.RunUntil(b.now + 1000);
    b.Ask("VR(48)=0");
    b.RunUntil(b.now + 1000);
    EXPECT_NEAR(b.Value("MPOS AXIS(0)"), -1000, 1e-6);
}

TEST(ControllerSimTable, RunsRowsAndEndsTheCycle)
{
    Bench b({}, {}, ControllerOptions{.rowMs = 20, .pressMs = 50, .traceRows = true});
    const auto lines = TableLines(1, {Move(10, 20), {1, 10, 20, 0, 0, 1000, 0}, {3, 5, -5, 5, 0, 0, 1200, 0},
                                      {5, 1, 2, 3, 4, 5, 6}, {8, 0, 1, 2, 3, 0}, End()});
    b.Send(lines, 0, lines.size());
    b.Ask("VR(91)=1");
    b.session.Control("start", b.now);
    EXPECT_EQ(b.Value("VR(19)"), 0x4000 + 0x8000);
    EXPECT_EQ(b.Value("VR(81)"), 1);

    // 20 ms a row: row r runs from 20 (r - 1) to 20 r.
    b.RunUntil(30);
    EXPECT_EQ(b.Value("VR(81)"), 2);
    EXPECT_EQ(b.Value("VR(19)"), 0x4000 + 0x8000 + 0x200000) << "a line row profiles";
    b.RunUntil(50);
    EXPECT_EQ(b.Value("VR(81)"), 3);
    EXPECT_EQ(b.Value("VR(25)"), 1200);
    b.RunUntil(70);
    EXPECT_EQ(b.Value("VR(81)"), 4);
    EXPECT_DOUBLE_EQ(b.Value("MPOS AXIS(0)"), 15) << "the arc ended 5, -5 from its start";
    EXPECT_DOUBLE_EQ(b.Value("MPOS AXIS(1)"), 15);
    b.RunUntil(90);
    EXPECT_EQ(b.Value("VR(81)"), 4) << "the second settings row belongs to the settings block";
    EXPECT_EQ(b.Value("VR(19)"), 0x4000) << "no profiling, cycle start let go";
    b.RunUntil(110);
    EXPECT_EQ(b.Value("VR(19)"), 0);
    EXPECT_EQ(b.Value("VR(81)"), 0);
    EXPECT_EQ(b.Value("VR(85)"), 1);
    EXPECT_NEAR(b.Value("VR(52)"), 0.1, 1e-9);
    // Each row run is noted with its block and the line that wrote it.
    std::vector<std::string> runs;
    for (const std::string& note : b.notes)
        if (note.rfind("run ", 0) == 0) runs.push_back(note);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0], "run block 1: " + lines[0]);
    EXPECT_EQ(runs[3], "run block 4: " + lines[3]);
    EXPECT_EQ(runs[4], "run block 4: " + lines[4]);

    // The rows were read: a second start runs what the ring holds, a row run before, so the
    // cycle stands, running, until the rows are sent again.
    b.session.Control("start", b.now);
    b.RunUntil(b.now + 100);
    EXPECT_EQ(b.Value("VR(19)"), 0x4000);
    EXPECT_TRUE(b.Noted("stale row of block 1 at TABLE(500): waiting"));
    b.Send(lines, 0, lines.size());
    b.RunUntil(b.now + 10);
    EXPECT_EQ(b.Value("VR(81)"), 1);
    EXPECT_TRUE(b.Noted("block 1 arrived at TABLE(500)"));
}

TEST(ControllerSimTable, FollowsRowsStreamedThroughTheRing)
{
    // 60 moves and the end row: about twice round slot 2's ring. The front end keeps 15 rows
    // ahead of VR(81); each move's X is its row number, so the row in force is seen in ENDMOVE.
    Bench b;
    std::vector<std::vector<double>> rows;
    for (int i = 1; i <= 60; ++i)
        rows.push_back(i % 7 == 0 ? std::vector<double>{3, 1, 0, 0, 0, 0, 900, 0} : Move(i, 0));
    rows.push_back(End());
    const auto lines = TableLines(2, rows);
    EXPECT_EQ(lines[29], "TABLE(750,0,30,0,0,0,1000,0)") << "the ring wrapped";
    std::size_t last = 20;
    b.Send(lines, 0, last);
    b.Ask("VR(91)=2");
    b.session.Control("start", b.now);

    double shown = 0;
    while (b.Value("VR(19)") != 0 && b.now < 5000) {
        b.RunUntil(b.now + 10);
        const double block = b.Value("VR(81)");
        if (block == 0)
            break;
        if (block != shown) {
            EXPECT_EQ(block, shown + 1);
            const double x = b.Value("ENDMOVE AXIS(0)");
            if (static_cast<int>(block) % 7 != 0) {
                EXPECT_EQ(x, block) << "row " << block;
            }
            shown = block;
        }
        const std::size_t upTo = std::min(lines.size(), static_cast<std::size_t>(block) + 15);
        b.Send(lines, last, upTo);
        last = std::max(last, upTo);
    }
    EXPECT_EQ(shown, 60);
    EXPECT_EQ(b.Value("VR(19)"), 0);
    EXPECT_EQ(b.Value("VR(85)"), 1);
}

// Slot 1's table of 25 moves, one a millimetre along X, and the end row: the first 20 rows are
// sent, the slot chosen and the cycle started. The table's lines come back for sending the rest.
std::vector<std::string> StartTwentyFiveMoves(Bench& b)
{
    std::vector<std::vector<double>> rows;
    for (int i = 1; i <= 25; ++i)
        rows.push_back(Move(i, 0));
    rows.push_back(End());
    auto lines = TableLines(1, rows);
    b.Send(lines, 0, 20);
    b.Ask("VR(91)=1");
    b.session.Control("start", b.now);
    return lines;
}

TEST(ControllerSimTable, WaitsForARowThatHasNotBeenSent)
{
    Bench b;
    const auto lines = StartTwentyFiveMoves(b);
    b.RunUntil(1000);
    EXPECT_EQ(b.Value("VR(81)"), 20);
    EXPECT_EQ(b.Value("VR(19)"), 0x4000) << "still running";
    EXPECT_TRUE(b.Noted("starved row of block 21 at TABLE(640): waiting")) << "never written there";
    b.Send(lines, 20, lines.size());
    b.RunUntil(1200);
    EXPECT_EQ(b.Value("VR(19)"), 0);
    EXPECT_EQ(b.Value("MPOS AXIS(0)"), 25);
    EXPECT_FALSE(b.Noted("stale"));

    // The second pass: the ring still holds the last pass's rows past the first 20, which are
    // stale and are not run.
    b.Send(lines, 0, 20);
    b.session.Control("start", b.now);
    b.RunUntil(b.now + 1000);
    EXPECT_EQ(b.Value("VR(81)"), 20);
    EXPECT_TRUE(b.Noted("stale row of block 21 at TABLE(640): waiting"));
    EXPECT_EQ(b.Value("MPOS AXIS(0)"), 20);
}

// VR(81) is the program's own variable: only a block that starts to run changes it. A stop
// leaves it where it stood, a cycle start leaves it until the run's first block runs, and only
// a completed cycle clears it, unless the controller keeps it there too.
TEST(ControllerSimTable, TheExecutingBlockChangesOnlyWhenABlockRuns)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept after the end row" : "cleared by the end row");
        Bench b({}, {}, ControllerOptions{.rowMs = 20, .pressMs = 50, .keepBlockAtEnd = keep});
        const auto lines = StartTwentyFiveMoves(b);
        b.RunUntil(150);   // row r runs from 20 (r - 1) to 20 r
        EXPECT_EQ(b.Value("VR(81)"), 8);
        b.session.Control("stop", b.now);
        b.RunUntil(b.now + 100);
        EXPECT_EQ(b.Value("VR(19)"), 0);
        EXPECT_EQ(b.Value("VR(81)"), 8) << "a stop leaves it";

        // Row 1 has run already: the start stands at it, running, and VR(81) stays.
        b.session.Control("start 5", b.now);
        EXPECT_TRUE(b.Noted("stale row of block 1 at TABLE(500): waiting"));
        EXPECT_EQ(b.Value("VR(81)"), 8);
        b.RunUntil(b.now + 10);
        EXPECT_EQ(b.Value("VR(19)"), 0x4000) << "a press of 5 ms is let go by then";
        EXPECT_EQ(b.Value("VR(81)"), 8);
        b.Send(lines, 0, 20);
        b.RunUntil(b.now + 1);
        EXPECT_EQ(b.Value("VR(81)"), 1) << "block 1 runs once it is there";
        b.Send(lines, 20, lines.size());
        b.RunUntil(b.now + 1000);
        EXPECT_EQ(b.Value("VR(19)"), 0);
        EXPECT_EQ(b.Value("VR(85)"), 1);
        EXPECT_EQ(b.Value("VR(81)"), keep ? 25 : 0) << "the last block run, or cleared";
    }
}

TEST(ControllerSimTable, AxesFollowEachRowToItsEnd)
{
    // 20 ms a row from the start: a move, a line, a half circle counter-clockwise, three
    // quarters clockwise and a whole circle, each from where the row before ended.
    Bench b({}, {}, ControllerOptions{.rowMs = 20, .pressMs = 50});
    const auto lines = TableLines(1, {Move(10, 0), {1, 30, 0, 0, 0, 1000, 0}, {3, 0, 20, 0, 10, 0, 1000, 0},
                                      {2, -10, -10, 0, -10, 0, 1000, 0}, {3, 0, 0, 5, 0, 0, 1000, 0}, End()});
    b.Send(lines, 0, lines.size());
    b.Ask("VR(91)=1");
    b.session.Control("start", b.now);
    struct Point {
        double x, y;
    };
    const auto at = [&](int64_t t) {
        while (b.now < t)
            b.session.Advance(++b.now);
        return Point{b.Value("MPOS AXIS(0)"), b.Value("MPOS AXIS(1)")};
    };
    const double h = 10 * std::sqrt(0.5);
    // Mid-row: on the straight line or on the arc, half way round; at the row's end: its end.
    const struct {
        int64_t t;
        Point expected;
        const char* what;
    } checks[] = {
        {10, {5, 0}, "half way to the move's point"},       {20, {10, 0}, "the move's point"},
        {30, {20, 0}, "half way along the line"},           {40, {30, 0}, "the line's end"},
        {50, {40, 10}, "the half circle's middle"},         {60, {30, 20}, "the half circle's end"},
        {70, {30 + h, 10 - h}, "the clockwise arc's middle"}, {80, {20, 10}, "the clockwise arc's end"},
        {90, {30, 10}, "the whole circle's far side"},
    };
    for (const auto& c : checks) {
        const Point p = at(c.t);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.what << " at " << c.t << " ms";
        EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.what << " at " << c.t << " ms";
    }
    for (int64_t t = 91; t < 100; ++t) {
        const Point p = at(t);
        EXPECT_NEAR(std::hypot(p.x - 25, p.y - 10), 5, 1e-9) << "on the circle at " << t << " ms";
        EXPECT_GT(p.y, 10) << "on its upper half, past the far side";
    }
    const Point end = at(110);
    EXPECT_NEAR(end.x, 20, 1e-9);
    EXPECT_NEAR(end.y, 10, 1e-9);
    EXPECT_EQ(b.Value("VR(19)"), 0) << "the cycle ended";
}

TEST(ControllerSimTable, SteppedClockRunsWithTheLinesReceived)
{
    // 20 ms a row, 5 ms a line received: a row runs while four lines come in, and the wall
    // clock moves nothing, however long the front end takes between two lines.
    Bench b({}, {}, ControllerOptions{.rowMs = 20, .pressMs = 50, .traceRows = true, .stepMs = 5});
    const auto lines = StartTwentyFiveMoves(b);
    EXPECT_FALSE(b.controller.Busy()) << "nothing moves with the wall clock";
    b.RunUntil(10000);
    EXPECT_EQ(b.Value("VR(81)"), 1);
    EXPECT_EQ(b.Value("VR(19)"), 0x4000 + 0x8000) << "cycle start still held";
    for (int i = 0; i < 4; ++i)
        b.Ask("? VR(81)");
    EXPECT_EQ(b.Value("VR(81)"), 2);
    EXPECT_DOUBLE_EQ(b.Value("MPOS AXIS(0)"), 1);
    b.Ask("? VR(81)");
    b.Ask("? VR(81)");
    EXPECT_DOUBLE_EQ(b.Value("MPOS AXIS(0)"), 1.5) << "half way along the second row";
    EXPECT_EQ(b.Value("VR(19)"), 0x4000 + 0x8000);
    for (int i = 0; i < 4; ++i)
        b.Ask("? VR(81)");
    EXPECT_EQ(b.Value("VR(19)"), 0x4000) << "let go after 50 ms of lines";

    // Row 20 ends 80 lines after cycle start; the 21st is missing then, not before.
    for (int i = 0; i < 69; ++i)
        b.Ask("? VR(19)");
    EXPECT_EQ(b.Value("VR(81)"), 20);
    EXPECT_FALSE(b.Noted("starved"));
    b.Ask("? VR(19)");
    EXPECT_TRUE(b.Noted("starved row of block 21 at TABLE(640): waiting"));
    // The rows sent are lines too: the cycle runs to its end while they and a few more come in.
    b.Send(lines, 20, lines.size());
    for (int i = 0; i < 20 && b.Value("VR(19)") != 0; ++i)
        b.Ask("? VR(19)");
    EXPECT_EQ(b.Value("VR(19)"), 0);
    EXPECT_EQ(b.Value("MPOS AXIS(0)"), 25);
}

TEST(ControllerSimTable, StopRowFeedHoldAndAbort)
{
    Bench b;
    const auto lines = TableLines(1, {Move(1, 0), {0, 1, 0, 0, -1, 0, 0}, Move(2, 0), Move(3, 0), End()});
    b.Send(lines, 0, lines.size());
    b.Ask("VR(91)=1");
    b.session.Control("start", b.now);
    b.RunUntil(200);
    EXPECT_EQ(b.Value("VR(81)"), 2) << "held after the stop row";
    EXPECT_EQ(b.Value("VR(19)"), 0x4000);
    b.session.Control("start", b.now);
    b.RunUntil(b.now + 30);
    EXPECT_EQ(b.Value("VR(81)"), 4);
    b.Ask("VR(19)=VR(19) OR 2048");
    b.RunUntil(b.now + 200);
    EXPECT_EQ(b.Value("VR(81)"), 4) << "feed hold stops the rows";
    b.session.Control("start", b.now);
    EXPECT_EQ(b.Value("VR(19)"), 0x4000 + 0x8000) << "cycle start ends feed hold";
    b.session.Control("stop", b.now);
    EXPECT_EQ(b.Value("VR(19)"), 0x8000);
    EXPECT_EQ(b.Value("VR(85)"), 0) << "an aborted cycle completes no sheet";
}

TEST(ControllerSimTable, CycleStartNeedsRowsAndNoError)
{
    Bench b;
    b.Ask("VR(91)=1");
    b.session.Control("start", b.now);
    EXPECT_EQ(b.Value("VR(19)"), 0x4000 + 0x8000) << "nothing to run: the cycle waits for it";
    EXPECT_TRUE(b.Noted("starved row of block 1 at TABLE(500): waiting"));
    b.session.Control("stop", b.now);
    b.RunUntil(100);
    EXPECT_EQ(b.Value("VR(19)"), 0) << "the button is let go after the press time";
    b.Send(TableLines(1, {Move(1, 1), End()}), 0, 2);
    b.Ask("VR(19)=8192");
    b.session.Control("start", b.now);
    EXPECT_EQ(b.Value("VR(19)"), 8192 + 0x8000);
}

// A plain cycle start runs whatever the slot's first index holds. With 30 moves written and
// none run, rows 1 to 29 stand at 500, 507, ..., 696 and row 30 has wrapped to 500: the start
// runs row 30's move as block 1 and says so, and the head goes to X30.
TEST(ControllerSimTable, APlainStartRunsWhatTheRingHoldsAtItsFirstIndex)
{
    Bench b({}, {}, ControllerOptions{.rowMs = 20, .pressMs = 50, .traceRows = true});
    std::vector<std::vector<double>> rows;
    for (int i = 1; i <= 30; ++i) rows.push_back(Move(i, 0));
    const auto lines = TableLines(1, rows);
    ASSERT_EQ(lines[29], "TABLE(500,0,30,0,0,0,1000,0)");
    b.Send(lines, 0, lines.size());
    b.Ask("VR(91)=1");
    b.session.Control("start", b.now);
    EXPECT_TRUE(b.Noted("cycle start: slot 1 from block 1 at TABLE(500), which holds block 30's row"));
    EXPECT_TRUE(b.Noted("foreign row of block 1 at TABLE(500): the stream put block 30's row there: " + lines[29]));
    EXPECT_TRUE(b.Noted("run block 1: " + lines[29]));
    b.RunUntil(b.now + 20);
    EXPECT_EQ(b.Value("MPOS AXIS(0)"), 30);
}

// Rows left in the ring beyond a new stream's first rows are not the stream's: 25 moves to
// X101 ... X125 stand at 500 to 668, unrun, then a stream starts again at 500 with moves to X1,
// X2, X3. A plain start runs those three, then finds at 521 the move to X104 where block 4
// belongs: it runs it, as a real controller would, and says whose row it is.
TEST(ControllerSimTable, ARowLeftFromBeforeTheStreamIsNotedWhenItRuns)
{
    Bench b({}, {}, ControllerOptions{.rowMs = 20, .pressMs = 50, .traceRows = true});
    std::vector<std::vector<double>> left;
    for (int i = 101; i <= 125; ++i) left.push_back(Move(i, 0));
    const auto leftLines = TableLines(1, left);
    b.Send(leftLines, 0, leftLines.size());
    const auto lines = TableLines(1, {Move(1, 0), Move(2, 0), Move(3, 0)});
    b.Send(lines, 0, lines.size());
    b.Ask("VR(91)=1");
    b.session.Control("start", b.now);
    b.RunUntil(b.now + 50);
    EXPECT_FALSE(b.Noted("foreign")) << "blocks 1 to 3 are the stream's";
    EXPECT_TRUE(b.Noted("run block 3: " + lines[2]));
    b.RunUntil(b.now + 20);
    EXPECT_TRUE(b.Noted("foreign row of block 4 at TABLE(521): left in the ring before the stream began: " +
                        leftLines[3]));
    EXPECT_TRUE(b.Noted("run block 4: " + leftLines[3]));
}

TEST(ControllerSimTable, RestartWaitsForTheStartCommand)
{
    Bench b;
    const std::vector<std::string> rows = TableLines(1, {Move(1, 1), Move(2, 2), Move(3, 3), Move(4, 4), End()});
    b.Send(rows, 0, 2);
    b.Ask("VR(91)=3");
    b.session.Control("start", b.now);
    b.RunUntil(200);
    EXPECT_EQ(b.Value("VR(19)"), 0x4000) << "running, waiting for the start command";
    EXPECT_EQ(b.Value("VR(81)"), 0);
    // The front end sends the restart block's rows and those after it before the command.
    b.Send(rows, 2, 5);
    b.Ask("VR(91)=1");
    EXPECT_EQ(b.Ask("B1.00003R"), "B1.00003R\r\n>>");
    EXPECT_TRUE(b.Noted("restart: slot 1 from block 3 at TABLE(514)"));
    // 20 ms the move from (0, 0) to the end of block 2, then 20 ms each row.
    b.RunUntil(b.now + 10);
    EXPECT_EQ(b.Value("VR(81)"), 0) << "no block runs during the move";
    EXPECT_DOUBLE_EQ(b.Value("MPOS AXIS(0)"), 1) << "half way to block 2's point";
    b.RunUntil(b.now + 20);
    EXPECT_EQ(b.Value("VR(81)"), 3);
    b.RunUntil(b.now + 20);
    EXPECT_EQ(b.Value("VR(81)"), 4);
    EXPECT_EQ(b.Value("ENDMOVE AXIS(0)"), 4);
    b.RunUntil(b.now + 20);
    EXPECT_EQ(b.Value("VR(19)"), 0);
    EXPECT_TRUE(b.Noted("cycle complete: end row"));
    EXPECT_FALSE(b.Noted("starved"));

    // Without a fraction the program runs from its first block.
    b.Send(rows, 0, 5);
    b.Ask("VR(91)=3");
    b.session.Control("start", b.now);
    b.RunUntil(b.now + 100);
    b.Ask("VR(91)=1");
    b.Ask("B1R");
    b.RunUntil(b.now + 10);
    EXPECT_EQ(b.Value("VR(81)"), 1);
    EXPECT_TRUE(b.Noted("restart: slot 1 from block 1 at TABLE(500)"));
}

TEST(ControllerSimScript, ParsesRules)
{
    std::vector<Rule> rules;
    std::string error;
    ASSERT_TRUE(cordalis::sim::ParseScript("# a comment\r\n\r\nat 1500 set VR(19)=VR(19) OR 4096\n"
                                           "after \"VR(91)=3\" +500 start\n"
                                           "each \"? VR(52)\" delay 300\n"
                                           "at 10 send \"A\\0\\x1a\\r\\n\"\n"
                                           "at 20 start 5\n",
                                           rules, error))
        << error;
    ASSERT_EQ(rules.size(), 5u);
    EXPECT_EQ(rules[0].kind, Rule::At);
    EXPECT_EQ(rules[0].atMs, 1500);
    EXPECT_EQ(rules[0].action.text, "VR(19)=VR(19) OR 4096");
    EXPECT_EQ(rules[1].kind, Rule::After);
    EXPECT_EQ(rules[1].line, "VR(91)=3");
    EXPECT_EQ(rules[1].laterMs, 500);
    EXPECT_EQ(rules[2].kind, Rule::Each);
    EXPECT_EQ(rules[2].action.ms, 300);
    EXPECT_EQ(rules[3].action.text, std::string("A\0\x1a\r\n", 5));
    EXPECT_EQ(rules[4].action.kind, cordalis::sim::Action::Start);
    EXPECT_EQ(rules[4].action.ms, 5) << "held 5 ms";
    EXPECT_EQ(rules[1].action.ms, -1) << "held for the press time";

    const char* bad[] = {"at x start", "when 10 start", "at 10 jump", "after VR(1)=1 start", "at 10 start now",
                         "each \"x\" delay", "at 5 send \"open", "at 5 send \"\\x4\""};
    for (const char* line : bad) {
        rules.clear();
        EXPECT_FALSE(cordalis::sim::ParseScript(std::string("at 1 ok\n") + line, rules, error)) << line;
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    }
}

TEST(ControllerSimScript, ShapesReplies)
{
    Bench b(Script("after \"? VR(1)\" error\n"
                   "each \"? VR(2)\" silent\n"
                   "each \"? VR(3)\" delay 100\n"
                   "after \"VR(91)=3\" +50 set VR(7)=VR(7)+1\n"
                   "at 1000 delay 20\n"
                   "at 2000 silent\n"));
    EXPECT_EQ(b.Ask("? VR(1)"), "? VR(1)\r\n%[Command Line] - Error\r\n>>");
    EXPECT_EQ(b.Ask("? VR(1)"), "? VR(1)\r\n0.0000\r\n>>") << "after fires once";
    EXPECT_EQ(b.Ask("? VR(2)"), "");
    EXPECT_EQ(b.Ask("? vr(2)"), "") << "each fires every time, ignoring case";
    EXPECT_EQ(b.Ask("? VR(3)"), "");
    b.RunUntil(b.now + 90);
    EXPECT_EQ(b.Output(), "");
    b.RunUntil(b.now + 10);
    EXPECT_EQ(b.Output(), "? VR(3)\r\n0.0000\r\n>>");

    b.Ask("VR(91)=3");
    b.RunUntil(b.now + 40);
    EXPECT_EQ(b.Value("VR(7)"), 0);
    b.RunUntil(b.now + 10);
    EXPECT_EQ(b.Value("VR(7)"), 1);

    b.RunUntil(1000);
    EXPECT_EQ(b.Ask("? VR(7)"), "") << "from 1 s on every reply is late";
    b.RunUntil(b.now + 20);
    EXPECT_EQ(b.Output(), "? VR(7)\r\n1.0000\r\n>>");
    b.RunUntil(2000);
    EXPECT_EQ(b.Ask("VR(7)=5"), "");
    b.RunUntil(b.now + 100);
    EXPECT_EQ(b.Output(), "");
    EXPECT_EQ(b.Value("VR(7)"), 1) << "a silent controller does not run the line";
    b.session.Control("talk", b.now);
    b.session.Control("delay 0", b.now);
    EXPECT_EQ(b.Ask(""), "\r\n>>");
    EXPECT_EQ(b.received.back(), "");
}

// A line whose answer is lost on the way back was carried out all the same: the front end
// cannot tell it from a line that never arrived, the controller can.
TEST(ControllerSimScript, AnUnansweredLineIsRunAllTheSame)
{
    Bench b(Script("after \"VR(91)=3\" unanswered\n"));
    EXPECT_EQ(b.Ask("VR(91)=3"), "");
    b.RunUntil(b.now + 1000);
    EXPECT_EQ(b.Output(), "") << "no answer ever comes";
    EXPECT_EQ(b.Value("VR(91)"), 3);
    EXPECT_EQ(b.Ask("VR(91)=3"), "VR(91)=3\r\n>>") << "after fires once";

    b.session.Control("unanswered", b.now);
    EXPECT_EQ(b.Ask("VR(91)=1"), "");
    EXPECT_EQ(b.Ask("VR(7)=4"), "");
    b.session.Control("talk", b.now);
    EXPECT_EQ(b.Value("VR(91)"), 1);
    EXPECT_EQ(b.Value("VR(7)"), 4);
}

TEST(ControllerSimScript, ControlChannelAndOptions)
{
    Bench b({}, SessionOptions{50, true});
    EXPECT_EQ(b.Ask("? VR(1)"), "") << "--silent";
    b.session.Control("talk", b.now);
    EXPECT_EQ(b.Ask("? VR(1)"), "");
    b.RunUntil(b.now + 50);
    EXPECT_EQ(b.Output(), "? VR(1)\r\n0.0000\r\n>>") << "--reply-delay-ms";
    b.session.Control("delay 0", b.now);
    b.session.Control("error", b.now);
    EXPECT_EQ(b.Ask("VR(1)=1"), "VR(1)=1\r\n%[Command Line] - Error\r\n>>");
    b.session.Control("ok", b.now);
    b.session.Control("each \"VR(2)=2\" send \"X\"", b.now);
    b.session.Control("at 30 set VR(3)=3", b.now);
    EXPECT_EQ(b.Ask("VR(2)=2"), "VR(2)=2\r\n>>X");
    b.RunUntil(b.now + 30);
    EXPECT_EQ(b.Value("VR(3)"), 3);
    EXPECT_EQ(b.Value("VR(1)"), 0);
    b.session.Control("quit", b.now);
    EXPECT_TRUE(b.session.QuitRequested());
}

// A character is 10 bit-times: 1041.67 us at 9600 baud, 86.81 us at 115,200. Each message's
// wire time is rounded up to the microsecond, and a reply is due in the first millisecond by
// which it is across.
TEST(ControllerSimBaud, AReplyIsDueOnceTheLineAndTheReplyHaveCrossed)
{
    struct Case {
        const char* what;
        int64_t baud, delayMs, at;
        const char* line;
        const char* reply;
        int64_t due;
    };
    const Case cases[] = {
        // In "? VR(19)" CR, 9 chars: 9375 us; back 20 chars: 20834 us; 30209 us in all.
        {"query", 9600, 0, 0, "? VR(19)", "? VR(19)\r\n0.0000\r\n>>", 31},
        {"on top of the reply delay", 9600, 50, 0, "? VR(19)", "? VR(19)\r\n0.0000\r\n>>", 81},
        // In 6 chars: 6250 us; back 45 chars: 46875 us.
        {"error", 9600, 0, 0, "? 1/0", "? 1/0\r\n%[Command Line] - Division by zero\r\n>>", 54},
        // In 8 chars: 695 us; back 11 chars: 955 us; counted from the time the line came.
        {"command", 115200, 0, 1000, "VR(5)=7", "VR(5)=7\r\n>>", 1002},
        {"no pacing", 0, 0, 1000, "VR(5)=7", "VR(5)=7\r\n>>", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b({}, SessionOptions{.replyDelayMs = c.delayMs, .baud = c.baud});
        b.session.Receive(std::string(c.line) + "\r", c.at);
        EXPECT_EQ(b.session.NextWake(c.at), c.due);
        if (c.due > c.at) {
            EXPECT_EQ(b.session.TakeOutput(c.due - 1), "");
        }
        EXPECT_EQ(b.session.TakeOutput(c.due), c.reply);
    }
}

TEST(ControllerSimBaud, LinesAndRepliesCrossOneAfterAnother)
{
    struct Sent {
        int64_t at;
        const char* bytes;
    };
    struct Reply {
        int64_t due;
        const char* text;
    };
    struct Case {
        const char* what;
        std::vector<Sent> sent;
        std::vector<Reply> replies;
    };
    const char* query = "? VR(19)\r\n0.0000\r\n>>";
    const Case cases[] = {
        // The second line is in at 18750 us, while the first reply is still going back
        // (9375 to 30209 us): its reply follows it, 30209 + 20834 = 51043 us.
        {"two queries at once", {{0, "? VR(19)\r? VR(19)\r"}}, {{31, query}, {52, query}}},
        // The empty line is in at 1042 us and answered by 5209 us; the long one (19 chars,
        // 19792 us) is in only at 20834 us, and its reply (22 chars, 22917 us) goes from there.
        {"a long line behind a short one",
         {{0, "\rVR(18)=VR(18) OR 1\r"}},
         {{6, "\r\n>>"}, {44, "VR(18)=VR(18) OR 1\r\n>>"}}},
        // "? VR" is crossing until 4167 us; "(19)" CR, handed over at 2 ms, follows it (5209
        // us) and is in at 9376 us.
        {"a line in two pieces", {{0, "? VR"}, {2, "(19)\r"}}, {{31, query}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b({}, SessionOptions{.baud = 9600});
        for (const Sent& s : c.sent)
            b.session.Receive(s.bytes, s.at);
        for (const Reply& r : c.replies) {
            EXPECT_EQ(b.session.TakeOutput(r.due - 1), "") << "due at " << r.due;
            EXPECT_EQ(b.session.TakeOutput(r.due), r.text) << "due at " << r.due;
        }
    }
}

namespace {

// The front end's side of the line, in plain POSIX.
class Terminal {
public:
    explicit Terminal(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY))
    {
        if (fd_ < 0)
            throw std::runtime_error("cannot open " + path);
        termios tio{};
        tcgetattr(fd_, &tio);
        cfmakeraw(&tio);
        tcsetattr(fd_, TCSANOW, &tio);
    }
    ~Terminal() { close(fd_); }

    // Sends a line and reads until the prompt; "" when none comes within the time.
    std::string Exchange(const std::string& line, int timeoutMs = 3000)
    {
        const std::string out = line + "\r";
        if (write(fd_, out.data(), out.size()) != static_cast<ssize_t>(out.size()))
            return "write failed";
        return ReadUntilPrompt(timeoutMs);
    }
    std::string ReadUntilPrompt(int timeoutMs)
    {
        std::string in;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (in.find(">>") == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            pollfd p{fd_, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
                return "";
            char buf[256];
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n > 0)
                in.append(buf, static_cast<std::size_t>(n));
        }
        return in;
    }

private:
    int fd_;
};

} // namespace

TEST(ControllerSimProgram, AnswersOnItsLinkAndLogsEveryLine)
{
    cordalis::test::SimProcess sim({.args = {"--row-ms", "20", "--set", "VR(59)=100"},
                                    .script = "after \"VR(18)=VR(18) OR 1\" set VR(16)=2\n"});
    Terminal t(sim.LinkPath());
    EXPECT_EQ(t.Exchange(""), "\r\n>>");
    EXPECT_EQ(t.Exchange("? VR(59)"), "? VR(59)\r\n100.0000\r\n>>");
    EXPECT_EQ(t.Exchange("VR(18)=VR(18) OR 1"), "VR(18)=VR(18) OR 1\r\n>>");
    EXPECT_EQ(t.Exchange("? VR(16)"), "? VR(16)\r\n2.0000\r\n>>") << "the script ran";
    sim.Control("set VR(19)=VR(19) OR 4096");
    EXPECT_EQ(t.Exchange("? VR(19)"), "? VR(19)\r\n4096.0000\r\n>>") << "the control pipe ran first";
    sim.Control("silent");
    EXPECT_EQ(t.Exchange("? VR(19)", 300), "");
    EXPECT_TRUE(sim.WaitForLogLine("? VR(19)", 1000, 2));
    EXPECT_EQ(sim.LogLines(), (std::vector<std::string>{"", "? VR(59)", "VR(18)=VR(18) OR 1", "? VR(16)", "? VR(19)",
                                                        "? VR(19)"}));
}

TEST(ControllerSimProgram, RunsACycleOnCycleStart)
{
    // In lock-step with the lines, so that the button is still held and the cycle still runs
    // at the first query however late it comes.
    cordalis::test::SimProcess sim({.rowLines = 6});
    Terminal t(sim.LinkPath());
    for (const std::string& line : TableLines(1, {Move(1, 1), Move(2, 2), End()}))
        EXPECT_EQ(t.Exchange(line), line + "\r\n>>");
    t.Exchange("VR(91)=1");
    sim.PressCycleStart();
    EXPECT_NE(t.Exchange("? VR(19)").find("\r\n49152.0000\r\n"), std::string::npos);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (t.Exchange("? VR(85)") != "? VR(85)\r\n1.0000\r\n>>" && std::chrono::steady_clock::now() < deadline)
        usleep(10000);
    EXPECT_EQ(t.Exchange("? MPOS AXIS(1)"), "? MPOS AXIS(1)\r\n2.0000\r\n>>");
    EXPECT_NE(sim.Notes().find("cycle complete"), std::string::npos) << sim.Notes();
}

TEST(ControllerSimProgram, HangsUpAndComesBackWithItsState)
{
    cordalis::test::SimProcess sim;
    {
        Terminal t(sim.LinkPath());
        EXPECT_EQ(t.Exchange("VR(5)=7"), "VR(5)=7\r\n>>");
        sim.Control("hangup 300");
        EXPECT_EQ(t.Exchange("? VR(5)", 200).find(">>"), std::string::npos) << "the line is down";
    }
    // Back at the same path on a terminal of its own, the controller as it was.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (sim.Notes().find("line back") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        usleep(10000);
    Terminal t(sim.LinkPath());
    EXPECT_EQ(t.Exchange("? VR(5)"), "? VR(5)\r\n7.0000\r\n>>");
    EXPECT_NE(sim.Notes().find("line hung up for 300 ms"), std::string::npos) << sim.Notes();
}

TEST(ControllerSimProgram, StopRemovesItsLinkAndRefusesAForeignFile)
{
    std::string link;
    {
        cordalis::test::SimProcess sim;
        link = sim.LinkPath();
        sim.Stop();
        EXPECT_FALSE(sim.Running());
        EXPECT_NE(access(link.c_str(), F_OK), 0);
    }
    // A file that is not a link is never replaced: the simulator refuses to start.
    cordalis::test::TempDir dir;
    cordalis::test::WriteBytes(dir.file("ttyTrio"), "keep me");
    const std::string program = cordalis::test::ControllerSimProgram();
    const std::string command = program + " --link " + dir.file("ttyTrio") + " 2>" + dir.file("err");
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_EQ(cordalis::test::ReadBytes(dir.file("ttyTrio")), "keep me");
    EXPECT_NE(cordalis::test::ReadBytes(dir.file("err")).find("is not a symbolic link"), std::string::npos);
}

TEST(ControllerSimProgram, HelperReportsAProgramThatDoesNotStart)
{
    EXPECT_THROW(cordalis::test::SimProcess("/nonexistent/controller-sim", {}), std::runtime_error);
    EXPECT_THROW(cordalis::test::SimProcess({.script = "at x start\n"}), std::runtime_error);
}
