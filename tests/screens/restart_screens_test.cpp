// The block restart and restart screens against the simulated controller: a program run part
// way, stopped and restarted at a chosen line (Restart.tbx, every command the controller
// receives, cycle start pressed and let go, the program going on from the restart block's row
// to its end with the look-ahead kept), the refusals in each machine state, CANCEL before and
// during the wait, and the paging of the line list.
#include <cmath>
#include <filesystem>

#include "processing/gather.h"
#include "processing/restart_block.h"
#include "processing/restart_move.h"
#include "restart_screens_fixture.h"

namespace cordalis::test {
namespace {

namespace fs = std::filesystem;

TEST_F(RestartScreensTest, BlockRestartGoesOnFromTheChosenLine)
{
    StartRestartMachine();
    // Every numbered line is one block: N k is block k.
    const std::vector<int16_t> lastRows = BlockLastRows(1);
    ASSERT_EQ(lastRows.size(), 45u);
    RunPartAndStop(12);

    auto* blocks = OpenBlockRestart();
    ASSERT_TRUE(blocks);
    EXPECT_EQ(screens::Conventions().ActiveFormName, "BlockStartForm");
    EXPECT_EQ(blocks->BlockList->ListCount(), 48);
    EXPECT_EQ(blocks->BlockList->List(0), "! RESTART STEPS");
    const int entry = EntryOf(blocks, "N30 ");
    ASSERT_GE(entry, 0);
    blocks->BlockList->SetListIndex(entry);
    GrabToPng(blocks, "block_start_form");

    const size_t lineMark = sim->LogLines().size();
    const size_t noteMark = sim->Notes().size();
    ASSERT_EQ(sys::TableStreaming().LastTableRow, 20) << "the rewind after the stop";
    blocks->SelectButton->click();
    screens::RestartForm* restart = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (restart = RestartScreen()) && restart->Step() == screens::RestartStep::AwaitPress; }));
    EXPECT_EQ(screens::Conventions().ActiveFormName, "RestartForm");
    EXPECT_FALSE(platform::FindLoadedForm("BlockStartForm"));
    EXPECT_EQ(restart->PositnLabel[0]->Caption(), "METRIC");
    EXPECT_EQ(restart->PositnLabel[1]->Caption(), "X500.00");
    EXPECT_EQ(restart->PositnLabel[2]->Caption(), "Y100.00");
    EXPECT_EQ(restart->PositnLabel[3]->Caption(), "G40");
    EXPECT_EQ(restart->HitsLabel->Caption(), "Kerf Compensation : None");
    EXPECT_EQ(platform::ForeColour(restart->CycleStartLabel), 0x00FF00) << "the prompt shows";
    EXPECT_FALSE(main->isEnabled() == false) << "the main window stays usable";

    // Before anything else the rows of the run went out, on from the 20 of the rewind: N k
    // is row k + 1 (the move, then the settings block's two rows), so block 30 ends at row 31
    // and 15 more make 46. Restart.tbx names them: the head is on and at the end of line N29
    // when line N30 begins.
    EXPECT_EQ(RowLinesSince(lineMark), RowsOf(1, 21, 46));
    const std::string tbx = ReadBytes(root + "Restart.tbx");
    const std::string table = "TABLE (46,-999)";
    EXPECT_EQ(tbx, "M100\r\nG00 X500 Y100 G40\r\n"
                       "P101=-999 P102=-999 P103=-999 P104=-999 P105=-999 P106=-999 P107=-999 P108=-999 "
                       "P109=-999 P110=-999 \r\nM04\r\n" + table + "\r\n");
    GrabToPng(restart, "restart_form");

    // Cycle start pressed: the prompt goes while the button is held; let go with the machine
    // running, the slot and the start command go out and the screen closes.
    sim->PressCycleStart();
    ASSERT_TRUE(WaitFor([] { return RestartScreen() == nullptr; }, 5000));
    EXPECT_EQ(CommandsSince(lineMark), (std::vector<std::string>{"VR(91)=3", table, "VR(91)=1", "B1.0003R"}));
    EXPECT_FALSE(fs::exists(root + "Gather.rep"));
    EXPECT_EQ(processing::RestartState().Gathered, 0);
    EXPECT_EQ(screens::Conventions().ActiveFormName, "");
    EXPECT_FALSE(screens::FormsLocked());

    // The poll takes over again and streams the rows to the end of the program.
    ASSERT_TRUE(WaitFor([&] { return NotesSince(noteMark).find("cycle complete: end row") != std::string::npos; },
                        20000))
        << NotesSince(noteMark);
    const std::string notes = NotesSince(noteMark);
    ExpectRestartedFrom(notes, 1, 30);
    std::vector<std::string> rows = TableRows(1);
    rows.pop_back();   // the end row
    const std::vector<std::string> expected(rows.begin() + lastRows[28], rows.end());   // block 30 on
    EXPECT_EQ(RowsRun(noteMark), expected);
}

