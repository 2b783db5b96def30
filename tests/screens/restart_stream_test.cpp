// Restarts of a program about four times as long as a slot's ring of table memory, after a
// stopped cycle and after a completed one, at a block later than where the machine stopped
// and at an earlier one, by block restart and by visual restart, in both slots. The controller
// runs whatever its ring holds where the restart block's rows belong, so each restart must
// have put the rows of its run there before the start command: every row from the restart
// block's first to the end row runs once, in order, and nothing is stale, starved, out of
// place or past the end. A restart cancelled after its rows went leaves the table so that a
// plain cycle start runs the whole program.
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
        StartWith("Restart/Long", "Restart/Long", "Long", LongStepsProgram());
        if (Slot() == 2) SwitchToSlot2();
        // 102 blocks, the settings blocks N2 and N102 of two rows each, and the end row.
        ASSERT_EQ(BlockLastRows(Slot()).size(), 102u);
        ASSERT_EQ(TableRows(Slot()).size(), 105u);
    }

    int16_t Slot() const { return GetParam(); }

    std::string Command(const char* fraction) const { return "B" + std::to_string(Slot()) + fraction + "R"; }
};

TEST_P(LongRestartTest, AfterAStopAtALaterAndAnEarlierBlock)
{
    const int16_t n = Slot();
    // Stopped at block 60 or a little after: BLOCK RESTART at N80, beyond the rows sent.
    RunPartAndStop(60);
    ExpectRanFrom(BlockRestartAtNumber(80, LineOf(80)), n, 80, Command(".0008"));

    // Stopped at block 70, then back to N20: rows the ring held once and lost since.
    RunPartAndStop(70);
    ExpectRanFrom(BlockRestartAtNumber(20, LineOf(20)), n, 20, Command(".0002"));

    // VISUAL RESTART after a stop at 50: the split point on N70's arc, the run going on from
    // the block of the next line, N71.
    RunPartAndStop(50);
    PickAndSplit(LineOf(70), 0, 1);
    ExpectRanFrom(SelectAndRunToEnd(), n, 71, Command(".00071"));

    // And after a stop at 40, back on N9's line: from N10.
    RunPartAndStop(40);
    PickAndSplit(LineOf(9), 0, 2);
    ExpectRanFrom(SelectAndRunToEnd(), n, 10, Command(".0001"));
}

TEST_P(LongRestartTest, AfterACompletedCycleAndAfterACancel)
{
    const int16_t n = Slot();
    std::vector<std::string> whole = TableRows(n);
    whole.pop_back();   // the end row runs nothing
    EXPECT_EQ(RunWholeCycle(), whole);
    ExpectRanFrom(BlockRestartAtNumber(50, LineOf(50)), n, 50, Command(".0005"));
    PickAndSplit(LineOf(90), 0, 1);
    ExpectRanFrom(SelectAndRunToEnd(), n, 91, Command(".00091"));

    // A restart at N95 cancelled while it waits for cycle start: its rows went out, so the
    // table goes back to the program's first rows and a plain cycle start runs it whole.
    screens::BlockStartForm* blocks = OpenBlockRestart();
    ASSERT_TRUE(blocks);
    blocks->BlockList->SetListIndex(EntryOf(blocks, "N95 "));
    blocks->SelectButton->click();
    screens::RestartForm* restart = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (restart = RestartScreen()) && restart->Step() == screens::RestartStep::AwaitPress; }));
    EXPECT_GE(sys::TableStreaming().LastTableRow, BlockLastRows(n)[94]) << "block 95's rows went out";
    restart->ExitButton->click();
    ASSERT_TRUE(WaitFor([] { return RestartScreen() == nullptr; }));
    EXPECT_EQ(sys::TableStreaming().LastTableRow, sys::Link().InitialTableRows);
    EXPECT_EQ(RunWholeCycle(), whole);
}

INSTANTIATE_TEST_SUITE_P(Slots, LongRestartTest, ::testing::Values(int16_t{1}, int16_t{2}),
                         [](const auto& info) { return "Slot" + std::to_string(info.param); });

} // namespace
} // namespace cordalis::test
