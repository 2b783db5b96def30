// The rows a restart sends before its start command, on a program about four times as long as
// a slot's ring: a restart near its end sends some 85 rows, each a whole exchange. The
// controller answers every line 20 ms late while they go, as a real line does, so the rows
// take long enough to be watched: the restart screen counts them on its prompt panel, keys
// run between two of them, CANCEL stops them at once and puts the program's first rows back,
// and a table file that cannot give them all refuses the restart before the first goes.
#include <algorithm>
#include <filesystem>

#include "plot/colour_scheme.h"
#include "restart_screens_fixture.h"

namespace cordalis::test {
namespace {

namespace fs = std::filesystem;

// N k is block k, on line k + 2. Block 95 ends at row 96 (a move, the settings block's two
// rows, then one row a block); 15 rows beyond would be 111, but the table ends with the end
// row at 105. From the 20 rows of start-up the restart sends rows 21 to 105.
constexpr int16_t kBlock = 95;
constexpr int16_t kLine = kBlock + 2;
constexpr size_t kRestartRows = 85;

class RestartRowsTest : public RestartBlockTest {
protected:
    void SetUp() override
    {
        RestartBlockTest::SetUp();
        StartWith("Restart/Long", "Shapes/Rectangle", "Long", LongStepsProgram());
        ASSERT_EQ(TableRows(1).size(), 105u);
        ASSERT_EQ(sys::TableStreaming().LastTableRow, 20);
    }

    // BLOCK RESTART open with N95 chosen; what the controller receives and notes from here on is
    // counted from lineMark and noteMark.
    screens::BlockStartForm* OpenAtTheLine()
    {
        screens::BlockStartForm* blocks = OpenBlockRestart();
        if (!blocks) return nullptr;
        EXPECT_EQ(EntryOf(blocks, "N95 "), kLine - 1);
        blocks->BlockList->SetListIndex(kLine - 1);
        lineMark = sim->LogLines().size();
        noteMark = sim->Notes().size();
        return blocks;
    }

    // BLOCK RESTART at N95 with the controller answering late, SELECT, and the restart screen
    // once `rows` of its rows have gone.
    screens::RestartForm* SelectWithRowsGoing(size_t rows)
    {
        screens::BlockStartForm* blocks = OpenAtTheLine();
        if (!blocks) return nullptr;
        sim->Control("delay 20");
        blocks->SelectButton->click();
        screens::RestartForm* restart = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            return (restart = RestartScreen()) && restart->Step() == screens::RestartStep::SendRows &&
                   restart->Rows().Next >= rows;
        }, 10000));
        return restart;
    }

    std::vector<std::string> WholeProgram() const
    {
        std::vector<std::string> whole = TableRows(1);
        whole.pop_back();
        return whole;
    }

    size_t lineMark = 0;
    size_t noteMark = 0;
};

// Left alone, the rows go on to the last and the restart goes on as before: Restart.tbx's
// line, the wait for cycle start, the start command, the run from block 95. Meanwhile the
// prompt counts the rows in the panel's colours, the slot-switch and PROGRAM keys and buttons,
// on the main window and on the restart screen, change nothing and send nothing, and F9 shows
// the machine messages.
TEST_F(RestartRowsTest, TheRowsAreCountedOnThePromptAndTheRestartGoesOn)
{
    // A reply delay starts the poll timer again after every exchange: the poll must still wait
    // until the last row has gone.
    sys::Link().ReplyDelay = 2;
    screens::RestartForm* restart = SelectWithRowsGoing(5);
    ASSERT_TRUE(restart);
    EXPECT_EQ(restart->Rows().Rows.size(), kRestartRows);
    const std::string count = restart->CycleStartLabel->Caption();
    EXPECT_EQ(count, "SENDING ROWS  " + std::to_string(restart->Rows().Next) + " / 85");
    EXPECT_EQ(platform::BackColour(restart->CycleStartLabel), plot::SchemeColour(plot::ColourName::PanelBackground));
    EXPECT_EQ(platform::ForeColour(restart->CycleStartLabel), plot::SchemeColour(plot::ColourName::PanelText));
    EXPECT_NE(platform::ForeColour(restart->CycleStartLabel), 0x00FF00) << "green asks for cycle start";
    GrabScreenArea("restart_sending_rows");

    EXPECT_FALSE(platform::FindLoadedForm("ProgramForm"));
    for (QWidget* target : {static_cast<QWidget*>(main), static_cast<QWidget*>(restart)}) {
        QTest::keyClick(target, Qt::Key_F11);
        QTest::keyClick(target, Qt::Key_F1);
    }
    main->ProgramButton[2]->click();
    main->MainButton[1]->click();
    EXPECT_EQ(sys::ProgramSlots().ActiveSlot, 1);
    EXPECT_FALSE(platform::FindLoadedForm("ProgramForm"));
    EXPECT_EQ(RestartScreen(), restart);
    // F9 shows the machine messages, as while the screen waits for cycle start.
    QTest::keyClick(restart, Qt::Key_F9);
    platform::Form* messages = platform::FindLoadedForm("MessageForm");
    ASSERT_TRUE(messages && messages->isVisible());
    messages->Unload();
    EXPECT_EQ(restart->Step(), screens::RestartStep::SendRows) << "the rows still going";
    sim->Control("delay 0");

    ASSERT_TRUE(WaitFor([&] { return restart->Step() == screens::RestartStep::AwaitPress; }, 10000));
    EXPECT_EQ(restart->CycleStartLabel->Caption(), " PRESS  CYCLE START");
    EXPECT_EQ(platform::ForeColour(restart->CycleStartLabel), 0x00FF00);
    EXPECT_EQ(platform::BackColour(restart->CycleStartLabel), 0);
    GrabScreenArea("restart_press_cycle_start");
    EXPECT_EQ(RowLinesSince(lineMark), RowsOf(1, 21, 105)) << "each row once, in order, none of slot 2";
    const std::vector<std::string> log = sim->LogLines();
    const auto first = std::find(log.begin() + static_cast<std::ptrdiff_t>(lineMark), log.end(), RowsOf(1, 21, 21)[0]);
    const auto last = std::find(first, log.end(), RowsOf(1, 105, 105)[0]);
    ASSERT_NE(last, log.end());
    EXPECT_EQ(std::count(first, last, "? VR(19)"), 0) << "no poll between the rows";
    EXPECT_EQ(CommandsSince(lineMark), (std::vector<std::string>{"VR(91)=3", "TABLE (105,-999)"}));

    const RestartRun run = StartAndRunToEnd(lineMark, noteMark);
    ExpectRanFrom(run, 1, kBlock, "B1.00095R");
}

