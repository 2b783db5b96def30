// The operator at the keyboard of the machine's station: X with no window manager, keys and
// clicks pressed through the X server (XTest, by xdotool) to whichever window holds the X
// keyboard focus, as a real keyboard would. After every way a screen closes the next hot key
// acts at once; a held arrow key jogs until it is let go. These tests run only on the X
// platform (CTest starts them under Xvfb); elsewhere they are skipped.
#include <QGuiApplication>
#include <QListWidget>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "files/directory_form.h"
#include "files/file_handle_form.h"
#include "files/program_form.h"
#include "files/prog_list_form.h"
#include "files/restart_form.h"
#include "platform/qt/picture_area.h"
#include "machine_screens_fixture.h"
#include "restart_screens_fixture.h"
#include "processing/restart_move.h"
#include "screens/keyboard_form.h"
#include "screens/xy_jog_form.h"

namespace cordalis::test {
namespace {

// How long a step may take on a loaded machine before the test gives up on it.
constexpr int kPatience = 20000;

class X11KeysTest : public MachineScreensFixture {
protected:
    void SetUp() override
    {
        MachineScreensFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs the X platform";
        if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "needs xdotool";
    }

    // Starts up: the splash screen closes by its timer and hands the X keyboard to the main
    // window.
    void StartAtTheKeyboard(SimOptions options = {})
    {
        ParkThePointer();
        StartUp(std::move(options));
        ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == main; }, kPatience));
    }

    // The control has the keyboard, in the window that holds the X focus.
    static bool HasKeyboard(QWidget* control)
    {
        return WaitFor([control] {
            return QApplication::focusWidget() == control && QApplication::activeWindow() == control->window();
        }, kPatience);
    }

    // xdotool with these arguments; the events it makes wait in the X server for us.
    static void XDo(const QStringList& arguments)
    {
        ASSERT_EQ(QProcess::execute("xdotool", arguments), 0) << arguments.join(' ').toStdString();
    }

    // The pointer out of the way, over the main window: with the X focus lost, keys would go to
    // the window under the pointer and could hide the fault.
    // (No --sync: it would wait for a move when the pointer is there already.)
    static void ParkThePointer() { XDo({"mousemove", "1", "1"}); }

    static void Press(const char* key) { XDo({"key", "--clearmodifiers", QString::fromLatin1(key)}); }

    // xdotool with these arguments while this process goes on with its work: its events come
    // in among the poll's exchanges, as an operator's keys do.
    static void XDoMeanwhile(const QStringList& arguments)
    {
        QProcess xdo;
        xdo.start("xdotool", arguments);
        ASSERT_TRUE(WaitFor([&xdo] { return xdo.state() == QProcess::NotRunning; }, kPatience));
        ASSERT_EQ(xdo.exitCode(), 0) << arguments.join(' ').toStdString();
    }

    // Presses the key and waits for the screen it opens to hold the keyboard.
    template <class T = platform::Form>
    T* PressOpens(const char* key, const char* screen)
    {
        Press(key);
        T* form = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            form = qobject_cast<T*>(platform::FindLoadedForm(screen));
            return form && form->Opened() && QApplication::activeWindow() == form;
        }, kPatience)) << key << " opens " << screen;
        return form;
    }

    static QWidget* ProgramCombo()
    {
        auto* program = qobject_cast<files::ProgramForm*>(platform::FindLoadedForm("ProgramForm"));
        return program ? program->ProgramCombo : nullptr;
    }

    static bool Closed(const char* screen)
    {
        return WaitFor([screen] { return !platform::FindLoadedForm(screen); }, kPatience);
    }

    // The top-level window that the X server shows at the centre of the control: what the
    // operator sees there, whatever order the screens were opened in.
    static WId WindowShownOver(QWidget* control)
    {
        const QPoint at = control->mapToGlobal(control->rect().center());
        QProcess xdo;
        xdo.start("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "getmouselocation",
                              "--shell"});
        xdo.waitForFinished();
        ParkThePointer();
        for (const QByteArray& line : xdo.readAllStandardOutput().split('\n'))
            if (line.startsWith("WINDOW=")) return static_cast<WId>(line.mid(7).toULongLong());
        return 0;
    }

    // Start-up with a program of some hundred lines in slot 1, then BLOCK RESTART on it from
    // the program screen, its list holding the keyboard.
    screens::BlockStartForm* OpenBlockRestartOnALongProgram(SimOptions options = {})
    {
        ParkThePointer();
        sim = std::make_unique<SimProcess>(std::move(options));
        MakeInstallation(sim->LinkPath());
        std::filesystem::create_directories(programs + "Restart");
        WriteBytes(programs + "Restart/Long.prg", LongStepsProgram());
        LoadSample(1, "Restart", "Long");
        LoadSample(2, "Shapes", "Rectangle");
        RunStartup();
        if (!WaitFor([this] { return QApplication::activeWindow() == main; }, kPatience)) return nullptr;
        if (!PressOpens("F1", "ProgramForm")) return nullptr;
        auto* blocks = PressOpens<screens::BlockStartForm>("b", "BlockStartForm");
        if (blocks && !HasKeyboard(blocks->BlockList)) return nullptr;
        return blocks;
    }

    // A controller that wants a pause between each line and the reading of its reply, as a
    // slow one does: every exchange locks the screens for that long.
    static void DelayEveryReply(int32_t ms) { sys::Link().ReplyDelay = ms; }

    // The whole X screen as the operator sees it, saved as <build>/screens-png/<name>.png.
    static void GrabXScreen(const std::string& name)
    {
        const QString dir = QString::fromLatin1(CORDALIS_BINARY_DIR) + "/screens-png";
        QDir().mkpath(dir);
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/" + QString::fromStdString(name) + ".png");
    }
};

