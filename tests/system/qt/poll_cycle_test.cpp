// The poll cycle against the simulated controller: the order of a tick's exchanges, the
// machine flags from the status word, the table kept ahead of a running program, the end of a
// cycle, the timer, and the failures that must not make a running machine look idle.
#include "system/qt/poll_cycle.h"

#include <filesystem>

#include "platform/qt/event_wait.h"
#include "platform/qt/hidden_hosts.h"
#include "system/qt/controller_link.h"
#include "system/machine_settings.h"
#include "system/qt/table_streaming.h"
#include "system_fixture.h"

namespace cordalis::sys {
namespace {

class PollCycleTest : public test::SystemTest {
protected:
    std::vector<std::string> ReceivedSince(size_t from) const
    {
        std::vector<std::string> lines = Received();
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())));
        return lines;
    }
    std::vector<std::string> TableLinesReceived() const
    {
        std::vector<std::string> lines;
        for (const std::string& l : Received())
            if (l.rfind("TABLE(", 0) == 0) lines.push_back(l);
        return lines;
    }
    static size_t Count(const std::vector<std::string>& lines, const std::string& line)
    {
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
    static platform::IntervalTimer& Timer() { return platform::TrioForm().PollTimer; }
};

TEST_F(PollCycleTest, ATickAsksInItsFixedOrderAndFillsTheOpenScreens)
{
    StartSim({.args = {"--set", "VR(98)=90", "--set", "VR(82)=4", "--set", "VR(83)=10", "--set", "VR(84)=3"}});
    WriteLoadedSlot(1, 30, 10);
    LoadSlotRecord(1);
    TableStreaming().LastTableRow = 10;   // every row is already there
    ui.visible = {"MessageForm", "MachineForm", "LaserStatusForm", "SetupForm", "BatchForm"};

    PollController();
    std::vector<std::string> expected = {"? VR(19)",       "? VR(52)",       "? MPOS AXIS(0)", "? MPOS AXIS(1)",
                                         "? MPOS AXIS(4)", "? VR(98)",       "? VR(25)",       "? VR(81)",
                                         "? VR(16)",       "? VR(17)",       "? VR(25)",       "? VR(70)",
                                         "? VR(65)",       "? VR(69)",       "? VR(71)",       "? VR(72)",
                                         "? VR(73)",       "? VR(78)",       "? VR(74)",       "? VR(75)",
                                         "? VR(76)",       "? VR(77)",       "? VR(30)",       "? VR(31)",
                                         "? VR(82)",       "? VR(83)",       "? VR(84)",       "? VR(85)"};
    EXPECT_EQ(Received(), expected);
    EXPECT_EQ(ui.Text("MachineForm", "FeedBox"), "90");
    EXPECT_EQ(ui.Text("LaserStatusForm", "FeedBox", 3), "90");
    EXPECT_EQ(ui.Text("SetupForm", "TimeBox"), "0:00");
    EXPECT_EQ(ui.Text("BatchForm", "BatchBox", 5), "3");
    EXPECT_EQ(ui.messageButton, "Ok Message Button");
    EXPECT_TRUE(ui.warnings.empty());
}

TEST_F(PollCycleTest, StatusBitsBecomeTheMachineFlags)
{
    StartSim();
    struct Case {
        int32_t word;
        int16_t typeDigit;
        bool running, feedHold, error, profiling;
    };
    const Case cases[] = {
        {0x4000 | 0x800 | 0x2000 | 0x200000, 1, true, true, true, true},
        {0x4000 | 0x1000 | 0x8000 | 0x20000, 1, true, false, false, false},
        {0x200000 | 0x4000, 0, true, false, false, false},   // bit 21 needs a machine with stations
        {0, 1, false, false, false, false},
    };
    bool wasRunning = false;
    for (const Case& c : cases) {
        Download("VR(19)=" + LongToText(c.word));
        MachineState().Settings.MachineTypeDigit = c.typeDigit;
        PollController();
        const PollState& p = Poll();
        EXPECT_EQ(p.StatusWord, c.word);
        EXPECT_EQ(p.MachineRunning, c.running) << std::hex << c.word;
        EXPECT_EQ(p.WasRunning, wasRunning) << std::hex << c.word;
        EXPECT_EQ(p.FeedholdActive, c.feedHold) << std::hex << c.word;
        EXPECT_EQ(p.ErrorActive, c.error) << std::hex << c.word;
        EXPECT_EQ(p.Profiling, c.profiling) << std::hex << c.word;
        wasRunning = c.running;
    }
}

