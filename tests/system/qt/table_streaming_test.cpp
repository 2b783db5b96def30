// The active slot and the streaming of its TABLE rows, against the simulated controller that
// runs the rows from its ring of table memory and reports the executing row in VR(81).
#include "system/qt/table_streaming.h"

#include <algorithm>
#include <chrono>

#include "link_fixture.h"
#include "system/machine_settings.h"
#include "system/utility.h"

namespace cordalis::sys {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kRunning = 0x4000;

class TableStreamingTest : public test::LinkTest {
protected:
    // Slot n loaded with a table of `rows` rows (SlotTableLines); returns the rows.
    std::vector<std::string> LoadSlot(int16_t n, int16_t rows)
    {
        const std::vector<std::string> lines = test::SlotTableLines(n, rows);
        test::WriteSlotTable(n, lines);
        ProgramSlot& slot = Slot(n);
        slot.Loaded = true;
        slot.Name = "Part" + std::to_string(n);
        slot.TableRowCount = rows;
        return lines;
    }

    // The TABLE lines the simulator has received, in order.
    std::vector<std::string> TableLinesReceived() const
    {
        std::vector<std::string> lines = Received();
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.rfind("TABLE(", 0) != 0; }),
                    lines.end());
        return lines;
    }

    // Polls as the poll cycle does until a cycle that has been seen running has ended: the
    // executing block, the status word, and the rows kept ahead. Checks after every poll that
    // the controller holds exactly TableLookAhead rows beyond the executing block (never fewer
    // than the first rows, never more than the table). Returns the highest block seen.
    int16_t StreamOneCycle(int16_t rows)
    {
        TableStreamingState& streaming = TableStreaming();
        const int16_t lookAhead = Link().TableLookAhead;
        bool seenRunning = false;
        int16_t highest = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            int16_t block = GetRspnsInt("VR(81)");
            const bool running = (GetRspnsLng("VR(19)") & kRunning) != 0;
            machineRunning = running;
            const int16_t before = streaming.LastTableRow;
            KeepTableAhead(block, streaming.LastTableRow);
            const int32_t expected = std::min<int32_t>(rows, std::max<int32_t>(before, block + lookAhead));
            EXPECT_EQ(streaming.LastTableRow, expected) << "block " << block;
            highest = std::max(highest, block);
            seenRunning = seenRunning || running;
            if (seenRunning && !running) return highest;
            Pause(5);
        }
        ADD_FAILURE() << "the cycle did not end: " << sim->Notes();
        return highest;
    }
};

class StreamingPerSlot : public TableStreamingTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(StreamingPerSlot, RowsStayExactlyTheLookAheadBeyondTheExecutingBlock)
{
    const int16_t n = GetParam();
    const int16_t rows = 70;   // several times round the slot's ring of table memory
    StartSim({.args = {"--row-ms", "15"}});
    const std::vector<std::string> table = LoadSlot(n, rows);
    Link().InitialTableRows = 20;
    Link().TableLookAhead = 15;
    ProgramSlots().ActiveSlot = n;

    TableStreaming().LastTableRow = 0;
    ASSERT_TRUE(DownloadTable(n, TableStreaming().LastTableRow, Link().InitialTableRows, false).ok());
    EXPECT_EQ(TableStreaming().LastTableRow, 20);
    Download("VR(91)=" + IntToText(n));
    sim->PressCycleStart();

    const int16_t highest = StreamOneCycle(rows);
    EXPECT_GE(highest, rows - 5);
    // Every row once, in order, none skipped; the controller never waited for one.
    EXPECT_EQ(TableLinesReceived(), table);
    const std::string notes = sim->Notes();
    EXPECT_EQ(notes.find("waiting for row"), std::string::npos) << notes;
    EXPECT_NE(notes.find("cycle complete: end row"), std::string::npos) << notes;
    EXPECT_TRUE(screens.warnings.empty());

    // The cycle has ended: the ring starts again from the program's first rows, and the next
    // cycle runs the whole program again.
    RewindTable();
    EXPECT_EQ(TableStreaming().LastTableRow, 20);
    sim->PressCycleStart();
    StreamOneCycle(rows);
    std::vector<std::string> twice = table;
    twice.insert(twice.end(), table.begin(), table.end());
    EXPECT_EQ(TableLinesReceived(), twice);
    const std::string after = sim->Notes();
    EXPECT_EQ(after.find("waiting for row"), std::string::npos) << after;
    EXPECT_EQ(GetRspnsInt("VR(85)"), 2);   // two completed cycles
}