TEST_F(X11KeysTest, ExitOnTheLoadPositionScreenThenTheMachineMenuKeysAct)
{
    StartAtTheKeyboard();
    ASSERT_TRUE(PressOpens("F3", "MachineForm"));
    ASSERT_TRUE(PressOpens("l", "LoadForm"));
    Press("x");
    ASSERT_TRUE(Closed("LoadForm"));
    EXPECT_TRUE(
        WaitFor([] { return QApplication::activeWindow() == platform::FindLoadedForm("MachineForm"); }, kPatience));
    EXPECT_TRUE(PressOpens("m", "MoveForm"));
    // Escape through the cancel button, then the menu's next key.
    Press("Escape");
    ASSERT_TRUE(Closed("MoveForm"));
    EXPECT_TRUE(PressOpens("l", "LoadForm"));
}

TEST_F(X11KeysTest, CancelOnTheSearchScreenThenTheProgramScreenKeysAct)
{
    StartAtTheKeyboard();
    ASSERT_TRUE(PressOpens("F1", "ProgramForm"));
    ASSERT_TRUE(PressOpens("r", "SearchForm"));
    Press("Escape");
    ASSERT_TRUE(Closed("SearchForm"));
    EXPECT_TRUE(HasKeyboard(ProgramCombo()));
    EXPECT_TRUE(PressOpens("l", "ProgListForm"));
}

TEST_F(X11KeysTest, ADoubleClickOnAProgramListThenTheProgramScreenKeysAct)
{
    StartAtTheKeyboard();
    ASSERT_TRUE(PressOpens("F1", "ProgramForm"));
    auto* lists = PressOpens<files::ProgListForm>("l", "ProgListForm");
    ASSERT_TRUE(lists);
    ASSERT_GT(lists->ProgramList->count(), 0);
    QListWidget* list = lists->ProgramList;
    const QPoint at = list->viewport()->mapToGlobal(list->visualItemRect(list->item(0)).center());
    XDo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    XDo({"click", "--repeat", "2", "--delay", "80", "1"});
    ParkThePointer();
    ASSERT_TRUE(Closed("ProgListForm"));
    EXPECT_TRUE(HasKeyboard(ProgramCombo()));
    EXPECT_TRUE(PressOpens("r", "SearchForm"));
}