TEST_F(RestartScreensTest, VisualRestartAtASplitArcFinishesTheArcThenGoesOn)
{
    StartRestartMachine();
    const std::vector<int16_t> lastRows = BlockLastRows(1);
    RunPartAndStop(8);

    // VISUAL RESTART on the program screen, then the pick stepped on to line N20, an arc.
    auto* program = qobject_cast<files::ProgramForm*>(screens::ShowScreen("ProgramForm"));
    ASSERT_TRUE(program && WaitFor([&] { return program->Opened(); }));
    program->RestartButton[2]->click();
    ASSERT_TRUE(WaitFor([] { return plot::Graphics().GraphicsMode == 5; }));
    const processing::BlockRecord& picked = processing::RestartMove().RestartBlock;
    for (int i = 0; i < 60 && picked.MainLine != 22; ++i) QTest::keyClick(main, Qt::Key_N);
    ASSERT_EQ(picked.MainLine, 22) << "line N20";
    ASSERT_EQ(picked.Code, processing::BlockCode::ArcProfile);
    const processing::BlockRecord arc = picked;
    QTest::keyClick(main, Qt::Key_T);
    ASSERT_EQ(plot::Graphics().GraphicsMode, 8);
    QTest::keyClick(main, Qt::Key_N);
    QTest::keyClick(main, Qt::Key_N);

    const size_t lineMark = sim->LogLines().size();
    const size_t noteMark = sim->Notes().size();
    ASSERT_EQ(sys::TableStreaming().LastTableRow, 20) << "the rewind after the stop";
    QTest::keyClick(main, Qt::Key_S);
    screens::RestartForm* restart = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (restart = RestartScreen()) && restart->Step() == screens::RestartStep::AwaitPress; }));
    const processing::GatherState& state = processing::RestartState();
    EXPECT_EQ(state.Gathered, processing::GatheredVisualRestart);
    EXPECT_EQ(state.BlockNumber, 21) << "the line after the picked arc";

    // The rapid move to the split point, then the rest of the arc about its centre.
    const bool yUp = sys::MachineState().Settings.YAxisUp == 1;
    // Block 21 ends at row 22: the rows up to 37 went out first.
    EXPECT_EQ(RowLinesSince(lineMark), RowsOf(1, 21, 37));
    const std::string table = "TABLE (37,-999)";
    const std::vector<std::string> expected = {
        "M100",
        "G00 X" + sys::FormatNumber(state.X, -1) + " Y" + sys::FormatNumber(state.Y, -1) + " G40",
        "P101=-999 P102=-999 P103=-999 P104=-999 P105=-999 P106=-999 P107=-999 P108=-999 P109=-999 P110=-999 ",
        "M04",
        std::string((arc.Values[11] < 0) == yUp ? "G02" : "G03") + " X" + sys::FormatNumber(arc.Points[3].X, 2) +
            " Y" + sys::FormatNumber(arc.Points[3].Y, 2) + " I" + sys::FormatNumber(arc.Points[4].X - state.X, 2) +
            " J" + sys::FormatNumber(arc.Points[4].Y - state.Y, 2),
        table,
    };
    EXPECT_EQ(*platform::ReadTextLines(root + "Restart.tbx"), expected);
    EXPECT_NEAR(std::hypot(state.X - arc.Points[4].X, state.Y - arc.Points[4].Y), 10.0, 1e-3)
        << "the split point lies on the arc";
    EXPECT_GT(std::abs(state.Y - 100.0f), 1.0f) << "part way along it";
    GrabToPng(restart, "restart_form_visual");

    sim->PressCycleStart();
    ASSERT_TRUE(WaitFor([] { return RestartScreen() == nullptr; }, 5000));
    EXPECT_EQ(CommandsSince(lineMark), (std::vector<std::string>{"VR(91)=3", table, "VR(91)=1", "B1.00021R"}));
    EXPECT_EQ(processing::RestartMove().RestartBlock.Code, 0) << "the pick is cleared";
    ASSERT_TRUE(WaitFor([&] { return NotesSince(noteMark).find("cycle complete: end row") != std::string::npos; },
                        20000))
        << NotesSince(noteMark);
    std::vector<std::string> rows = TableRows(1);
    rows.pop_back();
    EXPECT_EQ(RowsRun(noteMark), std::vector<std::string>(rows.begin() + lastRows[19], rows.end()));   // block 21 on
    ExpectRestartedFrom(NotesSince(noteMark), 1, 21);
}