INSTANTIATE_TEST_SUITE_P(Slots, StreamingPerSlot, ::testing::Values(int16_t{1}, int16_t{2}));

TEST_F(TableStreamingTest, TheSlotCannotChangeWhileTheProgramRuns)
{
    StartSim({.args = {"--row-ms", "50"}});
    LoadSlot(1, 30);
    LoadSlot(2, 5);
    ProgramSlots().ActiveSlot = 1;
    ASSERT_TRUE(DownloadTable(1, TableStreaming().LastTableRow, 20, false).ok());
    Download("VR(91)=1");
    sim->PressCycleStart();
    ASSERT_TRUE(sim->WaitForLogLine("VR(91)=1"));
    Pause(100);
    machineRunning = (GetRspnsLng("VR(19)") & kRunning) != 0;
    ASSERT_TRUE(machineRunning);

    const size_t sent = Received().size();
    int16_t slot = 2;
    SelectActiveSlot(slot);
    ASSERT_EQ(screens.warnings.size(), 1u);
    EXPECT_EQ(screens.warnings[0].text, "\nCan Not Change Program\nWhile Machine Is Running !");
    EXPECT_EQ(screens.warnings[0].buttons, ButtonsOk);
    EXPECT_EQ(screens.warnings[0].icon, IconWarning);
    EXPECT_EQ(ProgramSlots().ActiveSlot, 1);
    EXPECT_EQ(screens.pressedButtons, std::vector<int16_t>{1});
    EXPECT_EQ(Received().size(), sent);   // nothing went to the controller
    EXPECT_FALSE(Exists("Control.cfg"));
}

TEST_F(TableStreamingTest, ScreensThatWorkOnASlotRefuseTheSwitchSilently)
{
    machineRunning = true;   // the silent refusals come first
    const std::vector<std::function<void()>> refusals = {
        [this] { screens.locked = true; },
        [this] { screens.graphicsActive = true; },
        [this] { screens.graphicsMode = 1; },
        [this] { screens.visible = {"ProgramForm"}; },
        [this] { screens.visible = {"EditProgForm"}; },
        [this] { screens.visible = {"BlockStartForm"}; },
        [this] { screens.visible = {"RestartForm"}; },
        [this] { screens.visible = {"ProgListForm"}; },
        [this] { screens.visible = {"SearchForm"}; },
        [this] { screens.visible = {"ViewProgForm"}; },
        [this] { screens.visible = {"SetupForm"}; },
        [this] { screens.visible = {"BatchForm"}; },
    };
    for (size_t i = 0; i < refusals.size(); ++i) {
        screens = test::RecordingScreens{};
        refusals[i]();
        int16_t slot = 2;
        SelectActiveSlot(slot);
        EXPECT_TRUE(screens.warnings.empty()) << i;
        EXPECT_EQ(ProgramSlots().ActiveSlot, 1) << i;
        EXPECT_EQ(screens.pressedButtons, std::vector<int16_t>{1}) << i;
    }
}