TEST_F(X11KeysTest, SavingInTheLineEditorThenTheProgramScreenKeysAct)
{
    StartAtTheKeyboard();
    ASSERT_TRUE(PressOpens("F1", "ProgramForm"));
    ASSERT_TRUE(PressOpens("e", "EditProgForm"));
    Press("o");
    ASSERT_TRUE(Closed("EditProgForm"));
    EXPECT_TRUE(HasKeyboard(ProgramCombo()));
    EXPECT_TRUE(PressOpens("r", "SearchForm"));
}

TEST_F(X11KeysTest, CreatingADirectoryThroughTheKeyPadThenTheFileMenuKeysAct)
{
    StartAtTheKeyboard();
    ASSERT_TRUE(PressOpens("F6", "FileHandleForm"));
    ASSERT_TRUE(PressOpens("6", "DirectoryForm"));
    // The pad is modal: it is worked from inside its own wait, as soon as it is up.
    bool typed = false;
    QString seen = QStringLiteral("(no pad)");
    QTimer padUp;
    padUp.setInterval(10);
    QObject::connect(&padUp, &QTimer::timeout, [&typed, &padUp, &seen] {
        auto* pad = qobject_cast<screens::KeyboardForm*>(OpenedModalForm());
        if (!pad) return;
        padUp.stop();
        // Typed once the X server hands the pad the keyboard.
        if (!WaitFor([pad] { return QApplication::activeWindow() == pad; }, kPatience)) return;
        XDo({"type", "--delay", "20", "NEWDIR"});
        typed = WaitFor([pad] { return pad->KeyboardBox->text() == QLatin1String("NEWDIR"); }, kPatience);
        seen = pad->KeyboardBox->text();
        Press("Return");
    });
    padUp.start();
    Press("n");
    ASSERT_TRUE(WaitFor([&typed] { return typed; }, kPatience)) << seen.toStdString();
    ASSERT_TRUE(Closed("KeyboardForm"));
    Press("Return");
    ASSERT_TRUE(Closed("DirectoryForm"));
    EXPECT_TRUE(std::filesystem::is_directory(programs + "NEWDIR"));
    auto* menu = qobject_cast<files::FileHandleForm*>(platform::FindLoadedForm("FileHandleForm"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(HasKeyboard(menu->ExitButton));
    EXPECT_TRUE(PressOpens("8", "DirectoryForm"));
    Press("Escape");
    ASSERT_TRUE(Closed("DirectoryForm"));
    EXPECT_TRUE(PressOpens("7", "DirectoryForm"));
}

// MACHINE open, then VISUAL RESTART on the program screen opened from it: the pick is worked
// on the main window's drawing, in front of MACHINE, which stays open behind it; SELECT hands
// the keyboard to the restart screen, and after its CANCEL the main window's keys act again.
TEST_F(X11KeysTest, VisualRestartEnteredFromAnotherScreenIsWorkedOnTheMainWindow)
{
    StartAtTheKeyboard({.rowLines = 6});
    ASSERT_TRUE(PressOpens("F3", "MachineForm"));
    ASSERT_TRUE(PressOpens("F1", "ProgramForm"));
    Press("v");
    ASSERT_TRUE(Closed("ProgramForm"));
    ASSERT_EQ(plot::Graphics().GraphicsMode, plot::ModeRestartPick);
    EXPECT_TRUE(HasKeyboard(main->PlotBox[1]));
    EXPECT_TRUE(platform::IsFormVisible("MachineForm"));
    EXPECT_EQ(WindowShownOver(main->PathButton[3]), main->winId()) << "NEXT covered";
    GrabXScreen("x11_visual_restart_over_machine");

    // The pick steps on and back among the blocks in view.
    const plot::VisualRestartState& pick = plot::VisualRestart();
    const int16_t first = pick.RestartCurrent;
    ASSERT_GE(first, 2);
    Press("n");
    ASSERT_TRUE(WaitFor([&] { return pick.RestartCurrent != first; }, kPatience)) << "N";
    const int16_t second = pick.RestartCurrent;
    EXPECT_GT(second, first);
    Press("p");
    ASSERT_TRUE(WaitFor([&] { return pick.RestartCurrent == first; }, kPatience)) << "P";

    // SPLIT, and the split point moved one step along the block.
    Press("t");
    ASSERT_TRUE(WaitFor([] {
        const int16_t mode = plot::Graphics().GraphicsMode;
        return mode == plot::ModeSplitLine || mode == plot::ModeSplitArc;
    }, kPatience)) << "T";
    const processing::BlockRecord& split = processing::RestartMove().RestartSplitBlock;
    const processing::PointXYZ at = split.Points[3];
    Press("n");
    ASSERT_TRUE(WaitFor([&] { return split.Points[3].X != at.X || split.Points[3].Y != at.Y; }, kPatience)) << "N";

    // SELECT: the restart screen takes the keyboard and waits for cycle start; C cancels it.
    auto* restart = PressOpens<screens::RestartForm>("s", "RestartForm");
    ASSERT_TRUE(restart);
    ASSERT_TRUE(WaitFor([&] { return restart->Step() == screens::RestartStep::AwaitPress; }, kPatience));
    Press("c");
    ASSERT_TRUE(Closed("RestartForm"));
    EXPECT_FALSE(plot::Graphics().GraphicsActive);
    EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == main; }, kPatience));
    EXPECT_TRUE(PressOpens("F3", "MachineForm"));
    EXPECT_TRUE(PressOpens("m", "MoveForm"));
}