TEST_F(PollCycleTest, AProgramRunsWithItsRowsAheadAndItsEndRefreshesTheCountersAndRewindsTheTable)
{
    StartSim({.args = {"--set", "VR(82)=4", "--set", "VR(83)=10", "--set", "VR(84)=3"}, .rowLines = 6});
    WriteLoadedSlot(1, 30, 60, 59);   // several times round the slot's ring of table memory
    LoadSlotRecord(1);
    LinkState& link = Link();
    link.InitialTableRows = 20;
    link.TableLookAhead = 15;
    link.PollInterval = link.FirstPollInterval = 10;
    ASSERT_TRUE(DownloadTable(1, TableStreaming().LastTableRow, link.InitialTableRows, false));
    Download("VR(91)=1");

    RestartPolling(true);
    sim->PressCycleStart();
    bool seenRunning = false;
    int16_t highest = 0;
    int refreshesWhileRunning = 0;
    ASSERT_TRUE(test::RunEventsUntil(
        [&] {
            const PollState& p = Poll();
            seenRunning = seenRunning || p.MachineRunning;
            highest = std::max(highest, p.CurrentBlock);
            if (p.MachineRunning && Count(Received(), "? VR(82)") > 0) ++refreshesWhileRunning;
            return seenRunning && !p.MachineRunning;
        },
        20000))
        << sim->Notes();
    StopPolling(true);

    EXPECT_GE(highest, 50);
    EXPECT_EQ(refreshesWhileRunning, 0) << "no batch refresh while the cycle runs";
    // Every row once, in order; then, at the end of the cycle, the first rows again.
    std::vector<std::string> expected = tableRows[1];
    expected.insert(expected.end(), tableRows[1].begin(), tableRows[1].begin() + 20);
    EXPECT_EQ(TableLinesReceived(), expected);
    EXPECT_EQ(TableStreaming().LastTableRow, 20);
    const std::string notes = sim->Notes();
    EXPECT_EQ(notes.find("waiting"), std::string::npos) << "the controller never waited for a row\n" << notes;
    // The tick that saw the end read the counters back: the controller counted the sheet.
    EXPECT_EQ(Count(Received(), "? VR(85)"), 1u);
    const BatchCounters& c = Slot(1).Counters;
    EXPECT_EQ(c.PartsPerSheet, 4);
    EXPECT_EQ(c.CompletedSheets, 1);
    EXPECT_EQ(c.SheetsToGo, 2);
    EXPECT_TRUE(ui.warnings.empty());
}

TEST_F(PollCycleTest, AFailedStatusQueryDoesNotMakeARunningMachineLookIdle)
{
    StartSim({.args = {"--set", "VR(19)=16384"}});
    WriteLoadedSlot(1, 30, 10);
    LoadSlotRecord(1);
    TableStreaming().LastTableRow = 10;
    PollController();
    ASSERT_TRUE(Poll().MachineRunning);

    sim->Control("after \"? VR(19)\" error");
    const size_t before = Received().size();
    PollController();
    EXPECT_TRUE(Poll().MachineRunning);
    EXPECT_TRUE(Poll().WasRunning);
    EXPECT_EQ(Poll().StatusWord, 16384);
    const std::vector<std::string> tick = ReceivedSince(before);
    EXPECT_EQ(Count(tick, "? VR(82)"), 0u) << "no cycle end: no batch refresh";
    EXPECT_TRUE(TableLinesReceived().empty()) << "no cycle end: the table is not rewound";
    ASSERT_EQ(ui.warnings.size(), 1u);   // the failure itself is asked about
    EXPECT_NE(ui.warnings[0].text.find("GetTrio Error"), std::string::npos);
}

TEST_F(PollCycleTest, AFailedBlockQueryIsNotAskedAboutAndTheViewFollowsTheBlock)
{
    StartSim({.script = "after \"? VR(81)\" error\n"});
    WriteLoadedSlot(1, 30, 10);
    LoadSlotRecord(1);
    ui.visible = {"ViewProgForm"};
    PollController();
    EXPECT_TRUE(ui.warnings.empty());
    EXPECT_FALSE(Exists("Service/Errors.txt"));
    EXPECT_TRUE(Link().CommsErrorBoxEnabled);
    EXPECT_EQ(Poll().CurrentBlock, 0);
    EXPECT_EQ(ui.Text("ViewProgForm", "ViewProg", 1), "N1 G01 X1");
    EXPECT_EQ(Poll().ShownBlock, 0);
    EXPECT_EQ(Poll().ShownSlot, 1);

    // The same block again: the view is left alone; a forced refresh redraws it.
    ui.texts.clear();
    PollController();
    EXPECT_TRUE(ui.texts.count({"ViewProgForm", "ViewProg", 1}) == 0);
    Poll().ShownBlock = -1;
    PollController();
    EXPECT_EQ(ui.Text("ViewProgForm", "ViewProg", 1), "N1 G01 X1");
}