// Stopped late in the program, then restarted near its end and cancelled by Esc after some of
// the rows: no further row, no Restart.tbx line, no wait, no start command; the program's first
// rows go again, so a plain cycle start runs every row from the first, none starved.
TEST_F(RestartRowsTest, CancelWhileTheRowsGoStopsThemAndTheProgramRunsWholeAfter)
{
    RunPartAndStop(90);
    ASSERT_EQ(sys::TableStreaming().LastTableRow, 20);
    screens::RestartForm* restart = SelectWithRowsGoing(10);
    ASSERT_TRUE(restart);
    const size_t sent = restart->Rows().Next;
    ASSERT_LT(sent, kRestartRows);
    QTest::keyClick(restart, Qt::Key_Escape);
    sim->Control("delay 0");
    ASSERT_TRUE(WaitFor([] { return RestartScreen() == nullptr; }, 10000));

    const std::vector<std::string> rows = RowLinesSince(lineMark);
    ASSERT_GE(rows.size(), sent + 20);
    EXPECT_LE(rows.size(), sent + 1 + 20) << "at most one row after the cancel";
    const size_t restartRows = rows.size() - 20;
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(restartRows)),
              RowsOf(1, 21, 20 + static_cast<int>(restartRows)));
    EXPECT_EQ(std::vector<std::string>(rows.end() - 20, rows.end()), RowsOf(1, 1, 20)) << "the first rows again";
    EXPECT_EQ(CommandsSince(lineMark), (std::vector<std::string>{"VR(91)=3", "VR(91)=1"}));
    EXPECT_EQ(sys::TableStreaming().LastTableRow, 20);
    EXPECT_FALSE(screens::FormsLocked());

    IdlePolls(3);
    EXPECT_EQ(RunWholeCycle(), WholeProgram());
}

// The slot's table file cut short after start-up (its map was read whole then): the restart
// names the first row missing before anything goes, never with the link's shut-down question,
// and nothing reaches the controller, also when the rows it would send are all there but the
// program's later rows are not (block 60 ends at row 61: it would send rows 21 to 76), and when
// it sends no rows at all. With the file whole again the same restart goes on as it should.
TEST_F(RestartRowsTest, ATableFileCutShortIsRefusedBeforeAnything)
{
    const std::string table = root + "Actvprg1.tbl";
    const std::string whole = ReadBytes(table);
    const std::string errors = root + "Service/Errors.txt";
    struct Case {
        int16_t block;
        int rowsKept;
        const char* picture;
    };
    // Block 4 ends at row 5: the 20 rows of start-up hold it and the 15 beyond, so no row is
    // due, and the file cut right after them must still refuse it.
    for (const Case c : {Case{kBlock, 60, "restart_table_cut_short"}, Case{60, 90, nullptr}, Case{4, 20, nullptr}}) {
        SCOPED_TRACE("block " + std::to_string(c.block));
        fs::resize_file(table, static_cast<uintmax_t>(c.rowsKept) * 80);
        const std::string errorsBefore = fs::exists(errors) ? ReadBytes(errors) : std::string();
        screens::BlockStartForm* blocks = OpenBlockRestart();
        ASSERT_TRUE(blocks);
        blocks->BlockList->SetListIndex(c.block + 1);
        const size_t mark = sim->LogLines().size();
        const std::string text = SelectRefused(blocks, c.picture);
        EXPECT_EQ(text, "\nCan Not Restart\n\nRow " + std::to_string(c.rowsKept + 1) + " is not in " + table + " (" +
                            std::to_string(c.rowsKept) + " rows)");
        EXPECT_EQ(RowLinesSince(mark), std::vector<std::string>{});
        EXPECT_EQ(CommandsSince(mark), std::vector<std::string>{});
        EXPECT_EQ(fs::exists(errors) ? ReadBytes(errors) : std::string(), errorsBefore) << "no link failure";
        EXPECT_EQ(sys::TableStreaming().LastTableRow, 20);
        EXPECT_FALSE(screens::FormsLocked());
        WriteBytes(table, whole);
    }
    ExpectRanFrom(BlockRestartAtNumber(kBlock, kLine), 1, kBlock, "B1.00095R");
}