// MACHINE open, then F7: the graphics menu's keys act on the main window.
TEST_F(X11KeysTest, GraphicsMenuEnteredFromAnotherScreenIsWorkedOnTheMainWindow)
{
    StartAtTheKeyboard();
    ASSERT_TRUE(PressOpens("F3", "MachineForm"));
    Press("F7");
    ASSERT_TRUE(WaitFor([] { return plot::Graphics().GraphicsActive; }, kPatience));
    EXPECT_TRUE(HasKeyboard(main->PlotBox[1]));
    EXPECT_EQ(WindowShownOver(main->GraphicsButton[3]), main->winId()) << "ZOOM OUT covered";
    GrabXScreen("x11_graphics_menu_over_machine");
    Press("z");
    ASSERT_TRUE(WaitFor([] { return plot::Graphics().GraphicsMode == plot::ModeZoomFirst; }, kPatience)) << "Z";
    Press("c");
    ASSERT_TRUE(WaitFor([] { return plot::Graphics().GraphicsMode == plot::ModeMenu; }, kPatience)) << "C";
    EXPECT_TRUE(plot::Graphics().GraphicsActive);
    Press("x");
    ASSERT_TRUE(WaitFor([] { return !plot::Graphics().GraphicsActive; }, kPatience)) << "X";
    EXPECT_TRUE(platform::IsFormVisible("MachineForm"));
}

// The jog and stop lines among the controller's commands.
static std::vector<std::string> JogLines(const std::vector<std::string>& commands)
{
    std::vector<std::string> jogs;
    for (const std::string& line : commands)
        if (line.rfind("VR(48)=", 0) == 0) jogs.push_back(line);
    return jogs;
}

// A restart near the end of a program about four times as long as a slot's ring sends some 85
// rows first, each a whole exchange, and the controller answers late as a real line does. Each
// case runs with replies read at once and with a slow controller's pause before them.
class X11RestartTest : public X11KeysTest, public ::testing::WithParamInterface<int32_t> {
protected:
    // Cordalis with the long program in slot 1, BLOCK RESTART at N95 (rows 21 to 105 go) and
    // SELECT pressed with the controller answering every line `delayMs` late (after
    // `beforeSelect`, which may give the controller a script): the restart screen once its rows
    // go, `mark` the controller's log from before SELECT.
    screens::RestartForm* SelectLongRestart(int delayMs, size_t& mark, const std::function<void()>& beforeSelect = {})
    {
        auto* blocks = OpenBlockRestartOnALongProgram({.args = {"--trace-rows"}, .rowLines = 6});
        if (!blocks) return nullptr;
        DelayEveryReply(GetParam());
        if (beforeSelect) beforeSelect();
        blocks->BlockList->SetListIndex(96);
        EXPECT_EQ(blocks->BlockList->List(96).rfind("N95 ", 0), 0u);
        sim->Control("delay " + std::to_string(delayMs));
        mark = sim->LogLines().size();
        auto* restart = PressOpens<screens::RestartForm>("s", "RestartForm");
        EXPECT_TRUE(restart && WaitFor([&] { return restart->Step() == screens::RestartStep::SendRows; }, kPatience));
        return restart;
    }