TEST_F(PollCycleTest, TheFirstTickComesAfterTheFirstIntervalThenAtThePollInterval)
{
    Link().PollInterval = 40;
    Link().FirstPollInterval = 400;
    Poll().ShownSlot = -1;   // every tick sets it to the active slot
    QElapsedTimer clock;
    clock.start();
    RestartPolling(true);
    EXPECT_TRUE(Poll().PollingActive);
    EXPECT_EQ(Timer().Interval(), 400);
    ASSERT_TRUE(test::RunEventsUntil([] { return Poll().ShownSlot == 1; }, 3000));
    EXPECT_GE(clock.elapsed(), 380);
    EXPECT_EQ(Timer().Interval(), 40);

    Poll().ShownSlot = -1;
    clock.restart();
    ASSERT_TRUE(test::RunEventsUntil([] { return Poll().ShownSlot == 1; }, 3000));
    EXPECT_LT(clock.elapsed(), 300);

    // With the link off every tick reads 0 and sends nothing.
    EXPECT_EQ(Poll().StatusWord, 0);
    EXPECT_FALSE(Poll().MachineRunning);

    StopPolling(false);
    EXPECT_TRUE(Poll().PollingActive) << "paused, still meant to run";
    EXPECT_FALSE(Timer().Ticking());
    EXPECT_EQ(Timer().Interval(), 0);
    RestartPolling(false);
    EXPECT_TRUE(Timer().Ticking());
    StopPolling(true);
    EXPECT_FALSE(Poll().PollingActive);
    EXPECT_FALSE(Timer().Ticking());
}

TEST_F(PollCycleTest, ATickInsideAWaitIsSkippedNeverNested)
{
    StartSim({.args = {"--set", "VR(19)=16384"}, .script = "after \"VR(1)=1\" delay 300\n"});
    Link().PollInterval = Link().FirstPollInterval = 10;
    PollController();
    ASSERT_TRUE(Poll().MachineRunning);

    const size_t before = Received().size();
    const int32_t skipped = Poll().SkippedTicks;
    RestartPolling(true);
    Download("VR(1)=1");   // its reply comes 300 ms late; ticks fall inside the wait
    StopPolling(true);
    EXPECT_GT(Poll().SkippedTicks, skipped);
    EXPECT_EQ(ReceivedSince(before), std::vector<std::string>{"VR(1)=1"});
    EXPECT_TRUE(Poll().MachineRunning);
    EXPECT_TRUE(ui.warnings.empty());
}

// A held key that sends a command at every repeat, with a reply delay: each exchange stops the
// poll timer and starts it again, and the commands follow one another faster than the poll
// interval. The poll keeps its pace all the same. Judged by what the controller received, not
// by the clock: every command lasts at least the reply delay, so one poll interval holds at
// most interval / delay of them.
TEST_F(PollCycleTest, WithAReplyDelayCommandsFasterThanTheIntervalLeaveThePollItsPace)
{
    StartSim();
    LinkState& link = Link();
    link.ReplyDelay = 5;
    link.PollInterval = 50;
    link.FirstPollInterval = 50;
    const std::string jog = "VR(48)=19";
    // Commands between one tick's first query and the next tick's: one interval's worth
    // (50 / 5), the one under way when the tick fell due, and as much again for slack.
    constexpr int kMostBetweenTicks = 2 * 50 / 5 + 1;
    // Enough of them that a poll held off throughout cannot pass for one at its pace.
    constexpr int kLeastCommands = 3 * kMostBetweenTicks;
    const size_t before = Received().size();

    // The operator's key repeats: like key events, they run only on the event loop itself,
    // never inside an exchange's wait or a tick, and one follows as soon as the last is done.
    int sent = 0;
    QTimer keyRepeat;
    keyRepeat.setInterval(1);
    QObject::connect(&keyRepeat, &QTimer::timeout, [&] {
        if (ExchangeInProgress() || platform::WaitDepth() > 0 || Poll().InPoll) return;
        ++sent;
        Download(jog);
    });
    QElapsedTimer held;
    held.start();
    RestartPolling(true);
    keyRepeat.start();
    const bool done = test::RunEventsUntil([&] { return held.elapsed() >= 2000 && sent >= kLeastCommands; }, 120000);
    keyRepeat.stop();
    StopPolling(true);
    Download("VR(48)=0");
    ASSERT_TRUE(done) << sent << " commands sent";

    const std::vector<std::string> lines = ReceivedSince(before);
    std::vector<int> between;
    int commands = 0;
    bool inTick = false;
    for (const std::string& line : lines) {
        if (line == "? VR(19)") {
            ASSERT_FALSE(inTick) << "a tick began inside another";
            between.push_back(commands);
            commands = 0;
            inTick = true;
        } else if (line == "? VR(81)") {
            inTick = false;
        } else if (line == jog) {
            EXPECT_FALSE(inTick) << "a command inside a tick: the tick ran inside an exchange";
            ++commands;
        }
    }
    between.push_back(commands);
    ASSERT_GE(between.size(), 3u) << "no poll tick among " << sent << " commands";
    // The first count is from the restart to the first tick, the last from the last tick on.
    for (size_t i = 0; i < between.size(); ++i)
        EXPECT_LE(between[i], kMostBetweenTicks) << "commands before tick " << i << ": "
                                                 << testing::PrintToString(between);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), jog), sent);
    EXPECT_TRUE(ui.warnings.empty());
}

