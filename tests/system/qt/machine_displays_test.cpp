// The refreshers of the machine state: what they read from the controller and what they
// write into the screens.
#include "system/qt/machine_displays.h"

#include "system/machine_messages.h"
#include "system_fixture.h"

namespace cordalis::sys {
namespace {

using Key = test::DisplayScreens::Key;

// Adds nothing to SystemTest. It gives the plain display tests a suite name of their own and is
// the base of the two fixtures further down, which add a loaded program or a running trace.
class MachineDisplaysTest : public test::SystemTest {};

TEST_F(MachineDisplaysTest, CycleTimeRoundsTheSecondsFirst)
{
    // Rounding to whole seconds comes before the split into minutes, so 59.6 becomes 60 and shows
    // as 1:00; splitting first would give 0:60. Halves go to the even second: 60.5 gives 60 and
    // 61.5 gives 62. Minutes have no upper wrap, so 3600 shows as 60:00.
    const std::pair<float, const char*> cases[] = {{0.0f, "0:00"},   {59.4f, "0:59"},  {59.6f, "1:00"},
                                                   {61.0f, "1:01"},  {119.6f, "2:00"}, {754.2f, "12:34"},
                                                   {60.5f, "1:00"},  {61.5f, "1:02"},  {3600.0f, "60:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(CycleTimeText(seconds), text) << seconds;

    // No simulator is needed here: the box is filled from the stored CycleTime, 754 = 12 * 60 +
    // 34.
    Displays().CycleTime = 754.2f;
    ShowCycleTime();
    EXPECT_EQ(ui.Text("SetupForm", "TimeBox"), "12:34");
}

TEST_F(MachineDisplaysTest, PositionsAreScaledAndShownPerScreen)
{
    // The simulated controller reports positions in counts: units times VR(59).
    StartSim({.args = {"--set", "VR(59)=100", "--set", "VR(22)=9.87", "--set", "VR(23)=-4.5", "--set", "VR(48)=15",
                       "--set", "VR(98)=85", "--set", "VR(25)=1234.6"}});
    DisplayState& d = Displays();
    // The divisors have to match VR(59). The simulator reports 9.87 as 987 counts, and 987 / 100
    // gives 9.87 back; with another divisor every expected position below would be off.
    d.PositionDivisorX = d.PositionDivisorY = 100.0f;
    ui.visible = {"XYJogForm"};

    UpdatePositions();
    UpdateFeed();
    EXPECT_FLOAT_EQ(d.PositionX, 9.87f);
    EXPECT_FLOAT_EQ(d.PositionY, -4.5f);
    // The same stored position is formatted per screen: one decimal on the front end, two on the
    // jog screen.
    EXPECT_EQ(ui.Text("FrontEnd", "PositionText", 1), "9.9");
    EXPECT_EQ(ui.Text("FrontEnd", "PositionText", 2), "-4.5");
    EXPECT_EQ(ui.Text("FrontEnd", "PositionText", 3), "0.0");
    EXPECT_EQ(ui.Text("XYJogForm", "PositionText", 1), "9.87");
    EXPECT_EQ(ui.Text("XYJogForm", "PositionText", 2), "-4.50");
    EXPECT_EQ(ui.Text("FrontEnd", "PositionText", 5), "85");
    EXPECT_EQ(ui.Text("FrontEnd", "PositionText", 6), "1235");
    // Only screens that are visible get the extra position texts, so the closed position screen
    // has not been written.
    EXPECT_EQ(ui.Text("XYPositionForm", "PositionText", 1), "<none>");

    // The position screen shows the value its mode asks for; the previous positions move up.
    ui.visible = {"XYPositionForm"};
    // Each update reads MPOS for three axes, AXIS(4) last, whatever the mode. A mode other than 0
    // adds two queries with its own word, ending on AXIS(1), which makes five.
    const std::pair<int16_t, const char*> modes[] = {{0, "MPOS"}, {1, "DPOS"}, {2, "ENDMOVE"}, {3, "FE"}};
    for (const auto& [mode, word] : modes) {
        // The simulator's log keeps growing, so each pass counts only the lines added since this
        // point.
        const size_t before = Received().size();
        d.PositionDisplayMode = mode;
        UpdatePositions();
        const std::vector<std::string> lines = Received();
        EXPECT_EQ(lines.back(), mode == 0 ? "? MPOS AXIS(4)" : "? " + std::string(word) + " AXIS(1)") << mode;
        EXPECT_EQ(lines.size() - before, mode == 0 ? 3u : 5u) << mode;
    }
    EXPECT_FLOAT_EQ(d.PreviousX, 9.87f);
    // The loop leaves the mode at 3, so it has to go back to 0 before the box can show the
    // measured position again.
    d.PositionDisplayMode = 0;
    UpdatePositions();
    EXPECT_EQ(ui.Text("XYPositionForm", "PositionText", 1), "9.87");
}

TEST_F(MachineDisplaysTest, WithTheLinkOffPositionsFeedAndCountersKeepTheirValues)
{
    // The values set next are deliberately not 0: a refresher that took a switched-off link's 0
    // for a reading would overwrite them.
    Link().LinkEnabled = false;
    Displays().PositionX = 5.0f;
    Slot(1).Counters = {4, 10, 3, 1, 2};
    UpdatePositions();
    UpdateFeed();
    RefreshBatchCounters();
    EXPECT_FLOAT_EQ(Displays().PositionX, 5.0f);
    EXPECT_EQ(Slot(1).Counters.SheetsToGo, 2);
    EXPECT_TRUE(ui.texts.empty());
    // The laser screen is still written, its queried values 0.
    UpdateLaserStatus();
    EXPECT_EQ(ui.Text("LaserStatusForm", "StatusBox", 10), "0.00");
}

TEST_F(MachineDisplaysTest, MessageButtonColoursFollowFeedHoldWarningAndReceivedPrograms)
{
    struct Case {
        int32_t word;
        bool received;
        const char* back;
        // The expected value is the masked bit itself, not a flag: 0x1000 is 4096. The first row
        // shows that it is kept even when feed hold decides the colour.
        int16_t warningBit;
    };
    // The rows fix the precedence: feed hold wins over a warning, and a received program colours
    // the button like a warning but leaves WarningBit at 0. The last row shows that bit 0x2000 by
    // itself does not change the colour.
    const Case cases[] = {
        {0x1800, false, "Critical Message Button", 4096},
        {0x0800, false, "Critical Message Button", 0},
        {0x1000, false, "Warning Message Button", 4096},
        {0x0000, true, "Warning Message Button", 0},
        {0x2000, false, "Ok Message Button", 0},
    };
    for (const Case& c : cases) {
        // A poll tick normally derives this flag from the status word. No tick runs here, so the
        // test sets it to agree with the word before the button is updated.
        Poll().FeedholdActive = (c.word & StatusFeedHold) != 0;
        // Set on every pass, as a true left over from the fourth row would turn the fifth row's
        // button to the warning colour.
        MachineMessages().ProgramsReceived = c.received;
        UpdateMessageButton(c.word);
        EXPECT_EQ(ui.messageButton, c.back) << std::hex << c.word;
        EXPECT_EQ(Displays().WarningBit, c.warningBit) << std::hex << c.word;
    }
}

TEST_F(MachineDisplaysTest, TheMessageScreenListIsBuiltFromVr16AndVr17)
{
    // VR(16) is a message index while VR(17) is a bit mask: 5 is binary 101, which selects logic
    // messages 0 and 2. The entries filled in below sit at just those places.
    StartSim({.args = {"--set", "VR(16)=2", "--set", "VR(17)=5"}});
    MachineMessages().IoMessages[2] = "Door Open";
    MachineMessages().LogicMessages[0] = "Gas Low";
    MachineMessages().LogicMessages[2] = "Chiller Fault";
    UpdateMessageButton(0);
    EXPECT_TRUE(Received().empty()) << "the message screen is closed";

    ui.visible = {"MessageForm"};
    UpdateMessageButton(0);
    EXPECT_EQ(Received(), (std::vector<std::string>{"? VR(16)", "? VR(17)"}));
    EXPECT_EQ(MachineMessages().LastIoMessage, 2);
    // The raw mask is remembered, not the number of messages it selects.
    EXPECT_EQ(MachineMessages().LastLogicBits, 5);
}

class RunningLinesTest : public MachineDisplaysTest {
protected:
    // Slot 1 gets a program of 30 lines and 10 table rows, its blocks 10 program lines apart. The
    // files must exist before the slot record is loaded from them.
    void SetUp() override
    {
        MachineDisplaysTest::SetUp();
        WriteLoadedSlot(1, 30, 10, 4);
        LoadSlotRecord(1);
    }

    std::string Line(int16_t i) const { return ui.Text("ViewProgForm", "ViewProg", i); }
    // Gives the two colour names recorded for a line. A line that was never coloured gives two
    // empty strings, so Highlighted does not count it.
    std::pair<std::string, std::string> Colours(int16_t i) const
    {
        auto it = ui.colours.find(Key{"ViewProgForm", "ViewProg", i});
        return it == ui.colours.end() ? std::pair<std::string, std::string>{} : it->second;
    }
    // The lines that are highlighted.
    std::vector<int16_t> Highlighted() const
    {
        std::vector<int16_t> lines;
        for (int16_t i = 1; i <= 18; ++i)
            if (Colours(i).first == "Text") lines.push_back(i);
        return lines;
    }
};

TEST_F(RunningLinesTest, TheLinesAroundTheExecutingBlockAreShown)
{
    // Block 1 comes from program line 10: records 8 to 25, the second line (record 9) lit.
    ShowRunningLines(1, 1);
    EXPECT_EQ(Line(1), "N8 G01 X8");
    EXPECT_EQ(Line(18), "N25 G01 X25");
    EXPECT_EQ(Highlighted(), std::vector<int16_t>{2});
    // Highlighting swaps the two colours, as the ordinary line after it shows.
    EXPECT_EQ(Colours(2), (std::pair<std::string, std::string>{"Text", "Text Background"}));
    EXPECT_EQ(Colours(3), (std::pair<std::string, std::string>{"Text Background", "Text"}));

    // Block 3 (line 30): records 28 to 30, then blank lines.
    ShowRunningLines(1, 3);
    // The view starts two records above the block's line: 30 - 2 = 28. The program ends at record
    // 30, so 15 of the 18 lines are left over and are filled with 80 spaces each instead of being
    // skipped.
    EXPECT_EQ(Line(1), "N28 G01 X28");
    EXPECT_EQ(Line(3), "N30 G01 X30");
    EXPECT_EQ(Line(4), std::string(80, ' '));
    EXPECT_EQ(Highlighted(), std::vector<int16_t>{2});

    // Block 0: from the first record, nothing lit.
    ShowRunningLines(1, 0);
    EXPECT_EQ(Line(1), "N1 G01 X1");
    EXPECT_TRUE(Highlighted().empty());
    // The whole file is compared after three calls, so each call must replace its content;
    // appending would leave three lines.
    EXPECT_EQ(test::ReadBytes(Paths().ServicePath + "LastFile.txt"), SlotFilePath(1, "rnd") + "\r\n");
}

TEST_F(RunningLinesTest, ShortProgramsAndEmptySlotsShowBlankLines)
{
    // A program of 5 lines shows them and 13 blank lines; its block 1 comes from line 2,
    // which lights the first line.
    WriteLoadedSlot(2, 5, 10, 1, 2);
    LoadSlotRecord(2);
    ShowRunningLines(2, 1);
    EXPECT_EQ(Line(1), "N1 G01 X1");
    EXPECT_EQ(Line(5), "N5 G01 X5");
    for (int16_t i = 6; i <= 18; ++i) EXPECT_EQ(Line(i), std::string(80, ' ')) << i;
    EXPECT_EQ(Highlighted(), std::vector<int16_t>{1});

    // An empty slot, and a slot number that is neither 1 nor 2, show 18 blank lines.
    Slot(2).Loaded = false;
    ShowRunningLines(2, 1);
    ShowRunningLines(3, 1);
    for (int16_t i = 1; i <= 18; ++i) {
        EXPECT_EQ(Line(i), std::string(80, ' ')) << i;
        EXPECT_EQ(Colours(i).first, "Text Background") << i;
    }
}

TEST_F(MachineDisplaysTest, TheRollersCheckBoxChangesOnlyWhenTheRollersDo)
{
    Displays().FeedOverride = 95.0f;
    const Key rollers{"MachineForm", "RollerButton", 0};
    UpdateMachineForm(StatusRollers, false);
    EXPECT_EQ(ui.values[rollers], 1);
    EXPECT_EQ(ui.Text("MachineForm", "FeedBox"), "95");
    UpdateMachineForm(StatusRollers, false);
    // Counting the writes catches a repeated write of the same value, which the value alone would
    // not reveal.
    EXPECT_EQ(ui.valueWrites.size(), 1u) << "unchanged rollers are left alone";
    UpdateMachineForm(StatusRollers, true);
    EXPECT_EQ(ui.valueWrites.size(), 2u) << "the screen's opening forces it";
    UpdateMachineForm(0, false);
    EXPECT_EQ(ui.values[rollers], 0);
    // The guard has to be down again when the update returns, and RollersShown has to follow the
    // last status, since the next update compares against it.
    EXPECT_FALSE(Displays().RollerClickGuard);
    EXPECT_FALSE(Displays().RollersShown);
}

TEST_F(MachineDisplaysTest, TheLaserScreenShowsEachValueWithItsPlaces)
{
    StartSim({.args = {"--set", "VR(25)=1500.4", "--set", "VR(70)=2400", "--set", "VR(75)=2.6", "--set",
                       "VR(76)=2.5", "--set", "VR(31)=1.237", "--set", "VR(78)=2"}});
    // Differs from VR(25) on purpose: box 1 shows the value just queried, box 2 this stored one.
    Displays().FeedRate = 1499.0f;
    Displays().FeedOverride = 100.0f;
    UpdateLaserStatus();
    EXPECT_EQ(ui.Text("LaserStatusForm", "FeedBox", 1), "1500");
    EXPECT_EQ(ui.Text("LaserStatusForm", "FeedBox", 2), "1499");
    EXPECT_EQ(ui.Text("LaserStatusForm", "FeedBox", 3), "100");
    EXPECT_EQ(ui.Text("LaserStatusForm", "PowerBox", 1), "2400");
    EXPECT_EQ(ui.Text("LaserStatusForm", "StatusBox", 4), "2");
    EXPECT_EQ(ui.Text("LaserStatusForm", "StatusBox", 6), "3.00");   // rounded by the query
    EXPECT_EQ(ui.Text("LaserStatusForm", "StatusBox", 7), "2.00");   // halves to even
    EXPECT_EQ(ui.Text("LaserStatusForm", "StatusBox", 10), "1.24");
    const std::vector<std::string> queried = Received();
    EXPECT_EQ(queried.size(), 14u);
    EXPECT_EQ(queried.front(), "? VR(25)");
    EXPECT_EQ(queried.back(), "? VR(31)");
}

TEST_F(MachineDisplaysTest, BatchCountersAreReadBackAndShown)
{
    StartSim({.args = {"--set", "VR(82)=4", "--set", "VR(83)=10", "--set", "VR(84)=3", "--set", "VR(85)=1"}});
    RefreshBatchCounters();
    // A reference, so the later checks see what each further refresh stores in the slot.
    const BatchCounters& c = Slot(1).Counters;
    EXPECT_EQ(c.SheetsToGo, 2);
    EXPECT_EQ(ui.Text("BatchForm", "BatchBox", 1), "4");
    EXPECT_EQ(ui.Text("BatchForm", "BatchBox", 5), "2");

    // VR(84) and VR(85) still hold 3 and 1, which gave 3 - 1 = 2 above; with nothing required the
    // result is forced to 0.
    Download("VR(83)=0");
    RefreshBatchCounters();
    EXPECT_EQ(c.SheetsToGo, 0) << "no parts required: nothing to go";

    // While the batch screen is being edited nothing is read.
    const size_t sent = Received().size();
    // The button's caption is what marks the screen as being edited. A refresh now would overwrite
    // the operator's entries.
    ui.captions[{"BatchForm", "SetButton", 0}] = "&ACCEPT";
    RefreshBatchCounters();
    EXPECT_EQ(Received().size(), sent);
    ui.captions[{"BatchForm", "SetButton", 0}] = "&SET";
    RefreshBatchCounters();
    // One query for each of VR(82) to VR(85).
    EXPECT_EQ(Received().size(), sent + 4);
}

TEST_F(MachineDisplaysTest, AFailedCounterQueryKeepsTheSavedCounters)
{
    // The third of the four queries fails, after 4 and 10 have already been read. Those must be
    // dropped, as counters are taken over all together or not at all.
    StartSim({.args = {"--set", "VR(82)=4", "--set", "VR(83)=10", "--set", "VR(84)=3", "--set", "VR(85)=1"},
              .script = "after \"? VR(84)\" error\n"});
    Slot(1).Counters = {6, 12, 5, 2, 3};
    RefreshBatchCounters();
    EXPECT_EQ(Slot(1).Counters.PartsPerSheet, 6);
    EXPECT_EQ(Slot(1).Counters.SheetsToGo, 3);
    EXPECT_EQ(ui.Text("BatchForm", "BatchBox", 1), "6");
    ASSERT_EQ(ui.warnings.size(), 1u);   // the link asked about the error reply
    // The scripted error applies once, so this refresh reads all four values and stores them.
    RefreshBatchCounters();
    EXPECT_EQ(Slot(1).Counters.PartsPerSheet, 4);
}

class LiveTraceTest : public MachineDisplaysTest {
protected:
    void SetUp() override
    {
        MachineDisplaysTest::SetUp();
        StartSim({.args = {"--set", "VR(52)=12.3456"}});
        Slot(1).Loaded = true;
        // The third value is the movement trail's style, and -999 means there is none. The second
        // turns the head icon on: with false in the movement test no icon entries appear.
        ui.trail = {2.0f, true, -999};
    }

    // One tick's worth of trace: the flags, then the positions the tick before left.
    void Tick(bool running, bool profiling, float x, float y)
    {
        PollState& p = Poll();
        p.WasRunning = p.MachineRunning;
        p.MachineRunning = running;
        p.WasProfiling = p.Profiling;
        p.Profiling = profiling;
        UpdateLiveTrace();
        DisplayState& d = Displays();
        d.PreviousX = d.PositionX;
        d.PreviousY = d.PositionY;
        d.PositionX = x;
        d.PositionY = y;
    }
};

TEST_F(LiveTraceTest, ACycleRedrawsThePlotBeforeItsTrailAndStillHeadsDrawNothing)
{
    // This call draws the icon at 0,0, where the positions start; its 10,20 appears in the second
    // call as the segment 0,0-10,20. In the same way the fifth call draws nothing and its 40,25
    // shows up in the sixth.
    Tick(true, true, 10, 20);    // the cycle starts: redraw first, then the icon
    Tick(true, true, 30, 20);    // profiling: the segment of the tick before
    Tick(true, true, 30, 20);
    Tick(true, true, 30, 20);    // has not moved: nothing
    Tick(true, false, 40, 25);   // rapid move, no movement trail in Plot.cfg
    Tick(true, false, 40, 25);
    Tick(false, false, 40, 25);  // the cycle has ended: the head icons go
    EXPECT_EQ(ui.plot, (std::vector<std::string>{
                           "redraw 1",
                           "icon 1 0 0",
                           "icon 1 10 20",
                           "line 1 Real Time Profiling 0 2 0,0-10,20",
                           "icon 1 30 20",
                           "line 1 Real Time Profiling 0 2 10,20-30,20",
                           "icon 1 40 25",
                           "hide 1",
                           "hide 2",
                       }));
    // The 12.3456 in VR(52) is kept with two decimals.
    EXPECT_FLOAT_EQ(Displays().CycleTime, 12.35f);
}

TEST_F(LiveTraceTest, TheMovementTrailHasItsOwnStyleAndNothingIsDrawnWithoutAProgram)
{
    ui.trail = {3.0f, false, 2};
    Tick(true, false, 0, 0);
    Tick(true, false, 5, 5);
    Tick(true, false, 5, 5);
    EXPECT_EQ(ui.plot, (std::vector<std::string>{"redraw 1", "line 1 Real Time Movement 2 1 0,0-5,5"}));

    ui.plot.clear();
    Slot(1).Loaded = false;
    const size_t sent = Received().size();
    // With a program loaded, this tick would end the cycle and the next would start one and
    // redraw; with the slot empty, neither leaves an entry.
    Tick(false, false, 9, 9);
    Tick(true, false, 1, 1);
    EXPECT_TRUE(ui.plot.empty());
    EXPECT_EQ(Received().size(), sent) << "no cycle time without a program";
}

TEST_F(MachineDisplaysTest, TheReadOutShowsFourRowsAndTheHeadIconsStartHidden)
{
    SetupPositionDisplay();
    for (int16_t i = 1; i <= 6; ++i) {
        // Rows 4 and 5 are hidden, which leaves 1, 2, 3 and 6. UpdateFeed still writes text 5
        // while it is hidden.
        const bool expected = i != 4 && i != 5;
        EXPECT_EQ((ui.shown[Key{"FrontEnd", "PositionLabel", i}]), expected) << i;
        EXPECT_EQ((ui.shown[Key{"FrontEnd", "PositionText", i}]), expected) << i;
    }
    EXPECT_EQ(ui.plot, (std::vector<std::string>{"hide 1", "hide 2"}));
}

} // namespace
} // namespace cordalis::sys