    std::vector<std::string> LinesSince(size_t mark) const
    {
        const std::vector<std::string> lines = sim->LogLines();
        return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(mark, lines.size())), lines.end()};
    }
};

static std::ptrdiff_t CountRows(const std::vector<std::string>& lines)
{
    return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("TABLE(", 0) == 0; });
}

// Esc pressed on the keyboard while the rows go waits behind the exchange under way and stops
// the rows before the next one. Nothing more of the restart goes, and the first rows go again.
TEST_P(X11RestartTest, EscWhileARestartsRowsGoStopsThem)
{
    size_t mark = 0;
    screens::RestartForm* restart = SelectLongRestart(50, mark);
    ASSERT_TRUE(restart);
    ASSERT_TRUE(WaitFor([&] { return restart->Rows().Next >= 3; }, kPatience));
    // xdotool runs while this process waits for it, so no row goes between these two lines.
    const auto sent = static_cast<std::ptrdiff_t>(restart->Rows().Next);
    Press("Escape");
    ASSERT_TRUE(Closed("RestartForm"));
    sim->Control("delay 0");

    const std::vector<std::string> since = LinesSince(mark);
    EXPECT_LE(CountRows(since), sent + 1 + 20) << "at most one row after Esc, then the first 20 again";
    EXPECT_EQ(std::count(since.begin(), since.end(), "VR(91)=3"), 1) << "told to wait before the first row";
    EXPECT_EQ(std::count(since.begin(), since.end(), "VR(91)=1"), 1);
    EXPECT_EQ(sys::TableStreaming().LastTableRow, 20);
    EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == main; }, kPatience));
}

// Esc pressed while the controller has still to answer the last row: the key waits behind that
// exchange and is taken before the next step of the restart, so neither Restart.tbx's line nor
// the start command goes.
TEST_P(X11RestartTest, EscDuringTheLastRowsExchangeStopsTheRestart)
{
    size_t mark = 0;
    screens::RestartForm* restart = SelectLongRestart(0, mark);
    ASSERT_TRUE(restart);
    ASSERT_EQ(restart->Rows().Rows.size(), 85u);
    const std::string lastRow = restart->Rows().Rows.back();
    sim->Control("after \"" + lastRow + "\" delay 3000");
    // Timers run inside an exchange: this one presses Esc once the last row has reached the
    // controller, whose answer is then still seconds away.
    bool pressed = false;
    QTimer poke;
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (pressed) return;
        const std::vector<std::string> since = LinesSince(mark);
        if (std::find(since.begin(), since.end(), lastRow) == since.end()) return;
        pressed = true;
        EXPECT_TRUE(sys::ExchangeInProgress());
        Press("Escape");
    });
    poke.start(5);
    ASSERT_TRUE(Closed("RestartForm"));
    EXPECT_TRUE(pressed);

    const std::vector<std::string> since = LinesSince(mark);
    EXPECT_EQ(CountRows(since), 85 + 20) << "every row of the restart, then the first 20 again";
    EXPECT_EQ(CommandsSince(mark), (std::vector<std::string>{"VR(91)=3", "VR(91)=1"}))
        << "no Restart.tbx line, no start";
    EXPECT_EQ(sys::TableStreaming().LastTableRow, 20);
}

