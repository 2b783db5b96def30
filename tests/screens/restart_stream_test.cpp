// Restarts of a program about four times as long as a slot's ring of table memory, after a
// stopped cycle and after a completed one, at a block later than where the machine stopped
// and at an earlier one, by block restart and by visual restart, in both slots. The controller
// runs whatever its ring holds where the restart block's rows belong, so each restart must
// have put the rows of its run there before the start command: every row from the restart
// block's first to the end row runs once, in order, and nothing is stale, starved, out of
// place or past the end. A restart cancelled after its rows went leaves the table so that a
// plain cycle start runs the whole program.
//
// The controller here leaves VR(81) where a stop left it, and where the last block left it
// after the end row too, and the poll runs on while the machine stands and while a restart
// waits for cycle start: nothing may be streamed on that old block.
#include "restart_screens_fixture.h"

namespace cordalis::test {
namespace {

// The block numbers of the program are its N numbers: N k is block k, on line k + 2.
constexpr int16_t LineOf(int number) { return static_cast<int16_t>(number + 2); }

class LongRestartTest : public RestartBlockTest, public ::testing::WithParamInterface<int16_t> {
protected:
    void SetUp() override
    {
        RestartBlockTest::SetUp();
        simArgs = {"--keep-block-at-end"};
        StartWith("Restart/Long", "Restart/Long", "Long", LongStepsProgram());
        if (Slot() == 2) SwitchToSlot2();
        // 102 blocks, the settings blocks N2 and N102 of two rows each, and the end row.
        ASSERT_EQ(BlockLastRows(Slot()).size(), 102u);
        ASSERT_EQ(TableRows(Slot()).size(), 105u);
    }

    int16_t Slot() const { return GetParam(); }

    std::string Command(const char* fraction) const { return "B" + std::to_string(Slot()) + fraction + "R"; }

    // Every row but the end row, as a plain cycle runs them.
    std::vector<std::string> WholeProgram() const
    {
        std::vector<std::string> whole = TableRows(Slot());
        whole.pop_back();
        return whole;
    }

    // BLOCK RESTART at N`number`, cancelled once the screen waits for cycle start (its rows
    // went out by then), and a few polls with the machine standing.
    void CancelledRestartAt(int number)
    {
        screens::BlockStartForm* blocks = OpenBlockRestart();
        ASSERT_TRUE(blocks);
        blocks->BlockList->SetListIndex(EntryOf(blocks, "N" + std::to_string(number) + " "));
        blocks->SelectButton->click();
        screens::RestartForm* restart = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            return (restart = RestartScreen()) && restart->Step() == screens::RestartStep::AwaitPress;
        }));
        EXPECT_GE(sys::TableStreaming().LastTableRow, BlockLastRows(Slot())[static_cast<size_t>(number - 1)])
            << "the restart block's rows went out";
        IdlePolls(3);
        restart->ExitButton->click();
        ASSERT_TRUE(WaitFor([] { return RestartScreen() == nullptr; }));
        IdlePolls(5);
        EXPECT_EQ(sys::TableStreaming().LastTableRow, sys::Link().InitialTableRows);
    }
};

// Stopped at a block, then restarted by BLOCK RESTART at N`number`, or by VISUAL RESTART with
// the split point `steps` on along N`number`'s line, going on from the block of the next line.
struct AfterStop {
    int16_t stop;
    bool visual;
    int number;
    int steps;
    int16_t block;
    const char* fraction;
    const char* why;
};

TEST_P(LongRestartTest, AfterAStopAtALaterAndAnEarlierBlock)
{
    const AfterStop cases[] = {
        {60, false, 80, 0, 80, ".0008", "beyond the rows sent"},
        {70, false, 20, 0, 20, ".0002", "rows the ring held once and lost since"},
        {50, true, 70, 1, 71, ".00071", "split on N70's arc"},
        {40, true, 9, 2, 10, ".0001", "back on N9's line"},
        // Stopped late, VR(81) left at 95: streamed on it, rows would go round the ring over
        // the restart's own.
        {95, false, 20, 0, 20, ".0002", "late stop, an earlier block"},
        {95, false, 88, 0, 88, ".00088", "block 88's look-ahead (to row 104) holds block 95's row 96"},
        {95, true, 30, 1, 31, ".00031", "late stop, split on N30's line"},
        {95, true, 90, 1, 91, ".00091", "late stop, split on N90's line"},
    };
    for (const AfterStop& c : cases) {
        SCOPED_TRACE(std::string(c.why) + ", stopped at " + std::to_string(c.stop));
        RunPartAndStop(c.stop);
        RestartRun run;
        if (c.visual) {
            PickAndSplit(LineOf(c.number), 0, c.steps);
            run = SelectAndRunToEnd();
        } else {
            run = BlockRestartAtNumber(c.number, LineOf(c.number));
        }
        ExpectRanFrom(run, Slot(), c.block, Command(c.fraction));
    }
}

// Stopped late, at block 95 of 102, VR(81) left there. Streamed on that block, the rows after
// the rewound first ones would go round the ring over them.
TEST_P(LongRestartTest, AfterALateStopAPlainStartAndACancelledRestartRunFromTheFirstRow)
{
    RunPartAndStop(95);
    EXPECT_EQ(sys::TableStreaming().LastTableRow, sys::Link().InitialTableRows) << "nothing more while it stands";
    EXPECT_EQ(RunWholeCycle(), WholeProgram());

    RunPartAndStop(95);
    CancelledRestartAt(20);
    EXPECT_EQ(RunWholeCycle(), WholeProgram());
}

// A completed cycle leaves VR(81) at block 102, the last one run.
TEST_P(LongRestartTest, AfterACompletedCycleAndAfterACancel)
{
    const int16_t n = Slot();
    EXPECT_EQ(RunWholeCycle(), WholeProgram());
    IdlePolls(5);
    ExpectRanFrom(BlockRestartAtNumber(50, LineOf(50)), n, 50, Command(".0005"));
    PickAndSplit(LineOf(90), 0, 1);
    ExpectRanFrom(SelectAndRunToEnd(), n, 91, Command(".00091"));

    // A restart at N95 cancelled while it waits for cycle start: its rows went out, so the
    // table goes back to the program's first rows and a plain cycle start runs it whole.
    CancelledRestartAt(95);
    EXPECT_EQ(RunWholeCycle(), WholeProgram());
}

// A press of one line's time, far shorter than a poll: no poll sees the button, but the
// machine it started runs, waiting for the start command.
TEST_P(LongRestartTest, ACycleStartPressShorterThanAPollStillStartsTheRestart)
{
    RunPartAndStop(95);
    const RestartRun run = BlockRestartAtNumber(50, LineOf(50), "start 1");
    ExpectRanFrom(run, Slot(), 50, Command(".0005"));
    EXPECT_NE(run.notes.find("cycle start: waiting for the restart command"), std::string::npos) << run.notes;
}

INSTANTIATE_TEST_SUITE_P(Slots, LongRestartTest, ::testing::Values(int16_t{1}, int16_t{2}),
                         [](const auto& info) { return "Slot" + std::to_string(info.param); });

} // namespace
} // namespace cordalis::test