TEST_F(RestartScreensTest, RefusedInEachMachineState)
{
    StartRestartMachine();
    auto* blocks = OpenBlockRestart();
    ASSERT_TRUE(blocks);
    blocks->BlockList->SetListIndex(EntryOf(blocks, "N5 "));
    struct Case {
        const char* status;
        bool refused;
    };
    const Case cases[] = {{"0", false},         {"16384", true} /* running */, {"8192", true} /* error */,
                          {"4096", true} /* warning */, {"2048", false} /* feed hold alone */};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        sim->Control(std::string("set VR(19)=") + c.status);
        ASSERT_TRUE(WaitFor([&] { return sys::Poll().StatusWord == std::stoi(c.status); }));
        if (!c.refused) continue;
        std::string text;
        AnswerWarning(text);
        blocks->SelectButton->click();
        EXPECT_EQ(text, "\nCan Not Restart\n\nWhile Machine Is Running or In Error !");
        EXPECT_TRUE(platform::FindLoadedForm("BlockStartForm")) << "the screen stays";
        EXPECT_FALSE(platform::FindLoadedForm("RestartForm"));
    }

    // A line after the program's last block ("M30" makes none) leaves nothing to go on from.
    sim->Control("set VR(19)=0");
    ASSERT_TRUE(WaitFor([] { return sys::Poll().StatusWord == 0; }));
    blocks->BlockList->SetListIndex(blocks->BlockList->ListCount() - 1);
    ASSERT_EQ(blocks->BlockList->List(blocks->BlockList->ListIndex()), "M30");
    std::string text;
    AnswerWarning(text, "restart_after_last_block");
    blocks->SelectButton->click();
    EXPECT_EQ(text, "\nCan Not Restart\n\nAfter The Last Block Of The Program !");
    EXPECT_TRUE(platform::FindLoadedForm("BlockStartForm"));
    EXPECT_EQ(processing::RestartState().Gathered, 0);
    EXPECT_EQ(processing::RestartFromBlock(), 0);

    // The restart screen refuses the same way when it opens (the state may have changed since
    // the line was chosen), and without a block to go on from.
    blocks->Unload();
    processing::GatherState& state = processing::RestartState();
    processing::ClearGatherState(state);
    state.Gathered = processing::GatheredBlockRestart;
    text.clear();
    AnswerWarning(text, "restart_no_block");
    screens::ShowScreen("RestartForm");
    ASSERT_TRUE(WaitFor([&] { return RestartScreen() == nullptr && !text.empty(); }));
    EXPECT_EQ(text, "\nCan Not Restart\n\nNo Block To Go On From !");

    const size_t lineMark = sim->LogLines().size();
    processing::ClearGatherState(state);
    state.Gathered = processing::GatheredBlockRestart;
    processing::RestartFromBlock() = 7;
    sim->Control("set VR(19)=4096");
    ASSERT_TRUE(WaitFor([] { return sys::Poll().StatusWord == 4096; }));
    text.clear();
    AnswerWarning(text);
    screens::ShowScreen("RestartForm");
    ASSERT_TRUE(WaitFor([&] { return RestartScreen() == nullptr && !text.empty(); }));
    EXPECT_EQ(text, "\nCan Not Restart\n\nWhile Machine Is Running or In Error !");
    EXPECT_EQ(CommandsSince(lineMark), std::vector<std::string>{}) << "nothing written or sent";
    EXPECT_EQ(processing::RestartState().Gathered, 0);
    EXPECT_EQ(processing::RestartFromBlock(), 0);
    EXPECT_FALSE(screens::FormsLocked());
}