// Cycle start pressed on the machine while the rows go, then Esc: nothing of the restart runs
// and the controller gets its slot back, but it took the press and waits for a start command
// that will not come. The operator is told to stop the cycle, and Return answers the box.
TEST_P(X11RestartTest, CycleStartThenEscTellsTheOperatorToStopTheCycle)
{
    size_t mark = 0;
    screens::RestartForm* restart = SelectLongRestart(50, mark);
    ASSERT_TRUE(restart);
    ASSERT_TRUE(WaitFor([&] { return restart->Rows().Next >= 3; }, kPatience));
    const size_t noteMark = sim->Notes().size();
    std::string told;
    bool boxHadKeyboard = false;
    bool closedByReturn = false;
    AnswerModal([&](platform::Form* box) {
        told = screens::Warning().WarningText;
        boxHadKeyboard = WaitFor([box] { return QApplication::activeWindow() == box; }, kPatience);
        GrabXScreen("restart_cancelled_controller_waits");
        Press("Return");
        // A box Return did not close would hold the test in its modal loop.
        closedByReturn = WaitFor([] { return OpenedModalForm() == nullptr; }, kPatience);
        if (!closedByReturn) box->Unload();
    });
    sim->PressCycleStart();
    Press("Escape");
    ASSERT_TRUE(Closed("RestartForm"));
    sim->Control("delay 0");

    EXPECT_TRUE(boxHadKeyboard);
    EXPECT_TRUE(closedByReturn);
    EXPECT_EQ(told, std::string(screens::restart_message::Cancelled) + screens::restart_message::StopTheCycle);
    EXPECT_EQ(CommandsSince(mark), (std::vector<std::string>{"VR(91)=3", "VR(91)=1"}));
    const std::string notes = sim->Notes().substr(noteMark);
    EXPECT_NE(notes.find("cycle start: waiting for the restart command"), std::string::npos) << notes;
    EXPECT_EQ(notes.find("run block"), std::string::npos) << "nothing moves\n" << notes;
    EXPECT_EQ(sys::TableStreaming().LastTableRow, 20);
    EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == main; }, kPatience));
    sim->Control("stop");
    EXPECT_TRUE(WaitFor([] { return !sys::Poll().MachineRunning; }, kPatience));
}

// The controller refuses row 30 of the restart: the restart ends, and the controller is put
// back (the program's first rows, then its slot) before "Can Not Restart" comes up. Cycle start
// pressed on the machine while the message is on the screen runs the program whole from row 1,
// every row once, fed by the poll under the message; Return then answers the box.
TEST_P(X11RestartTest, CycleStartWhileARefusedRowIsToldRunsTheProgramWhole)
{
    size_t mark = 0;
    size_t noteMark = 0;
    std::vector<std::string> rows;
    std::string told;
    bool boxHadKeyboard = false;
    bool ranWhileShown = false;
    bool closedByReturn = false;
    const auto answer = [&](platform::Form* box) {
        told = screens::Warning().WarningText;
        boxHadKeyboard = WaitFor([box] { return QApplication::activeWindow() == box; }, kPatience);
        GrabXScreen("restart_row_refused_cycle_start");
        sim->PressCycleStart();
        ranWhileShown = WaitFor([&] {
            return sim->Notes().substr(noteMark).find("cycle complete") != std::string::npos;
        }, 3 * kPatience);
        GrabXScreen("restart_row_refused_run_under_the_message");
        Press("Return");
        closedByReturn = WaitFor([] { return OpenedModalForm() == nullptr; }, kPatience);
        if (!closedByReturn) box->Unload();
    };
    screens::RestartForm* restart = SelectLongRestart(50, mark, [&] {
        rows = SlotTableRows(1);
        ASSERT_EQ(rows.size(), 105u);
        sim->Control("after \"" + rows[29] + "\" error");
        sys::Link().CommsErrorBoxEnabled = false;   // the link's own question is not the point here
        noteMark = sim->Notes().size();
        AnswerModal(answer);
    });
    ASSERT_TRUE(restart);
    sim->Control("delay 0");
    ASSERT_TRUE(Closed("RestartForm"));

    EXPECT_TRUE(boxHadKeyboard);
    EXPECT_EQ(told, screens::restart_message::RowsNotSent);
    EXPECT_TRUE(ranWhileShown) << sim->Notes().substr(noteMark);
    EXPECT_TRUE(closedByReturn);
    const std::string notes = sim->Notes().substr(noteMark);
    EXPECT_NE(notes.find("cycle start: slot 1 from block 1"), std::string::npos) << notes;
    for (const char* fault : {"foreign", "stale", "starved", "out of order", "restart:"})
        EXPECT_EQ(notes.find(fault), std::string::npos) << fault << "\n" << notes;
    rows.pop_back();   // the end row ends the cycle
    EXPECT_EQ(TraceRowsRun(notes), rows) << "every row from row 1 once, in order";
    EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == main; }, kPatience));
}

