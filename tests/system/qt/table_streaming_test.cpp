// The active slot and the streaming of its TABLE rows, against the simulated controller that
// runs the rows from its ring of table memory and reports the executing block in VR(81).
#include "system/qt/table_streaming.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "link_fixture.h"
#include "system/machine_settings.h"
#include "system/utility.h"

namespace cordalis::sys {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kRunning = 0x4000;

class TableStreamingTest : public test::LinkTest {
protected:
    // Slot n loaded with a table of `rows` rows (SlotTableLines), each a block of its own but
    // for the end row; returns the rows.
    std::vector<std::string> LoadSlot(int16_t n, int16_t rows)
    {
        const std::vector<std::string> lines = test::SlotTableLines(n, rows);
        test::WriteSlotTable(n, lines);
        std::vector<int16_t> lastRows;
        for (int16_t b = 1; b < rows; ++b) lastRows.push_back(b);
        test::WriteSlotBlockFile(n, lastRows);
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
    StartSim({.rowLines = 6});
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
    EXPECT_EQ(notes.find("waiting"), std::string::npos) << notes;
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
    EXPECT_EQ(after.find("waiting"), std::string::npos) << after;
    EXPECT_EQ(GetRspnsInt("VR(85)"), 2);   // two completed cycles
}

INSTANTIATE_TEST_SUITE_P(Slots, StreamingPerSlot, ::testing::Values(int16_t{1}, int16_t{2}),
                         [](const auto& info) { return "Slot" + std::to_string(info.param); });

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

TEST_F(TableStreamingTest, AnUnreadableTableSendsNothingAndSaysSo)
{
    StartSim();
    Slot(1).Loaded = true;
    Slot(1).TableRowCount = 5;   // but no table file
    int16_t last = 0;
    const auto status = DownloadTable(1, last, 20, false);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(last, 0);
    EXPECT_TRUE(Received().empty());
    ASSERT_EQ(screens.warnings.size(), 1u);
    EXPECT_NE(screens.warnings[0].text.find("Table Row Unreadable : row 1 of "), std::string::npos)
        << screens.warnings[0].text;
}

TEST_F(TableStreamingTest, ARowThatCannotBeReadStopsTheSendingBeforeItAndIsReportedOnce)
{
    StartSim();
    std::vector<std::string> lines = LoadSlot(1, 6);
    const std::string good3 = lines[2];
    lines[2] = "";   // a blank record: sent, it would be an empty command and the row lost
    test::WriteSlotTable(1, lines);
    int16_t last = 0;
    EXPECT_FALSE(DownloadTable(1, last, 6, false).ok());
    EXPECT_EQ(last, 2);
    EXPECT_FALSE(DownloadTable(1, last, 6, false).ok());
    EXPECT_EQ(last, 2);
    EXPECT_EQ(Received(), (std::vector<std::string>{lines[0], lines[1]}));
    ASSERT_EQ(screens.warnings.size(), 1u) << "reported once, not at every poll";
    EXPECT_NE(screens.warnings[0].text.find("Table Row Unreadable : row 3 of "), std::string::npos);
    EXPECT_NE(Read("Service/Errors.txt").find("Error Text :  Table Row Unreadable : row 3 of "), std::string::npos);

    // Mended, the row goes and the rest after it.
    lines[2] = good3;
    test::WriteSlotTable(1, lines);
    EXPECT_TRUE(DownloadTable(1, last, 6, false).ok());
    EXPECT_EQ(last, 6);
    EXPECT_EQ(TableLinesReceived(), lines);
}

TEST_F(TableStreamingTest, ARowTheControllerRefusesIsSentAgainAtTheNextCall)
{
    const std::vector<std::string> table = test::SlotTableLines(1, 6);
    StartSim({.script = "after \"" + table[2] + "\" error\n"});
    LoadSlot(1, 6);
    int16_t last = 0;
    EXPECT_TRUE(DownloadTable(1, last, 6, false).ok());
    EXPECT_EQ(last, 2) << "the refused row is not counted as sent";
    ASSERT_EQ(screens.warnings.size(), 1u);
    EXPECT_NE(screens.warnings[0].text.find("GetTrio Error : " + table[2]), std::string::npos);
    EXPECT_TRUE(DownloadTable(1, last, 6, false).ok());
    EXPECT_EQ(last, 6);
    EXPECT_EQ(TableLinesReceived(), (std::vector<std::string>{table[0], table[1], table[2], table[2], table[3],
                                                              table[4], table[5]}));
}

// A slot map of blocks of the given row counts (1 or 2), whose rows are laid out in slot n's
// ring as the table builder lays them: one-row blocks are moves of 7 values, two-row blocks
// settings rows of 7 and 6; the end row follows.
SlotTableMap MapOf(int16_t n, const std::vector<int>& blockRows)
{
    const int base = n == 2 ? 750 : 500, limit = n == 2 ? 950 : 700;
    SlotTableMap map;
    map.Loaded = true;
    int index = base;
    const auto row = [&](int values) {
        if (index > limit) index = base;
        map.Rows.push_back({static_cast<int16_t>(index), static_cast<int16_t>(values)});
        index += values;
    };
    for (int rows : blockRows) {
        row(7);
        if (rows == 2) row(6);
        map.BlockLastRow.push_back(static_cast<int16_t>(map.Rows.size()));
    }
    row(1);
    return map;
}

TEST(TableRowsDue, CountsTheLookAheadInRowsFromTheExecutingBlocksLastRow)
{
    // Blocks 1 to 3 moves, then 60 settings blocks of two rows, then 10 moves.
    std::vector<int> blocks(3, 1);
    blocks.insert(blocks.end(), 60, 2);
    blocks.insert(blocks.end(), 10, 1);
    const SlotTableMap map = MapOf(1, blocks);
    const auto rowCount = static_cast<int16_t>(map.Rows.size());
    struct Case {
        int16_t block, last, lookAhead, due;
    };
    const Case cases[] = {
        {0, 0, 15, 15},       // nothing runs yet: the first rows
        {0, 20, 15, 20},      // never below what went
        {3, 18, 15, 18},      // block 3 ends at row 3: 18 is enough
        {4, 18, 15, 20},      // block 4 is rows 4 and 5
        {10, 20, 15, 32},     // block 10 ends at row 17
        {63, 120, 15, 138},   // the last settings block ends at row 123; the table at 134
        {73, 130, 15, rowCount},
        {200, 130, 15, rowCount},   // a block beyond the program: the rest of the table
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableRowsDue(map, c.block, c.last, c.lookAhead, rowCount), std::min(c.due, rowCount))
            << "block " << c.block;
}

TEST(TableRowsDue, NeverOverwritesARowOfTheRingNotYetRun)
{
    for (int16_t n : {int16_t{1}, int16_t{2}}) {
        std::vector<int> blocks;
        for (int b = 0; b < 150; ++b) blocks.push_back(b % 3 == 0 ? 1 : 2);
        const SlotTableMap map = MapOf(n, blocks);
        const auto rowCount = static_cast<int16_t>(map.Rows.size());
        const auto meet = [&](int a, int b) {
            const auto& x = map.Rows[static_cast<size_t>(a - 1)];
            const auto& y = map.Rows[static_cast<size_t>(b - 1)];
            return x.Index < y.Index + y.Count && y.Index < x.Index + x.Count;
        };
        for (int16_t block = 1; block <= 150; block += 7) {
            const int first = block > 1 ? map.BlockLastRow[static_cast<size_t>(block - 2)] + 1 : 1;
            const int16_t last = map.BlockLastRow[static_cast<size_t>(block - 1)];
            // A look-ahead far beyond what the ring holds is cut where the ring is full.
            const int16_t due = TableRowsDue(map, block, last, 100, rowCount);
            ASSERT_GE(due, std::min<int>(rowCount, last + 15)) << "slot " << n << " block " << block;
            for (int r = last + 1; r <= due; ++r)
                for (int q = first; q < r; ++q) ASSERT_FALSE(meet(r, q)) << "row " << r << " over row " << q;
            if (due < rowCount) {
                bool full = false;
                for (int q = first; q <= due; ++q) full = full || meet(due + 1, q);
                EXPECT_TRUE(full) << "slot " << n << " block " << block << ": cut short at row " << due;
            }
        }
    }
}

TEST(RestartStream, GoesOnFromTheLastRowOnlyWhileTheBlocksRowsAreWhereTheyWerePut)
{
    // Slot 1, 60 one-row blocks and the end row: 29 rows of 7 values fill the ring (500 to
    // 696), so row 30 goes back to 500, over row 1, and row r + 29 over row r.
    const SlotTableMap single = MapOf(1, std::vector<int>(60, 1));
    // Slot 2, 28 one-row blocks (750 to 939), a settings block whose first row (946 to 952)
    // and second row (back to 750, 750 to 755) fall either side of the wrap, then 40 one-row
    // blocks from 756 on: row 31 + k at 756 + 7k, so row 57 is at 938 and row 58 at 945.
    std::vector<int> split(28, 1);
    split.push_back(2);
    split.insert(split.end(), 40, 1);
    const SlotTableMap settings = MapOf(2, split);
    struct Case {
        const SlotTableMap* map;
        int16_t block, last, from;
    };
    const Case cases[] = {
        {&single, 25, 20, 20},   // not sent yet: the stream goes on to it
        {&single, 10, 20, 20},   // sent, and nothing came round the ring since
        {&single, 1, 29, 29},    // a whole ring on, row 1 still there
        {&single, 1, 30, 0},     // row 30 went over row 1
        {&single, 5, 33, 33},    // rows 30 to 33 took 500 to 527; row 5 is at 528
        {&single, 4, 33, 0},     // row 33 took row 4's place
        {&single, 61, 61, 61},   // the end row, sent last
        {&single, 99, 40, 40},   // past the last block: the end row, not sent yet
        {&settings, 29, 30, 30},   // both rows of the settings block in place
        {&settings, 29, 57, 57},
        {&settings, 29, 58, 0},    // row 58 over the first row
        {&settings, 28, 56, 56},
        {&settings, 28, 57, 0},    // row 57 (938 to 944) over row 28 (939 to 945)
        {&single, 10, 62, 0},      // more rows sent than the map knows
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestartStreamFrom(*c.map, c.block, c.last), c.from)
            << "block " << c.block << " last " << c.last << (c.map == &settings ? " (settings)" : "");
    EXPECT_EQ(RestartStreamFrom(SlotTableMap{}, 10, 20), 0) << "no map: from the first row";
}

TEST(RestartStream, ATableLineIsKeptFromTheRings)
{
    const struct {
        const char* command;
        bool ring;
    } cases[] = {
        {"TABLE (37,-999)", false},  {"TABLE (499,-999)", false}, {"TABLE (500,-999)", true},
        {"TABLE (707,-999)", true},  {"TABLE (708,-999)", false}, {"TABLE (749,-999)", false},
        {"TABLE (748,1,2)", false},  {"TABLE (749,1,2)", true},   {"TABLE (957,-999)", true},
        {"TABLE (958,-999)", false}, {"TABLE(600,-999)", true},   {"TABLE (32767,-999)", false},
        {"TABLE (X,-999)", true},    {"TABLE (-5,-999)", true},
    };
    for (const auto& c : cases) EXPECT_EQ(WritesIntoTableRing(c.command), c.ring) << c.command;
}

TEST_F(TableStreamingTest, ARestartsRowsGoOutBeforeItStartsAndComeRoundAgainWhenOverwritten)
{
    StartSim();
    const std::vector<std::string> table = LoadSlot(1, 70);   // blocks 1 to 69, row b each
    Link().InitialTableRows = 20;
    Link().TableLookAhead = 15;
    ProgramSlots().ActiveSlot = 1;
    int16_t& last = TableStreaming().LastTableRow;
    ASSERT_TRUE(DownloadTable(1, last, 20, false).ok());
    const auto rows = [&](int from, int to) {
        return std::vector<std::string>(table.begin() + from - 1, table.begin() + to);
    };
    const auto sentSince = [&](size_t mark) {
        std::vector<std::string> lines = TableLinesReceived();
        return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(mark), lines.end());
    };