// CANCEL before the controller was told to wait leaves nothing to undo and sends nothing;
// during the wait it gives the controller its slot back, once, and nothing else.
TEST_F(RestartScreensTest, CancelBeforeAndDuringTheWaitSendsOnlyTheSlot)
{
    StartRestartMachine();
    const auto open = [] {
        processing::GatherState& state = processing::RestartState();
        processing::ClearGatherState(state);
        state.Gathered = processing::GatheredBlockRestart;
        processing::RestartFromBlock() = 9;
        return qobject_cast<screens::RestartForm*>(screens::ShowScreen("RestartForm"));
    };

    // Before the wait: CANCEL as the screen comes up, before Restart.tbx is written.
    fs::remove(root + "Restart.tbx");
    size_t lineMark = sim->LogLines().size();
    screens::RestartForm* form = open();
    ASSERT_TRUE(form);
    form->ExitButton->click();
    ASSERT_TRUE(WaitFor([] { return RestartScreen() == nullptr; }));
    EXPECT_EQ(CommandsSince(lineMark), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(root + "Restart.tbx"));

    // During the wait, by the C key: once, and no start command even when cycle start follows.
    lineMark = sim->LogLines().size();
    form = open();
    ASSERT_TRUE(form);
    ASSERT_TRUE(WaitFor([&] { return form->Step() == screens::RestartStep::AwaitPress; }));
    QTest::keyClick(form, Qt::Key_C);
    QTest::keyClick(form, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([] { return RestartScreen() == nullptr; }));
    sim->PressCycleStart();
    QTest::qWait(400);
    const std::vector<std::string> sent = CommandsSince(lineMark);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], "VR(91)=3");
    EXPECT_EQ(sent[1].rfind("TABLE (", 0), 0u);
    EXPECT_EQ(sent[2], "VR(91)=1");
    EXPECT_TRUE(sys::Poll().PollingActive);
}

TEST_F(RestartScreensTest, CycleStartWithoutTheMachineRunningWaitsAgain)
{
    StartRestartMachine();
    processing::GatherState& state = processing::RestartState();
    processing::ClearGatherState(state);
    state.Gathered = processing::GatheredBlockRestart;
    processing::RestartFromBlock() = 1;
    const size_t lineMark = sim->LogLines().size();
    auto* form = qobject_cast<screens::RestartForm*>(screens::ShowScreen("RestartForm"));
    ASSERT_TRUE(form);
    ASSERT_TRUE(WaitFor([&] { return form->Step() == screens::RestartStep::AwaitPress; }));
    // The button alone, the machine not running: the prompt comes back.
    sim->Control("set VR(91)=1");   // the controller no longer waits for a restart
    sim->Control("set VR(19)=32768");
    ASSERT_TRUE(WaitFor([&] { return form->Step() == screens::RestartStep::AwaitRelease; }));
    EXPECT_EQ(platform::ForeColour(form->CycleStartLabel), 0);
    sim->Control("set VR(19)=0");
    ASSERT_TRUE(WaitFor([&] { return form->Step() == screens::RestartStep::AwaitPress; }));
    EXPECT_EQ(platform::ForeColour(form->CycleStartLabel), 0x00FF00);
    // Pressed and let go with the machine running: the start command for block 1.
    sim->Control("set VR(19)=49152");
    ASSERT_TRUE(WaitFor([&] { return form->Step() == screens::RestartStep::AwaitRelease; }));
    sim->Control("set VR(19)=16384");
    ASSERT_TRUE(WaitFor([] { return RestartScreen() == nullptr; }));
    const std::vector<std::string> sent = CommandsSince(lineMark);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(sent.end() - 2, sent.end()), (std::vector<std::string>{"VR(91)=1", "B1.00001R"}));
    sim->Control("set VR(19)=0");
}