INSTANTIATE_TEST_SUITE_P(ReplyDelay, X11RestartTest, ::testing::Values(0, 5),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "Ms" + std::to_string(info.param);
                         });

// A controller that wants a pause before its reply is read locks the screens for every
// exchange, some seven times a poll. The list keeps the keyboard through all of them: each Down
// moves the selection one line, and the list still has the keyboard after further polls.
TEST_F(X11KeysTest, WithRepliesDelayedEachDownMovesTheBlockRestartSelectionOneLine)
{
    auto* blocks = OpenBlockRestartOnALongProgram();
    ASSERT_TRUE(blocks);
    files::ListBox* list = blocks->BlockList;
    ASSERT_EQ(list->ListIndex(), 0);
    ASSERT_GT(list->ListCount(), 80);
    DelayEveryReply(5);
    QStringList downs = {"key", "--delay", "15"};
    for (int i = 0; i < 60; ++i) downs << "Down";
    XDoMeanwhile(downs);
    EXPECT_TRUE(WaitFor([list] { return list->ListIndex() == 60; }, kPatience)) << "at " << list->ListIndex();
    const size_t seen = sim->LogLines().size();
    ASSERT_TRUE(WaitFor([&] { return sim->LogLines().size() >= seen + 14; }, kPatience)) << "no polls";
    EXPECT_TRUE(HasKeyboard(list));
    Press("Down");
    EXPECT_TRUE(WaitFor([list] { return list->ListIndex() == 61; }, kPatience)) << "at " << list->ListIndex();
}

// The same slow controller while a name is typed on the key pad opened by PROGRAM: the name
// offered comes up selected and stays so while the poll goes on; what is typed then takes its
// place, every character in order.
TEST_F(X11KeysTest, WithRepliesDelayedTheKeyPadTakesEveryCharacterInOrder)
{
    StartAtTheKeyboard();
    ASSERT_TRUE(PressOpens("F1", "ProgramForm"));
    DelayEveryReply(5);
    QString offered = QStringLiteral("(no pad)");
    QString seen;
    bool typed = false, done = false;
    QTimer padUp;
    padUp.setInterval(10);
    QObject::connect(&padUp, &QTimer::timeout, [&] {
        auto* pad = qobject_cast<screens::KeyboardForm*>(OpenedModalForm());
        if (!pad) return;
        padUp.stop();
        // The operator reads the pad while the poll goes on, then types.
        const size_t mark = sim->LogLines().size();
        if (WaitFor([pad] { return QApplication::activeWindow() == pad; }, kPatience) &&
            WaitFor([&] { return sim->LogLines().size() >= mark + 14; }, kPatience)) {
            offered = pad->KeyboardBox->text();
            XDoMeanwhile({"type", "--delay", "30", "FLANGE42"});
            typed = WaitFor([pad] { return pad->KeyboardBox->text() == QLatin1String("FLANGE42"); }, kPatience);
            seen = pad->KeyboardBox->text();
        }
        Press("Return");
        done = true;
    });
    padUp.start();
    Press("p");
    ASSERT_TRUE(WaitFor([&done] { return done; }, kPatience)) << "no pad";
    ASSERT_TRUE(Closed("KeyboardForm"));
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_TRUE(typed) << "offered " << offered.toStdString() << ", then " << seen.toStdString();
}

// Each case runs with replies read at once and with a slow controller's pause before them.
class X11JogTest : public X11KeysTest, public ::testing::WithParamInterface<int32_t> {
protected:
    // The jog screen open with the keyboard's auto-repeat on; the mark of the log from here.
    void OpenJogScreen()
    {
        StartAtTheKeyboard();
        ASSERT_TRUE(PressOpens("F3", "MachineForm"));
        ASSERT_TRUE(PressOpens("j", "XYJogForm"));
        DelayEveryReply(GetParam());
        ASSERT_EQ(QProcess::execute("xset", {"r", "on"}), 0);
        ASSERT_EQ(QProcess::execute("xset", {"r", "rate", "200", "30"}), 0);
        ASSERT_TRUE(WaitFor(
            [] { return QApplication::activeWindow() == platform::FindLoadedForm("XYJogForm"); }, kPatience));
        mark = sim->LogLines().size();
    }