// Cycle start pressed while the rows go: the controller was told to wait before the first
// row, so it waits for the start command instead of running the slot from a ring the rows are
// overwriting. Once the rows and Restart.tbx's line are in, the screen sees the machine
// running and sends the start command, once, and the run goes on from block 95.
TEST_F(RestartRowsTest, CycleStartPressedWhileTheRowsGoWaitsForTheStartCommand)
{
    screens::RestartForm* restart = SelectWithRowsGoing(40);
    ASSERT_TRUE(restart);
    sim->PressCycleStart();
    sim->Control("delay 0");
    ASSERT_TRUE(WaitFor([] { return RestartScreen() == nullptr; }, 10000));
    WaitForTheCycleEnd(noteMark);

    const std::string notes = NotesSince(noteMark);
    EXPECT_NE(notes.find("cycle start: waiting for the restart command"), std::string::npos) << notes;
    EXPECT_EQ(notes.find("cycle start: slot"), std::string::npos) << "no plain run\n" << notes;
    const std::vector<std::string> log = sim->LogLines();
    const auto since = log.begin() + static_cast<std::ptrdiff_t>(lineMark);
    EXPECT_LT(std::find(since, log.end(), "VR(91)=3"), std::find(since, log.end(), RowsOf(1, 21, 21)[0]))
        << "the controller is told to wait before the first row";
    EXPECT_EQ(CommandsSince(lineMark),
              (std::vector<std::string>{"VR(91)=3", "TABLE (105,-999)", "VR(91)=1", "B1.00095R"}));
    std::vector<std::string> rows = RowsOf(1, 21, 105);
    const std::vector<std::string> first = RowsOf(1, 1, 20);
    rows.insert(rows.end(), first.begin(), first.end());
    EXPECT_EQ(RowLinesSince(lineMark), rows) << "each row once, then the first rows for the next cycle";
    EXPECT_EQ(RowsRun(noteMark), RowsFromBlock(1, kBlock)) << "every row of the run once";
    ExpectRestartedFrom(notes, 1, kBlock);
}

// The controller refuses the word that makes it wait: the restart ends there with the reason,
// before any row. The screens are unlocked and the poll goes on.
TEST_F(RestartRowsTest, AWaitTheControllerRefusesEndsTheRestartBeforeAnyRow)
{
    sys::Link().CommsErrorBoxEnabled = false;   // the link's own question is not the point here
    sim->Control("after \"VR(91)=3\" error");
    screens::BlockStartForm* blocks = OpenBlockRestart();
    ASSERT_TRUE(blocks);
    blocks->BlockList->SetListIndex(kLine - 1);
    const size_t mark = sim->LogLines().size();
    const std::string text = SelectRefused(blocks, "restart_wait_refused");
    EXPECT_EQ(text, "\nCan Not Restart\n\nThe Controller Did Not Take VR(91)=3 !");
    EXPECT_EQ(RowLinesSince(mark), std::vector<std::string>{});
    EXPECT_EQ(CommandsSince(mark), std::vector<std::string>{"VR(91)=3"});
    EXPECT_EQ(sys::TableStreaming().LastTableRow, 20);
    EXPECT_FALSE(screens::FormsLocked());
    EXPECT_TRUE(sys::Poll().PollingActive);
    IdlePolls(3);
}