TEST_F(RestartScreensTest, PagingHoldsTheSelectionInTheList)
{
    StartRestartMachine();
    auto* blocks = OpenBlockRestart();
    ASSERT_TRUE(blocks);
    const int count = blocks->BlockList->ListCount();
    ASSERT_EQ(count, 48);
    blocks->PageButton[2]->click();
    EXPECT_EQ(blocks->BlockList->ListIndex(), 20);
    EXPECT_EQ(blocks->TopIndex(), 20);
    QTest::keyClick(blocks, Qt::Key_D);
    EXPECT_EQ(blocks->BlockList->ListIndex(), 40);
    EXPECT_EQ(blocks->TopIndex(), count - 21);
    QTest::keyClick(blocks, Qt::Key_D);
    EXPECT_EQ(blocks->BlockList->ListIndex(), count - 1);
    EXPECT_EQ(blocks->TopIndex(), count - 21);
    QTest::keyClick(blocks, Qt::Key_U);
    EXPECT_EQ(blocks->BlockList->ListIndex(), count - 21);
    EXPECT_EQ(blocks->TopIndex(), count - 41);
    blocks->PageButton[1]->click();
    blocks->PageButton[1]->click();
    EXPECT_EQ(blocks->BlockList->ListIndex(), 0);
    EXPECT_EQ(blocks->TopIndex(), 0);
    // The item data, not the position, is what the gather receives.
    EXPECT_EQ(blocks->ItemData(5), 6);
    // EXIT closes it without a restart.
    QTest::keyClick(blocks, Qt::Key_X);
    ASSERT_TRUE(WaitFor([] { return platform::FindLoadedForm("BlockStartForm") == nullptr; }));
    QTest::qWait(50);
    EXPECT_FALSE(platform::FindLoadedForm("RestartForm"));

    // A slot without lines: an empty list, paging does nothing and SELECT says why it refuses.
    sys::Slot(1).LineCount = 0;
    blocks = qobject_cast<screens::BlockStartForm*>(screens::ShowScreen("BlockStartForm"));
    ASSERT_TRUE(blocks && WaitFor([&] { return blocks->Opened(); }));
    EXPECT_EQ(blocks->BlockList->ListCount(), 0);
    blocks->PageButton[2]->click();
    EXPECT_EQ(blocks->BlockList->ListIndex(), -1);
    std::string text;
    AnswerWarning(text);
    blocks->SelectButton->click();
    EXPECT_EQ(text, "\nCan Not Restart\n\nThe Program Has No Lines !");
    EXPECT_EQ(processing::RestartState().Gathered, 0);
    EXPECT_TRUE(platform::FindLoadedForm("BlockStartForm"));
}

// A restart screen that refuses as it opens never shows its panels: the box comes up over
// the screen the operator came from.
TEST_F(RestartScreensTest, ARefusingRestartScreenNeverShowsItsPanels)
{
    StartRestartMachine();
    sim->Control("set VR(19)=16384");   // running
    ASSERT_TRUE(WaitFor([] { return sys::Poll().StatusWord == 16384; }));
    std::string text;
    bool panelsShown = true;
    AnswerModal([&](platform::Form* box) {
        const platform::Form* restart = platform::FindLoadedForm("RestartForm");
        panelsShown = !restart || restart->TitlePanel()->isVisible() || restart->BodyPanel()->isVisible();
        text = screens::Warning().WarningText;
        box->Unload();
    });
    screens::ShowWorkingScreen("RestartForm");
    ASSERT_TRUE(WaitFor([] { return !platform::FindLoadedForm("RestartForm"); }));
    EXPECT_EQ(text, "\nCan Not Restart\n\nWhile Machine Is Running or In Error !");
    EXPECT_FALSE(panelsShown);
}