    // Block 40: the stream goes on from row 21 to 40 + 15.
    size_t mark = TableLinesReceived().size();
    RestartRows sent = SendRestartRows(40);
    EXPECT_TRUE(sent.Sent && sent.Complete);
    EXPECT_EQ(sentSince(mark), rows(21, 55));
    EXPECT_EQ(last, 55);

    // Block 45 went out ten rows ago, still in place: five more rows.
    mark = TableLinesReceived().size();
    SendRestartRows(45);
    EXPECT_EQ(sentSince(mark), rows(56, 60));

    // Block 10 went out 50 rows ago, more than the ring holds: the stream starts again.
    mark = TableLinesReceived().size();
    sent = SendRestartRows(10);
    EXPECT_TRUE(sent.Sent && sent.Complete);
    EXPECT_EQ(sentSince(mark), rows(1, 25));
    EXPECT_EQ(last, 25);

    // Block 3 and its look-ahead are there already.
    mark = TableLinesReceived().size();
    sent = SendRestartRows(3);
    EXPECT_FALSE(sent.Sent);
    EXPECT_TRUE(sent.Complete);
    EXPECT_TRUE(sentSince(mark).empty());
    EXPECT_TRUE(screens.warnings.empty());

    // With the link off nothing goes and nothing is missing.
    Link().LinkEnabled = false;
    sent = SendRestartRows(69);
    EXPECT_FALSE(sent.Sent);
    EXPECT_TRUE(sent.Complete);
    EXPECT_EQ(last, 25);
}

TEST_F(TableStreamingTest, ARestartRowTheControllerRefusesLeavesTheRowsIncomplete)
{
    const std::vector<std::string> table = test::SlotTableLines(1, 40);
    StartSim({.script = "each \"" + table[24] + "\" error\n"});   // row 25
    LoadSlot(1, 40);
    Link().TableLookAhead = 15;
    ProgramSlots().ActiveSlot = 1;
    ASSERT_TRUE(DownloadTable(1, TableStreaming().LastTableRow, 20, false).ok());
    screens.answer = false;   // the comms question: go on
    const RestartRows sent = SendRestartRows(20);
    EXPECT_TRUE(sent.Sent);
    EXPECT_FALSE(sent.Complete);
    EXPECT_EQ(TableStreaming().LastTableRow, 24) << "rows up to the one refused";
}

// VR(81) is the controller program's own: after a stop it may still name the block where the
// machine stood. The look-ahead counts from the coming run's first block while the machine
// stands, and after the start until VR(81) moves off the value it held while standing.
TEST_F(TableStreamingTest, TheLookAheadCountsFromTheRunsFirstBlockUntilVr81Moves)
{
    StartSim();
    LoadSlot(1, 70);
    Link().InitialTableRows = 20;
    Link().TableLookAhead = 15;
    ProgramSlots().ActiveSlot = 1;
    const auto poll = [](int16_t block, bool read, bool running) { return LookAheadBlock(block, read, running); };

    // A run going on block 40; then it stops there.
    EXPECT_EQ(poll(40, true, true), 40);
    EXPECT_EQ(poll(40, true, false), -1) << "stood: no rows on VR(81), no run prepared yet";
    RewindTable();
    EXPECT_EQ(poll(40, true, false), 1) << "the table started again: the next run starts at block 1";
    // Cycle start: VR(81) still 40, a read lost, then 40 again: still block 1; then it moves.
    EXPECT_EQ(poll(40, true, true), 1);
    EXPECT_EQ(poll(0, false, true), 1) << "a failed read is no change";
    EXPECT_EQ(poll(40, true, true), 1);
    EXPECT_EQ(poll(2, true, true), 2);
    EXPECT_EQ(poll(0, false, true), 0) << "taken as read from here on";
    EXPECT_EQ(poll(40, true, true), 40);

    // Stopped at 45, a restart from block 12: while it waits for its start command (the
    // controller already running) and after it, block 12 until VR(81) moves, even onto 12.
    EXPECT_EQ(poll(45, true, false), -1);
    RewindTable();
    ASSERT_TRUE(SendRestartRows(12).Complete);
    EXPECT_EQ(poll(45, true, true), 12) << "waiting for the start command";
    RestartStarted();
    EXPECT_EQ(poll(45, true, true), 12);
    EXPECT_EQ(poll(12, true, true), 12);
    EXPECT_EQ(poll(13, true, true), 13);

    // A restart from block 3 that ends without its start command and without rows of its
    // own (rows 1 to 20 hold its look-ahead): block 1 again, as before it.
    EXPECT_EQ(poll(50, true, false), -1);
    RewindTable();
    const RestartRows none = SendRestartRows(3);
    EXPECT_FALSE(none.Sent);
    EXPECT_EQ(poll(50, true, false), 3);
    RestartDropped();
    EXPECT_EQ(poll(50, true, false), 1);
}

// Without the map of the slot's rows nobody can say which rows are the restart block's: the
// restart is refused with the reason before anything is sent.
TEST_F(TableStreamingTest, ARestartWithoutTheMapOfItsRowsSendsNothing)
{
    StartSim();
    LoadSlot(1, 40);
    ProgramSlots().ActiveSlot = 1;
    // The block file says 40 records and holds 30.
    std::filesystem::resize_file(SlotFilePath(1, "krw"), 30 * 516);
    ASSERT_FALSE(LoadTableMap(1).ok());
    const RestartRows sent = SendRestartRows(12);
    EXPECT_NE(sent.Error.find("Actvprg1.krw"), std::string::npos) << sent.Error;
    EXPECT_FALSE(sent.Sent);
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(TableStreaming().LastTableRow, 0);
}

// The map was read whole, then the table file changed under it: every row a restart would
// send, and every row after them to the program's last, is read before the first goes, so a
// file that cannot give one refuses the restart naming the row and the file, and nothing
// reaches the controller. Blocks are one row each here: a restart from block 12, with rows 1
// to 20 sent, sends rows 21 to 27 of 40.
TEST_F(TableStreamingTest, ARestartWhoseRowsTheTableFileCannotGiveSendsNothing)
{
    struct Case {
        const char* what;
        int rowsKept;          // records left in the file
        int badRow;            // a row that is no TABLE line, or 0
        std::string because;   // the reason, after the row and before the file's own words
    };
    const std::string table = SlotFilePath(1, "tbl");
    const Case cases[] = {
        {"cut short after row 25", 25, 0, "Row 26 is not in " + table + " (25 rows)"},
        {"cut short after the rows sent", 35, 0, "Row 36 is not in " + table + " (35 rows)"},
        {"row 23 no TABLE line", 40, 23, "Row 23 of " + table + " is not a table row"},
        {"row 39 no TABLE line", 40, 39, "Row 39 of " + table + " is not a table row"},
    };
    StartSim();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = LoadSlot(1, 40);
        ProgramSlots().ActiveSlot = 1;
        ASSERT_TRUE(LoadTableMap(1).ok());
        TableStreaming().LastTableRow = 0;
        ASSERT_TRUE(DownloadTable(1, TableStreaming().LastTableRow, 20, false).ok());
        ASSERT_EQ(PlanRestartRows(12).Rows, std::vector<std::string>(lines.begin() + 20, lines.begin() + 27));

        if (c.badRow > 0) lines[static_cast<size_t>(c.badRow - 1)] = "VR(91)=3";
        lines.resize(static_cast<size_t>(c.rowsKept));
        test::WriteSlotTable(1, lines);
        const size_t mark = Received().size();
        const RestartRows sent = SendRestartRows(12);
        EXPECT_EQ(sent.Error, c.because);
        EXPECT_FALSE(sent.Sent);
        EXPECT_EQ(Received().size(), mark) << "nothing sent";
        EXPECT_EQ(TableStreaming().LastTableRow, 20);
    }
}