// A row refused with a reply delay set, which starts the poll timer again after every
// exchange: while the restart says why, the poll sends no rows of its own; when the box is
// closed the controller gets its slot back and the program's first rows, so a plain cycle start
// runs every row from the first.
TEST_F(RestartRowsTest, ARowRefusedUnderAReplyDelayLeavesTheTableToTheRewind)
{
    sys::Link().ReplyDelay = 5;
    sys::Link().CommsErrorBoxEnabled = false;
    sim->Control("after \"" + TableRows(1)[29] + "\" error");   // row 30, the first time only
    screens::BlockStartForm* blocks = OpenBlockRestart();
    ASSERT_TRUE(blocks);
    blocks->BlockList->SetListIndex(kLine - 1);
    const size_t mark = sim->LogLines().size();
    std::string text;
    std::vector<std::string> rowsWhileShown{"none looked at"};
    AnswerModal([&](platform::Form* box) {
        text = screens::Warning().WarningText;
        const size_t shown = sim->LogLines().size();
        // Poll ticks come every 10 ms; a few dozen would have had their chance by now.
        QTest::qWait(400);
        rowsWhileShown = RowLinesSince(shown);
        box->Unload();
    });
    blocks->SelectButton->click();
    ASSERT_TRUE(WaitFor([&] { return !text.empty() && RestartScreen() == nullptr; }, 10000));
    EXPECT_EQ(text, "\nCan Not Restart\n\nThe Program Rows Did Not Reach The Controller !");
    EXPECT_EQ(rowsWhileShown, std::vector<std::string>{});
    std::vector<std::string> expected = RowsOf(1, 21, 30);
    const std::vector<std::string> first = RowsOf(1, 1, 20);
    expected.insert(expected.end(), first.begin(), first.end());
    EXPECT_EQ(RowLinesSince(mark), expected) << "rows 21 to 30 (30 refused), then the first 20 again";
    EXPECT_EQ(CommandsSince(mark), (std::vector<std::string>{"VR(91)=3", "VR(91)=1"}));
    EXPECT_EQ(sys::TableStreaming().LastTableRow, 20);

    IdlePolls(3);
    EXPECT_EQ(RunWholeCycle(), WholeProgram());
}

// Whatever the controller answers, a restart that ends without its start command leaves it
// ready for a plain cycle start, and the operator is told when the controller waits for a start
// command that will not come (a cycle start was pressed after "VR(91)=3"): only after a stop does
// the plain start run. In each case the controller answers one line of the restart otherwise
// than with a plain prompt, or the operator presses cycle start or CANCEL at some point.
enum class Operator { Nothing, CancelAtThePrompt, PressAtThePrompt, PressDuringTheRows, PressThenCancel, CancelDuringTheRows };