    // Holds the key down until the keyboard has repeated it several times.
    bool HoldUntilRepeated(const char* key)
    {
        XDo({"keydown", key});
        return WaitFor([&] { return JogLines(CommandsSince(mark)).size() >= 6; }, kPatience);
    }

    // The last jog line from the mark on is the stop.
    bool StopSent() const
    {
        return WaitFor([&] {
            const auto jogs = JogLines(CommandsSince(mark));
            return !jogs.empty() && jogs.back() == "VR(48)=0";
        }, kPatience);
    }

    // Once nothing more can come from the key (the queues drained), one stop, the last jog line.
    void ExpectOneStopAtTheEnd() const
    {
        QTest::qWait(300);
        const auto jogs = JogLines(CommandsSince(mark));
        EXPECT_EQ(std::count(jogs.begin(), jogs.end(), "VR(48)=0"), 1) << testing::PrintToString(jogs);
        ASSERT_FALSE(jogs.empty());
        EXPECT_EQ(jogs.back(), "VR(48)=0");
    }

    size_t mark = 0;
};

TEST_P(X11JogTest, AHeldArrowKeyJogsUntilItIsLetGo)
{
    OpenJogScreen();
    const bool repeated = HoldUntilRepeated("Right");
    XDo({"keyup", "Right"});
    ASSERT_TRUE(repeated) << "the key did not repeat";
    ASSERT_TRUE(StopSent());
    ExpectOneStopAtTheEnd();
    const auto jogs = JogLines(CommandsSince(mark));
    ASSERT_GE(jogs.size(), 7u);
    EXPECT_EQ(std::count(jogs.begin(), jogs.end(), jogs.front()), static_cast<long>(jogs.size() - 1));
}

// While the key is held the poll goes on reading the machine, also when every exchange stops
// and starts the poll timer for its reply delay: the X read-out follows the head. The poll's
// own exchanges stop nothing.
TEST_P(X11JogTest, TheReadOutFollowsTheHeadWhileAnArrowKeyIsHeld)
{
    OpenJogScreen();
    auto* jog = qobject_cast<screens::XYJogForm*>(platform::FindLoadedForm("XYJogForm"));
    ASSERT_TRUE(jog);
    const std::string xBefore = jog->PositionText[1]->Text();
    XDo({"keydown", "Right"});
    QTest::qWait(2000);
    std::vector<std::string> held = sim->LogLines();
    held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(mark));
    const std::string xHeld = jog->PositionText[1]->Text();
    XDo({"keyup", "Right"});
    ASSERT_TRUE(StopSent());
    ExpectOneStopAtTheEnd();

    const auto heldJogs = JogLines(held);
    EXPECT_GE(std::count(heldJogs.begin(), heldJogs.end(), "VR(48)=19"), 3) << "the key did not repeat";
    EXPECT_EQ(std::count(heldJogs.begin(), heldJogs.end(), "VR(48)=0"), 0) << "a stop while the key was held";
    EXPECT_GE(std::count(held.begin(), held.end(), "? VR(19)"), 3) << "status reads while the key was held";
    EXPECT_NE(xHeld, xBefore) << "the X read-out stood still while the head moved";
}

// The held key is still down when another screen takes the keyboard: the jog stops at once,
// and letting the key go later sends nothing more.
TEST_P(X11JogTest, AHeldJogStopsWhenAnotherScreenTakesTheKeyboard)
{
    OpenJogScreen();
    const bool repeated = HoldUntilRepeated("Right");
    screens::ShowWorkingScreen("MessageForm");
    const bool stopped = StopSent();
    XDo({"keyup", "Right"});
    ASSERT_TRUE(repeated) << "the key did not repeat";
    EXPECT_TRUE(stopped) << "no stop while the key was held";
    ExpectOneStopAtTheEnd();
}

INSTANTIATE_TEST_SUITE_P(ReplyDelay, X11JogTest, ::testing::Values(0, 5),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "Ms" + std::to_string(info.param);
                         });

} // namespace
} // namespace cordalis::test