TEST_F(TableStreamingTest, AnEmptiedSlotWhoseRowsWentGetsTheEndRow)
{
    InstallTableStreaming();
    StartSim({.script = "after \"TABLE(750,-999)\" error\n"});
    const std::vector<std::string> one = LoadSlot(1, 5);
    LoadSlot(2, 5);
    int16_t last = 0;
    ASSERT_TRUE(DownloadTable(1, last, 5, false).ok());
    last = 0;
    ASSERT_TRUE(DownloadTable(2, last, 2, false).ok());
    const size_t sent = Received().size();

    ClearProgramSlot(1);
    EXPECT_EQ(Received().back(), "TABLE(500,-999)");
    ClearProgramSlot(1);   // emptied again: its rows are out of the controller already
    EXPECT_EQ(Received().size(), sent + 1);

    // The controller refuses slot 2's end row: it goes again at the next poll.
    ClearProgramSlot(2);
    EXPECT_EQ(Received().size(), sent + 3);   // the end row, then the empty line that resynchronises
    EXPECT_EQ(Received()[sent + 1], "TABLE(750,-999)");
    EXPECT_TRUE(TableStreaming().EndRowDue[2]);
    int16_t block = 0;
    KeepTableAhead(block, TableStreaming().LastTableRow);
    EXPECT_EQ(Received().size(), sent + 4);
    EXPECT_EQ(Received().back(), "TABLE(750,-999)");
    EXPECT_FALSE(TableStreaming().EndRowDue[2]);
}

TEST_F(TableStreamingTest, ASlotWhoseRowsNeverWentSendsNothingWhenEmptied)
{
    InstallTableStreaming();
    StartSim();
    LoadSlot(1, 5);
    ClearProgramSlot(1);
    ClearProgramSlot(2);
    Pause(50);
    EXPECT_TRUE(Received().empty());
}

} // namespace
} // namespace cordalis::sys