struct EndCase {
    const char* name;
    const char* picture;   // of the last message box, or nullptr
    std::string rule;      // for the controller's script
    Operator does;
    std::string told;                    // the restart's message box, "" for none
    std::vector<std::string> commands;   // the command lines received, in order
    bool allRows;                        // every row of the restart went (else some)
    bool waits;                          // the controller waits for a start command
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

std::vector<EndCase> EndCases()
{
    namespace message = screens::restart_message;
    const std::string line = "TABLE (105,-999)";   // Restart.tbx's
    const std::string stop = message::StopTheCycle;
    return {
        {"Vr91Eq3Unanswered", nullptr, "after \"VR(91)=3\" unanswered", Operator::Nothing, message::WaitNotAnswered,
         {"VR(91)=3", "VR(91)=1"}, false, false},
        {"CancelsSlotWordRefusedOnce", nullptr, "after \"VR(91)=1\" error", Operator::CancelAtThePrompt, "",
         {"VR(91)=3", line, "VR(91)=1", "VR(91)=1"}, true, false},
        {"StartCommandRefused", "restart_start_refused", "after \"B1.00095R\" error", Operator::PressAtThePrompt,
         message::CommandNotTaken("B1.00095R") + stop, {"VR(91)=3", line, "VR(91)=1", "B1.00095R", "VR(91)=1"}, true,
         true},
        {"SlotWordAtTheStartRefused", nullptr, "after \"VR(91)=1\" error", Operator::PressAtThePrompt,
         message::CommandNotTaken("VR(91)=1") + stop, {"VR(91)=3", line, "VR(91)=1", "VR(91)=1"}, true, true},
        {"RestartLineRefusedAfterAPress", "restart_program_refused", "after \"" + line + "\" error",
         Operator::PressDuringTheRows, message::ProgramNotSent + stop, {"VR(91)=3", line, "VR(91)=1"}, true, true},
        {"RestartLineUnanswered", nullptr, "after \"" + line + "\" unanswered", Operator::Nothing,
         message::ProgramNotSent, {"VR(91)=3", line, "VR(91)=1"}, true, false},
        {"PressDuringTheRowsThenCancel", nullptr, "", Operator::PressThenCancel, std::string(message::Cancelled) + stop,
         {"VR(91)=3", "VR(91)=1"}, false, true},
    };
}

class RestartEndTest : public RestartRowsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RestartEndTest, LeavesTheControllerReadyForAPlainStart)
{
    const EndCase& c = GetParam();
    sys::Link().ReplyTimeout = 1000;   // for the lines left unanswered
    if (!c.rule.empty()) sim->Control(c.rule);
    screens::BlockStartForm* blocks = OpenAtTheLine();
    ASSERT_TRUE(blocks);
    MessageBoxWatch boxes;
    if (c.picture) boxes.picture = c.picture;
    sim->Control("delay 20");   // the rows take long enough to press and cancel while they go
    blocks->SelectButton->click();
    screens::RestartForm* restart = RestartScreen();
    ASSERT_TRUE(restart);
    const auto whenRowsGo = [&] {
        return WaitFor([&] { return !RestartScreen() || restart->Rows().Next >= 10; }, 10000) && RestartScreen();
    };
    const auto atThePrompt = [&] {
        return WaitFor([&] { return !RestartScreen() || restart->Step() == screens::RestartStep::AwaitPress; },
                       20000) &&
               RestartScreen();
    };
    switch (c.does) {
    case Operator::Nothing: break;
    case Operator::CancelAtThePrompt:
        ASSERT_TRUE(atThePrompt());
        restart->ExitButton->click();
        break;
    case Operator::PressAtThePrompt:
        ASSERT_TRUE(atThePrompt());
        sim->PressCycleStart();
        break;
    case Operator::PressDuringTheRows:
        ASSERT_TRUE(whenRowsGo());
        sim->PressCycleStart();
        break;
    case Operator::PressThenCancel:
        ASSERT_TRUE(whenRowsGo());
        // The press is in force before the next line the controller reads, CANCEL's slot word.
        sim->PressCycleStart();
        QTest::keyClick(restart, Qt::Key_Escape);
        break;
    }
    ASSERT_TRUE(WaitFor([&] { return RestartScreen() == nullptr; }, 30000));
    sim->Control("delay 0");
    // The link asks its own question about the line that failed first; then the restart says
    // what the operator must know.
    std::vector<std::string> told;
    for (const std::string& text : boxes.texts)
        if (text.rfind("An error occurred while talking to TRIO !", 0) != 0) told.push_back(text);
    EXPECT_EQ(told, c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});

    const std::vector<std::string> rows = RowLinesSince(lineMark);
    if (c.commands.size() > 2 || c.does == Operator::PressThenCancel) {
        // Rows of the restart, then the program's first rows again.
        ASSERT_GT(rows.size(), 20u);
        const auto restartRows = static_cast<int>(rows.size()) - 20;
        if (c.allRows) EXPECT_EQ(restartRows, 85);
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.end() - 20), RowsOf(1, 21, 20 + restartRows));
        EXPECT_EQ(std::vector<std::string>(rows.end() - 20, rows.end()), RowsOf(1, 1, 20));
    } else {
        EXPECT_EQ(rows, std::vector<std::string>{}) << "no row before the controller was told to wait";
    }
    EXPECT_EQ(sys::TableStreaming().LastTableRow, 20);
    EXPECT_FALSE(screens::FormsLocked());

    // The controller's own account: nothing ran, no restart, and it waits only after a press.
    // A slot word it did not take has gone again at the polls since.
    IdlePolls(3);
    EXPECT_EQ(CommandsSince(lineMark), c.commands);
    const std::string notes = NotesSince(noteMark);
    EXPECT_EQ(RowsRun(noteMark), std::vector<std::string>{}) << notes;
    EXPECT_EQ(notes.find("restart:"), std::string::npos) << notes;
    EXPECT_EQ(sys::Poll().MachineRunning, c.waits) << notes;
    if (c.waits) {
        ASSERT_NO_FATAL_FAILURE(StopAndSeeItStand(3));
    }
    EXPECT_FALSE(sys::SlotWord().Due) << "the controller has its slot";
    EXPECT_EQ(RunWholeCycle(), WholeProgram()) << "a plain start runs every row from row 1 once";
}