TEST_F(TableStreamingTest, ASwitchSendsTheNewSlotsRowsAndValues)
{
    StartSim();
    pollingActive = true;
    int& refreshes = linkHooks.refreshes;
    int& views = linkHooks.views;
    MachineState().Settings.MachineTypeDigit = 1;
    MachineState().ActiveStation.A = 1.5f;
    MachineState().ActiveStation.B = -2.25f;
    MachineState().ActiveStation.C = 0.1f;
    Paths().DataSubDir = "Old";
    LoadSlot(1, 30);
    const std::vector<std::string> table = LoadSlot(2, 5);
    Slot(1).Counters = {1, 2, 3, 4, 5};
    Slot(2).Directory = "Shapes";
    Slot(2).LoadPointY = 123.456f;
    Slot(2).Counters = {4, 40, 10, 3, 7};
    // The slot button's click handler calls back into the switch; the guard turns it away.
    screens.onPress = [](int16_t pressed) { SelectActiveSlot(pressed); };

    int16_t slot = 2;
    SelectActiveSlot(slot);
    EXPECT_EQ(ProgramSlots().ActiveSlot, 2);
    EXPECT_EQ(TableStreaming().LastTableRow, 5);   // 20 first rows asked for, 5 there
    std::vector<std::string> expected = table;
    expected.insert(expected.end(), {"VR(91)=2", "VR(87)=123.46", "M848=1.5", "M849=-2.25", "M850=0.1", "VR(82)=4",
                                     "VR(83)=40", "VR(84)=10", "VR(85)=3"});
    EXPECT_EQ(Received(), expected);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(views, 1);
    EXPECT_EQ(Read("Actvprg1.btc").substr(0, 5), " 1 \r\n");   // the old slot's counters saved
    EXPECT_EQ(Paths().DataSubDir, "Shapes");
    EXPECT_EQ(Paths().DataDir, Paths().DataRoot + "Shapes/");
    EXPECT_EQ(Read("Control.cfg"),
              Paths().InstallRoot + "\r\n" + Paths().DataRoot + "\r\nShapes\r\n2\r\n******\r\n");
    EXPECT_EQ(screens.shownPlotBoxes, std::vector<int16_t>{2});
    EXPECT_EQ(screens.pressedButtons, std::vector<int16_t>{2});
    EXPECT_FALSE(TableStreaming().SlotButtonGuard);
    EXPECT_TRUE(screens.warnings.empty());
    // The offsets and the counters each under a lock of their own; polling paused around
    // every busy send and started again.
    using Lock = std::pair<bool, std::string>;
    EXPECT_EQ(screens.locks, (std::vector<Lock>{{true, "LockAllForms"}, {false, "LockAllForms"},
                                                {true, "LockAllForms"}, {false, "LockAllForms"}}));
    EXPECT_EQ(pollCalls, (std::vector<std::string>{"stop(false)", "restart(false)", "stop(false)", "restart(false)",
                                                   "stop(false)", "restart(false)"}));
}

TEST_F(TableStreamingTest, RowsAheadFollowTheExecutingBlock)
{
    StartSim();
    const std::vector<std::string> table = LoadSlot(1, 30);
    Link().TableLookAhead = 15;
    int16_t& last = TableStreaming().LastTableRow;
    last = 20;

    int16_t block = 5;
    KeepTableAhead(block, last);   // 5 + 15 is not beyond 20
    EXPECT_EQ(last, 20);
    EXPECT_TRUE(Received().empty());
    block = 6;
    KeepTableAhead(block, last);
    EXPECT_EQ(last, 21);
    EXPECT_EQ(Received(), std::vector<std::string>{table[20]});

    // A block near the top of the 16-bit range asks for the rest of the table, not for none.
    block = 32760;
    KeepTableAhead(block, last);
    EXPECT_EQ(last, 30);
    EXPECT_EQ(Received().size(), 10u);
    KeepTableAhead(block, last);   // everything sent: nothing more
    EXPECT_EQ(Received().size(), 10u);
}

TEST_F(TableStreamingTest, WithTheLinkOffNothingIsSentAndTheRowCountStays)
{
    StartSim();
    LoadSlot(1, 30);
    LoadSlot(2, 5);
    Link().LinkEnabled = false;
    int16_t& last = TableStreaming().LastTableRow;
    last = 7;
    EXPECT_TRUE(DownloadTable(1, last, 20, true).ok());
    EXPECT_EQ(last, 7);
    SendBatchCounters(BatchCounters{1, 2, 3, 4, 5});
    int16_t slot = 2;
    SendStationOffsets(slot);
    // The switch itself still happens on this side.
    SelectActiveSlot(slot);
    EXPECT_EQ(ProgramSlots().ActiveSlot, 2);
    Pause(100);
    EXPECT_TRUE(Received().empty());
    EXPECT_TRUE(screens.locks.empty());
}

TEST_F(TableStreamingTest, AnUnreadableTableSendsNothing)
{
    StartSim();
    Slot(1).Loaded = true;
    Slot(1).TableRowCount = 5;   // but no table file
    int16_t last = 0;
    const auto status = DownloadTable(1, last, 20, false);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(last, 0);
    EXPECT_TRUE(Received().empty());
}

} // namespace
} // namespace cordalis::sys