// Rows of the restarted run that the controller refuses end the restart before Restart.tbx:
// nothing starts a run with a row missing, the controller, told to wait before the first row,
// gets its slot back, and the table goes back to the program's first rows.
TEST_F(RestartScreensTest, ARestartWhoseRowsDoNotAllGoEndsWithTheReason)
{
    StartRestartMachine();
    sys::Link().CommsErrorBoxEnabled = false;   // the link's own question is not the point here
    sim->Control("each \"" + TableRows(1)[29] + "\" error");   // row 30, beyond the first 20
    auto* blocks = OpenBlockRestart();
    ASSERT_TRUE(blocks);
    blocks->BlockList->SetListIndex(EntryOf(blocks, "N30 "));
    const size_t lineMark = sim->LogLines().size();
    const std::string text = SelectRefused(blocks, "restart_rows_not_sent");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text, "\nCan Not Restart\n\nThe Program Rows Did Not Reach The Controller !");
    // Rows 21 to 29 went, row 30 was refused; then the first 20 rows again.
    std::vector<std::string> expected = RowsOf(1, 21, 30);
    const std::vector<std::string> first = RowsOf(1, 1, 20);
    expected.insert(expected.end(), first.begin(), first.end());
    EXPECT_EQ(RowLinesSince(lineMark), expected);
    EXPECT_EQ(CommandsSince(lineMark), (std::vector<std::string>{"VR(91)=3", "VR(91)=1"}))
        << "no restart program, no start";
    EXPECT_EQ(sys::TableStreaming().LastTableRow, 20);
    EXPECT_FALSE(screens::FormsLocked());
}

// The map of the slot's rows cannot be read (the block file cut short after start-up, the map
// not in memory): no one can say which rows are the restart block's. The restart says why and
// sends nothing: no rows, no restart program, no wait for cycle start.
TEST_F(RestartScreensTest, ARestartWhoseTableMapCannotBeReadIsRefusedBeforeAnythingIsSent)
{
    StartRestartMachine();
    auto* list = OpenBlockRestart();
    ASSERT_TRUE(list);
    list->BlockList->SetListIndex(EntryOf(list, "N10 "));
    // Cut short once the screens are open, with no event between it and SELECT: a poll tick
    // would otherwise be the first to need the map, and say so itself.
    const std::string blocks = root + "Actvprg1.krw";
    fs::resize_file(blocks, fs::file_size(blocks) - 100);
    sys::TableStreaming().Maps[1] = sys::SlotTableMap{};
    const size_t lineMark = sim->LogLines().size();
    const std::string text = SelectRefused(list, "restart_map_unreadable");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.rfind("\nCan Not Restart\n\n", 0), 0u) << text;
    EXPECT_NE(text.find("Actvprg1.krw"), std::string::npos) << text;
    EXPECT_EQ(RowLinesSince(lineMark), std::vector<std::string>{});
    EXPECT_EQ(CommandsSince(lineMark), std::vector<std::string>{});
    EXPECT_FALSE(screens::FormsLocked());
}

// A visual restart that cannot read the block after the pick has no block to go on from: it
// says so, and never takes the unread record for the program's end (which would go on from
// the end row and cut nothing).
TEST_F(RestartScreensTest, AVisualRestartThatCannotReadTheNextBlockIsRefused)
{
    StartRestartMachine();
    auto* program = qobject_cast<files::ProgramForm*>(screens::ShowScreen("ProgramForm"));
    ASSERT_TRUE(program && WaitFor([&] { return program->Opened(); }));
    program->RestartButton[2]->click();
    ASSERT_TRUE(WaitFor([] { return plot::Graphics().GraphicsMode == 5; }));
    const int16_t picked = plot::VisualRestart().RestartCurrent;
    ASSERT_GT(picked, 1);
    QTest::keyClick(main, Qt::Key_T);
    ASSERT_TRUE(plot::Graphics().GraphicsMode == 7 || plot::Graphics().GraphicsMode == 8);
    // The block file ends with the picked record: the next one is there by the slot's count
    // but cannot be read.
    fs::resize_file(sys::SlotFilePath(1, "drw"), static_cast<std::uintmax_t>(picked) * 516);
    std::string text;
    AnswerWarning(text);
    const size_t lineMark = sim->LogLines().size();
    QTest::keyClick(main, Qt::Key_S);
    ASSERT_TRUE(WaitFor([&] { return !text.empty(); }));
    EXPECT_EQ(text, "\nCan Not Restart\n\nNo Block To Go On From !");
    EXPECT_FALSE(platform::FindLoadedForm("RestartForm"));
    EXPECT_EQ(plot::Graphics().GraphicsMode, 0);
    EXPECT_EQ(processing::RestartFromBlock(), 0);
    EXPECT_EQ(plot::VisualRestart().RestartCurrent, -1) << "the pick cleared";
    EXPECT_EQ(CommandsSince(lineMark), std::vector<std::string>{});
}

} // namespace
} // namespace cordalis::test