INSTANTIATE_TEST_SUITE_P(Restart, RestartEndTest, ::testing::ValuesIn(EndCases()),
                         [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// A cycle start pressed while a restart's message shows: the operator stands at the panel, and
// the button is the natural next press. Every way a restart ends puts the controller back
// before the message comes up (the program's first rows, then its slot, then its status), and
// the poll goes on under it. So the press either runs the program whole from row 1, every row
// once and in order, fed by the poll while the message still shows, or finds the controller
// waiting for a start command, which the message then says, and only a stop makes it ready.
// Where a restart ends without a message (CANCEL with the machine standing), the press comes
// once the screen has closed.
enum class Outcome { RunsWhole, Waits };

struct PressCase {
    const char* name;
    std::vector<std::string> rules;   // for the controller's script
    Operator does;      // Nothing, or what the operator does before the restart ends
    bool pressFirst;    // cycle start pressed right before SELECT
    std::string told;   // the restart's message, "" for none
    bool rowsBack;      // rows of the restart went, so the program's first rows go back
    Outcome then;
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

std::vector<PressCase> PressCases(const std::vector<std::string>& rows)
{
    namespace message = screens::restart_message;
    const std::string line = "TABLE (105,-999)";   // Restart.tbx's
    const std::string stop = message::StopTheCycle;
    const std::string cancelled = std::string(message::Cancelled) + stop;
    return {
        {"RefusedAsBusy", {}, Operator::Nothing, true, message::MachineBusy, false, Outcome::RunsWhole},
        {"WaitRefused", {"after \"VR(91)=3\" error"}, Operator::Nothing, false, message::WaitNotTaken, false,
         Outcome::RunsWhole},
        {"WaitUnanswered", {"after \"VR(91)=3\" unanswered"}, Operator::Nothing, false, message::WaitNotAnswered, false,
         Outcome::RunsWhole},
        {"RowRefused", {"after \"" + rows[29] + "\" error"}, Operator::Nothing, false, message::RowsNotSent, true,
         Outcome::RunsWhole},
        {"RestartLineRefused", {"after \"" + line + "\" error"}, Operator::Nothing, false, message::ProgramNotSent, true,
         Outcome::RunsWhole},
        {"SlotWordAtTheStartRefused", {"after \"VR(91)=1\" error"}, Operator::PressAtThePrompt, false,
         message::CommandNotTaken("VR(91)=1") + stop, true, Outcome::Waits},
        {"StartCommandRefused", {"after \"B1.00095R\" error"}, Operator::PressAtThePrompt, false,
         message::CommandNotTaken("B1.00095R") + stop, true, Outcome::Waits},
        {"CancelDuringTheRows", {}, Operator::CancelDuringTheRows, false, "", true, Outcome::RunsWhole},
        {"CancelAtThePrompt", {}, Operator::CancelAtThePrompt, false, "", true, Outcome::RunsWhole},
        {"PressDuringTheRowsThenCancel", {}, Operator::PressThenCancel, false, cancelled, true, Outcome::Waits},
        // The press lands after the last of the first rows went back, before the slot word:
        // the controller still waits for a restart.
        {"PressBeforeTheSlotWord", {"after \"" + rows[19] + "\" start"}, Operator::CancelDuringTheRows, false,
         cancelled, true, Outcome::Waits},
        // The press lands after the slot word, before the status is read: a plain run from
        // row 1, which the message, on the safe side, says to stop.
        {"PressBeforeTheStatusRead", {"after \"VR(91)=1\" start"}, Operator::CancelDuringTheRows, false, cancelled,
         true, Outcome::RunsWhole},
        // The line hangs up right after the slot word, so the status cannot be read: the
        // controller may wait, and the message says so. It took the word, so the press runs the
        // program, fed once the line is back.
        {"StatusNotReadAtTheEnd", {"after \"VR(91)=1\" hangup 1500"}, Operator::CancelAtThePrompt, false,
         std::string(message::Cancelled) + message::MayHaveToStopTheCycle, true, Outcome::RunsWhole},
        // One of the first rows refused on its way back: the slot word waits, and both go at
        // the next polls, the rows first.
        {"FirstRowRefused", {"after \"" + rows[1] + "\" error"}, Operator::CancelDuringTheRows, false, "", true,
         Outcome::RunsWhole},
        // ... and a press just then: the controller, still told to wait, waits.
        {"FirstRowRefusedAndAPress", {"after \"" + rows[1] + "\" error", "after \"" + rows[1] + "\" start"},
         Operator::CancelDuringTheRows, false, cancelled, true, Outcome::Waits},
    };
}

class RestartPressTest : public RestartRowsTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(RestartPressTest, WhileTheMessageShowsRunsTheProgramWholeOrWaits)
{
    const PressCase c = PressCases(TableRows(1))[GetParam()];
    SCOPED_TRACE(c.name);
    sys::Link().ReplyTimeout = 1000;            // for the lines left unanswered
    sys::Link().CommsErrorBoxEnabled = false;   // the link's own question is not the point here
    for (const std::string& rule : c.rules) sim->Control(rule);
    screens::BlockStartForm* blocks = OpenAtTheLine();
    ASSERT_TRUE(blocks);

    // The restart's message: cycle start pressed while it shows, and what the controller does
    // meanwhile, before the operator closes it.
    std::string told;
    bool completedWhileShown = false;
    std::vector<std::string> runWhileShown{"none looked at"};
    bool waitingWhileShown = false;
    bool answered = false;
    AnswerModal([&](platform::Form* box) {
        told = screens::Warning().WarningText;
        GrabToPng(box, ("restart_message_" + std::string(c.name)).c_str());
        sim->PressCycleStart();
        if (c.then == Outcome::RunsWhole) {
            completedWhileShown = WaitFor([&] {
                ResumeProgramStops(noteMark);
                return NotesSince(noteMark).find("cycle complete") != std::string::npos;
            }, 30000);
        } else {
            IdlePolls(5);
            runWhileShown = RowsRun(noteMark);
            waitingWhileShown = sys::Poll().MachineRunning;
        }
        box->Unload();
    }, &answered);

    const bool duringTheRows = c.does == Operator::CancelDuringTheRows || c.does == Operator::PressThenCancel;
    if (duringTheRows) sim->Control("delay 20");   // the rows take long enough to act while they go
    if (c.pressFirst) sim->PressCycleStart();
    blocks->SelectButton->click();
    screens::RestartForm* restart = RestartScreen();
    switch (c.does) {
    case Operator::CancelDuringTheRows:
    case Operator::PressThenCancel:
        ASSERT_TRUE(restart && WaitFor([&] { return !RestartScreen() || restart->Rows().Next >= 10; }, 10000));
        ASSERT_TRUE(RestartScreen());
        if (c.does == Operator::PressThenCancel) sim->PressCycleStart();
        QTest::keyClick(restart, Qt::Key_Escape);
        sim->Control("delay 0");
        break;
    case Operator::CancelAtThePrompt:
    case Operator::PressAtThePrompt:
        ASSERT_TRUE(restart && WaitFor([&] {
            return !RestartScreen() || restart->Step() == screens::RestartStep::AwaitPress;
        }, 20000));
        ASSERT_TRUE(RestartScreen());
        if (c.does == Operator::CancelAtThePrompt)
            restart->ExitButton->click();
        else
            sim->PressCycleStart();
        break;
    default: break;
    }
    ASSERT_TRUE(WaitFor([&] { return RestartScreen() == nullptr; }, 60000));
    EXPECT_EQ(answered, !c.told.empty());
    EXPECT_EQ(told, c.told);
    const std::vector<std::string> whole = WholeProgram();
    if (c.then == Outcome::RunsWhole) {
        if (c.told.empty()) {
            IdlePolls(3);
            sim->PressCycleStart();
            WaitForTheCycleEnd(noteMark);
        } else {
            EXPECT_TRUE(completedWhileShown) << "the run is fed while the message shows\n" << NotesSince(noteMark);
            WaitForThePressLetGo();
        }
        const std::string notes = NotesSince(noteMark);
        EXPECT_NE(notes.find("cycle start: slot 1 from block 1"), std::string::npos) << notes;
        EXPECT_EQ(notes.find("restart:"), std::string::npos) << notes;
        ExpectNoFault(notes);
        EXPECT_EQ(RowsRun(noteMark), whole) << "every row from row 1 once, in order";
    } else {
        EXPECT_EQ(runWhileShown, std::vector<std::string>{}) << NotesSince(noteMark);
        EXPECT_TRUE(waitingWhileShown);
        EXPECT_NE(NotesSince(noteMark).find("cycle start: waiting for the restart command"), std::string::npos);
        ASSERT_NO_FATAL_FAILURE(StopAndSeeItStand(3));
        EXPECT_EQ(RunWholeCycle(), whole) << "after a stop a plain start runs every row from row 1 once";
    }

    // The first rows went back before the slot word, never after it.
    const std::vector<std::string> log = sim->LogLines();
    const auto since = log.begin() + static_cast<std::ptrdiff_t>(lineMark);
    const auto firstRow = std::find(since, log.end(), TableRows(1)[0]);
    if (c.rowsBack) {
        const auto twentieth = std::find(firstRow, log.end(), TableRows(1)[19]);
        ASSERT_NE(twentieth, log.end()) << "the program's first rows went back";
        EXPECT_EQ(std::find(firstRow, twentieth, "VR(91)=1"), twentieth) << "no slot word among them";
        EXPECT_NE(std::find(twentieth, log.end(), "VR(91)=1"), log.end()) << "the slot word after them";
    }
    EXPECT_FALSE(sys::SlotWord().Due);
    EXPECT_FALSE(sys::SlotWord().FirstRowsDue);
    EXPECT_FALSE(screens::FormsLocked());
}

INSTANTIATE_TEST_SUITE_P(Restart, RestartPressTest, ::testing::Range<size_t>(0, 15),
                         [](const testing::TestParamInfo<size_t>& info) {
                             static const std::vector<PressCase> cases = PressCases(std::vector<std::string>(30));
                             return std::string(cases[info.param].name);
                         });

// Cycle start pressed after the poll last read the status, just before SELECT: the status read
// right before "VR(91)=3" sees the machine running and refuses the restart as the opening does,
// before anything is sent. The plain run that the press started goes on unharmed: its rows
// stream in order, none of the restart's, and every row runs once.
TEST_F(RestartRowsTest, ACycleStartJustBeforeTheWaitRefusesTheRestartAndTheRunGoesOn)
{
    screens::BlockStartForm* blocks = OpenAtTheLine();
    ASSERT_TRUE(blocks);
    MessageBoxWatch boxes;
    boxes.picture = "restart_refused_busy";
    ASSERT_FALSE(sys::Poll().MachineRunning);
    sim->PressCycleStart();
    blocks->SelectButton->click();
    ASSERT_TRUE(WaitFor([&] { return RestartScreen() == nullptr && !boxes.texts.empty(); }, 10000));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{screens::restart_message::MachineBusy});
    EXPECT_EQ(CommandsSince(lineMark), std::vector<std::string>{}) << "no VR(91)=3";

    WaitForTheCycleEnd(noteMark);
    const std::string notes = NotesSince(noteMark);
    EXPECT_NE(notes.find("cycle start: slot 1 from block 1"), std::string::npos) << notes;
    ExpectNoFault(notes);
    EXPECT_EQ(RowsRun(noteMark), WholeProgram());
    std::vector<std::string> rows = RowsOf(1, 21, 105);
    const std::vector<std::string> first = RowsOf(1, 1, 20);
    rows.insert(rows.end(), first.begin(), first.end());
    EXPECT_EQ(RowLinesSince(lineMark), rows) << "the run's own rows once, in order, then the first rows again";
    EXPECT_EQ(CommandsSince(lineMark), std::vector<std::string>{});
}

// Restart.tbx written but not read back whole (here it leads to a file that keeps nothing):
// without its restart program the run must not start. The restart ends as on a refused
// restart line, with the reason: the program's first rows back, then the slot, and a plain
// start runs the program whole.
TEST_F(RestartRowsTest, ARestartProgramThatCannotBeReadBackEndsTheRestart)
{
    fs::create_symlink("/dev/null", root + "Restart.tbx");
    screens::BlockStartForm* blocks = OpenAtTheLine();
    ASSERT_TRUE(blocks);
    const std::string text = SelectRefused(blocks, nullptr);
    EXPECT_EQ(text, "\nCan Not Restart\n\nNo TABLE line could be read from: " + root + "Restart.tbx");
    EXPECT_EQ(CommandsSince(lineMark), (std::vector<std::string>{"VR(91)=3", "VR(91)=1"})) << "no start";
    std::vector<std::string> rows = RowsOf(1, 21, 105);
    const std::vector<std::string> first = RowsOf(1, 1, 20);
    rows.insert(rows.end(), first.begin(), first.end());
    EXPECT_EQ(RowLinesSince(lineMark), rows);
    const std::vector<std::string> log = sim->LogLines();
    EXPECT_GT(std::find(log.begin() + static_cast<std::ptrdiff_t>(lineMark), log.end(), "VR(91)=1"),
              std::find(log.begin() + static_cast<std::ptrdiff_t>(lineMark), log.end(), first.back()))
        << "the slot word after the first rows";
    IdlePolls(3);
    EXPECT_EQ(RunWholeCycle(), WholeProgram());
}

// The start step's slot word lost on the line, neither carried out nor answered: the start
// command goes all the same and the run goes on from block 95; the word is due and goes again
// at the next poll, before any row, so that after that run a plain start runs the program from
// block 1 instead of waiting for a start command nobody sends.
TEST_F(RestartRowsTest, ASlotWordLostAtTheStartGoesAgainAndTheNextStartRunsWhole)
{
    sys::Link().ReplyTimeout = 1000;
    sys::Link().CommsErrorBoxEnabled = false;   // the link's own question is not the point here
    sim->Control("after \"VR(91)=1\" silent");
    const size_t mark = sim->LogLines().size();
    const RestartRun run = BlockRestartAtNumber(kBlock, kLine);
    ExpectRanFrom(run, 1, kBlock, "B1.00095R");
    EXPECT_FALSE(sys::SlotWord().Due);
    IdlePolls(3);
    EXPECT_EQ(RunWholeCycle(), WholeProgram());
    std::vector<std::string> commands = CommandsSince(mark);
    commands.resize(std::min<size_t>(commands.size(), 5));
    EXPECT_EQ(commands,
              (std::vector<std::string>{"VR(91)=3", "TABLE (105,-999)", "VR(91)=1", "B1.00095R", "VR(91)=1"}));
}

// Once the start command has gone the poll follows the run at once: its first query is the
// very next line the controller receives, however long the poll timer's first interval.
TEST_F(RestartRowsTest, TheFirstPollAfterTheStartCommandComesAtOnce)
{
    screens::BlockStartForm* blocks = OpenAtTheLine();
    ASSERT_TRUE(blocks);
    sys::Link().FirstPollInterval = 60000;
    blocks->SelectButton->click();
    screens::RestartForm* restart = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        return (restart = RestartScreen()) && restart->Step() == screens::RestartStep::AwaitPress;
    }, 10000));
    sim->PressCycleStart();
    ASSERT_TRUE(WaitFor([] { return RestartScreen() == nullptr; }, 10000));
    const auto startAt = [this] {
        const std::vector<std::string> log = sim->LogLines();
        return std::find(log.begin() + static_cast<std::ptrdiff_t>(lineMark), log.end(), "B1.00095R") - log.begin();
    };
    ASSERT_TRUE(WaitFor([&] { return static_cast<size_t>(startAt()) + 1 < sim->LogLines().size(); }, 20000))
        << "nothing after the start command";
    EXPECT_EQ(sim->LogLines()[static_cast<size_t>(startAt()) + 1], "? VR(19)");
    sys::Link().FirstPollInterval = 10;
    WaitForTheCycleEnd(noteMark);
    ExpectRestartedFrom(NotesSince(noteMark), 1, kBlock);
    EXPECT_EQ(RowsRun(noteMark), RowsFromBlock(1, kBlock));
}

} // namespace
} // namespace cordalis::test