// Work that pauses polling around many exchanges (a table sent as busy) gets no tick between
// them, however long ago the last tick was due; the poll goes on once the work is done.
TEST_F(PollCycleTest, WithAReplyDelayNoTickRunsInsideWorkThatPausedPolling)
{
    StartSim();
    WriteLoadedSlot(1, 30, 40);
    LoadSlotRecord(1);
    LinkState& link = Link();
    link.ReplyDelay = 5;
    link.PollInterval = link.FirstPollInterval = 10;
    RestartPolling(true);
    ASSERT_TRUE(test::RunEventsUntil([&] { return Count(Received(), "? VR(19)") >= 1; }, 5000));
    const size_t before = Received().size();
    int16_t last = 0;
    ASSERT_TRUE(DownloadTable(1, last, 40, true));
    const size_t after = Received().size();
    ASSERT_TRUE(test::RunEventsUntil([&] { return Count(ReceivedSince(after), "? VR(19)") >= 1; }, 5000));
    StopPolling(true);

    std::vector<std::string> work = ReceivedSince(before);
    work.resize(after - before);
    EXPECT_EQ(work, tableRows[1]);
    EXPECT_TRUE(ui.warnings.empty());
}

TEST_F(PollCycleTest, OkToTheQuestionDuringATickEndsTheSystemAndPollingStaysStopped)
{
    StartSim({.script = "after \"? VR(19)\" error\n"});
    Link().PollInterval = Link().FirstPollInterval = 10;
    ui.answer = true;
    RestartPolling(true);
    ASSERT_TRUE(test::RunEventsUntil([&] { return !ender.ends.empty(); }, 3000));
    EXPECT_TRUE(test::RunEventsUntil([] { return false; }, 100) == false);
    EXPECT_EQ(ender.ends, std::vector<int>{0}) << "the orderly end ran once";
    EXPECT_FALSE(Poll().PollingActive);
    EXPECT_FALSE(Timer().Ticking()) << "the tick did not arm the timer again";
}

TEST_F(PollCycleTest, TheCommsLogIsMovedAsideOnlyBeyondItsLimit)
{
    Link().CommsLogEnabled = true;   // the link itself is off: nothing else writes the log
    const std::string log = Paths().ServicePath + "Polling.txt";
    const std::string backup = Paths().ServicePath + "Polling.bak";
    test::WriteBytes(backup, "old");
    test::WriteBytes(log, "x");
    std::filesystem::resize_file(log, CommsLogLimit);
    PollController();
    EXPECT_TRUE(std::filesystem::exists(log)) << "exactly the limit stays";
    EXPECT_EQ(test::ReadBytes(backup), "old");

    std::filesystem::resize_file(log, CommsLogLimit + 1);
    PollController();
    EXPECT_FALSE(std::filesystem::exists(log));
    ASSERT_TRUE(std::filesystem::exists(backup));
    EXPECT_EQ(std::filesystem::file_size(backup), static_cast<uintmax_t>(CommsLogLimit + 1));

    // Without the comms log nothing is rotated.
    Link().CommsLogEnabled = false;
    test::WriteBytes(log, "x");
    std::filesystem::resize_file(log, CommsLogLimit + 1);
    PollController();
    EXPECT_TRUE(std::filesystem::exists(log));
}

} // namespace
} // namespace cordalis::sys
