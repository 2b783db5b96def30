#pragma once
// The block restart and restart screens against the simulated controller: the sample
// installation with programs loaded into both slots, the controller tracing every row it runs,
// the screens opened as the program screen opens them, and what the controller received and
// ran since a mark.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files/block_start_form.h"
#include "files/list_controls.h"
#include "files/program_form.h"
#include "files/restart_form.h"
#include "main_window_fixture.h"
#include "plot/graphics_modes.h"
#include "plot/visual_restart.h"
#include "processing/block_file.h"
#include "processing/restart_move.h"
#include "system/slot_files.h"
#include "system/qt/slot_word.h"
#include "system/utility.h"

namespace cordalis::test {

// A program whose N numbers are the numbers of its blocks as the controller counts them (every
// numbered line makes one block), long enough that its rows go round the slot's ring more
// than once: a move, the head on, then lines and arcs.
inline std::string StepsProgram()
{
    std::string text = "! RESTART STEPS\r\n! SHEET : X1000 Y500\r\nN1 G00 X100 Y100\r\nN2 G31 T2=3\r\n";
    float x = 100;
    for (int n = 3; n <= 44; ++n) {
        const std::string N = "N" + std::to_string(n);
        if (n % 2 == 1) {
            x += 10;
            text += N + " G01 X" + sys::FormatNumber(x, -1) + " Y100 F2000\r\n";
        } else {
            x += 20;
            text += N + " G03 X" + sys::FormatNumber(x, -1) + " Y100 I10 J0\r\n";
        }
    }
    text += "N45 G31 T2=0\r\nM30\r\n";
    return text;
}

// A program of 102 numbered lines whose N numbers are its blocks, with some 105 rows about
// four times round a slot's ring: a move, the head on, then lines and arcs running to and fro
// over the sheet (a line at each end of a row goes up to the next row), the head off.
inline std::string LongStepsProgram()
{
    std::string text = "! LONG STEPS\r\n! SHEET : X1000 Y500\r\nN1 G00 X100 Y100\r\nN2 G31 T2=3\r\n";
    int x = 100, y = 100, dir = 1;
    for (int n = 3; n <= 101; ++n) {
        const std::string N = "N" + std::to_string(n);
        if (n % 2 == 1) {
            if ((dir > 0 && x >= 800) || (dir < 0 && x <= 200)) {
                y += 40;
                dir = -dir;
            } else {
                x += 10 * dir;
            }
            text += N + " G01 X" + std::to_string(x) + " Y" + std::to_string(y) + " F2000\r\n";
        } else {
            x += 20 * dir;
            text += N + " G03 X" + std::to_string(x) + " Y" + std::to_string(y) + " I" + std::to_string(10 * dir) +
                    " J0\r\n";
        }
    }
    text += "N102 G31 T2=0\r\nM30\r\n";
    return text;
}

// The rows of slot n's table, as sent.
inline std::vector<std::string> SlotTableRows(int16_t n)
{
    std::vector<std::string> rows;
    auto file = platform::RecordFile::Open(sys::SlotFilePath(n, "tbl"), 80, platform::RecordMode::Read);
    EXPECT_TRUE(file.ok());
    for (int32_t r = 1; file && r <= file->Count(); ++r) rows.push_back(sys::Trim(*file->Read(r)));
    return rows;
}

class RestartScreensTest : public MainWindowTest {
protected:
    // Further options of the tracing controller (--keep-block-at-end).
    std::vector<std::string> simArgs;

    // The controller tracing the rows it runs, its clock in lock-step with the exchanges: a
    // row as long as six lines received, a little less than a poll, as on a real link, however
    // slowly this process is scheduled. The sample installation; programs are then written and
    // loaded into the slots before start-up runs.
    void StartTracingController()
    {
        std::vector<std::string> args = {"--trace-rows"};
        args.insert(args.end(), simArgs.begin(), simArgs.end());
        sim = std::make_unique<SimProcess>(SimOptions{.args = args, .rowLines = 6});
        MakeInstallation(sim->LinkPath());
    }

    // A program of our own in a directory of the programs root.
    void WriteProgram(const std::string& directory, const std::string& name, const std::string& text) const
    {
        std::filesystem::create_directories(programs + directory);
        WriteBytes(programs + directory + "/" + name + ".prg", text);
    }

    // The steps program in slot 1, the rectangle in slot 2, slot 1 active.
    void StartRestartMachine()
    {
        StartTracingController();
        WriteProgram("Restart", "Steps", StepsProgram());
        LoadSample(1, "Restart", "Steps");
        LoadSample(2, "Shapes", "Rectangle");
        RunStartup();
        ASSERT_EQ(sys::ProgramSlots().ActiveSlot, 1);
    }

    // The program screen's BLOCK RESTART: the block restart screen once it has opened.
    screens::BlockStartForm* OpenBlockRestart()
    {
        auto* program = qobject_cast<files::ProgramForm*>(screens::ShowScreen("ProgramForm"));
        EXPECT_TRUE(program && WaitFor([&] { return program->Opened(); }));
        if (!program) return nullptr;
        program->RestartButton[1]->click();
        screens::BlockStartForm* form = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            form = qobject_cast<screens::BlockStartForm*>(platform::FindLoadedForm("BlockStartForm"));
            return form && form->Opened();
        }));
        return form;
    }

    // The entry of the line whose text starts with `start`.
    static int EntryOf(screens::BlockStartForm* form, const std::string& start)
    {
        for (int i = 0; i < form->BlockList->ListCount(); ++i)
            if (form->BlockList->List(i).rfind(start, 0) == 0) return i;
        return -1;
    }

    // The next message box is answered with its first button; its text goes to `text` and,
    // given a name, its picture to screens-png in the build folder. `text` must outlive the
    // answer.
    static void AnswerWarning(std::string& text, const char* picture = nullptr)
    {
        AnswerModal([&text, picture](platform::Form* box) {
            text = screens::Warning().WarningText;
            if (picture) GrabToPng(box, picture);
            box->Unload();
        });
    }

    // SELECT on the open block restart screen, answered by a refusal: the box's text (its
    // picture saved as `picture`), once the restart screen has closed; empty when it did not.
    static std::string SelectRefused(screens::BlockStartForm* blocks, const char* picture)
    {
        std::string text;
        AnswerWarning(text, picture);
        blocks->SelectButton->click();
        EXPECT_TRUE(WaitFor([&] { return !text.empty() && RestartScreen() == nullptr; }));
        return RestartScreen() == nullptr ? text : std::string();
    }

    static screens::RestartForm* RestartScreen()
    {
        return qobject_cast<screens::RestartForm*>(platform::FindLoadedForm("RestartForm"));
    }

    // The TABLE rows the controller received from line `from` on, in order.
    std::vector<std::string> RowLinesSince(size_t from) const
    {
        std::vector<std::string> out;
        const std::vector<std::string> lines = sim->LogLines();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind("TABLE(", 0) == 0) out.push_back(lines[i]);
        return out;
    }

    // Rows `first` to `last` of slot n's table.
    std::vector<std::string> RowsOf(int16_t n, int first, int last) const
    {
        const std::vector<std::string> rows = TableRows(n);
        return std::vector<std::string>(rows.begin() + first - 1, rows.begin() + last);
    }

    static std::vector<std::string> TableRows(int16_t n) { return SlotTableRows(n); }

    // The last table row of every block of slot n.
    std::vector<int16_t> BlockLastRows(int16_t n) const
    {
        auto file = processing::BlockFile::Open(sys::SlotFilePath(n, "krw"), platform::RecordMode::Read);
        std::vector<int16_t> rows;
        for (int32_t r = 2; file && r <= file->RecordCount(); ++r) rows.push_back(file->Read(r)->TableRow);
        return rows;
    }

    std::string NotesSince(size_t from) const
    {
        const std::string notes = sim->Notes();
        return notes.substr(std::min(from, notes.size()));
    }

    // The TABLE lines the controller ran from its notes since `from`.
    std::vector<std::string> RowsRun(size_t from) const { return TraceRowsRun(NotesSince(from)); }

    // The controller found `block` of slot n in its table and noted no fault on the way.
    static void ExpectRestartedFrom(const std::string& notes, int16_t n, int16_t block)
    {
        const std::string from =
            "restart: slot " + std::to_string(n) + " from block " + std::to_string(block) + " at TABLE(";
        EXPECT_NE(notes.find(from), std::string::npos) << notes;
        ExpectNoFault(notes);
    }

    // Nothing the controller noted says a row was missing, old, out of place, not the stream's own
    // (left in the ring by an earlier stream) or past the end.
    static void ExpectNoFault(const std::string& notes)
    {
        for (const char* fault :
             {"not in the table", "not known", "overwritten", "out of order", "stale", "starved", "past the end",
              "foreign"})
            EXPECT_EQ(notes.find(fault), std::string::npos) << fault << "\n" << notes;
    }

    // A program stop noted since `noteMark` holds the cycle until cycle start is pressed again.
    void ResumeProgramStops(size_t noteMark) const
    {
        const auto count = [](const std::string& text, const std::string& what) {
            size_t n = 0;
            for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
            return n;
        };
        const std::string notes = NotesSince(noteMark);
        if (count(notes, "program stop") > count(notes, "cycle resumed")) sim->PressCycleStart();
    }

    // The cycle noted since `noteMark` runs to its end (a program stop on the way started
    // again), and the poll sees the machine stand still, which rewinds the table for the next.
    void WaitForTheCycleEnd(size_t noteMark) const
    {
        EXPECT_TRUE(WaitFor([&] {
            ResumeProgramStops(noteMark);
            const std::string notes = NotesSince(noteMark);
            return notes.find("cycle complete") != std::string::npos || notes.find("cycle ended") != std::string::npos;
        }, 30000)) << NotesSince(noteMark);
        EXPECT_TRUE(WaitFor([] { return !sys::Poll().MachineRunning; }, 5000));
        WaitForThePressLetGo();
    }

    // The poll has seen cycle start let go. The controller's clock moves with the lines it
    // receives, so a press stays held for some hundred lines, through a short cycle or a stop,
    // and a restart refuses while it is held.
    static void WaitForThePressLetGo()
    {
        EXPECT_TRUE(WaitFor([] { return (sys::Poll().StatusWord & sys::StatusCycleStart) == 0; }, 10000));
    }

    // Waits until the poll has run `count` more times (each reads the status word first).
    void IdlePolls(int count) const
    {
        const auto reads = [this] {
            const std::vector<std::string> lines = sim->LogLines();
            return static_cast<int>(std::count(lines.begin(), lines.end(), "? VR(19)"));
        };
        const int until = reads() + count;
        EXPECT_TRUE(WaitFor([&] { return reads() >= until; }, 10000));
    }

    // Runs the program from its start until the controller executes `block` (VR(81) may still
    // hold a block of the last run when this one starts, so the controller's own note tells),
    // then stops the machine, waits until the poll has seen it stand still (VR(81) still names
    // the block where it stopped), and lets the poll run a few times more.
    void RunPartAndStop(int16_t block)
    {
        const size_t noteMark = sim->Notes().size();
        const std::string reached = "run block " + std::to_string(block) + ":";
        sim->PressCycleStart();
        ASSERT_TRUE(WaitFor([&] {
            ResumeProgramStops(noteMark);
            return NotesSince(noteMark).find(reached) != std::string::npos;
        }, 10000)) << NotesSince(noteMark);
        StopAndSeeItStand(5);
    }

    // The machine stopped, as by its stop button, and the poll has seen it stand with cycle
    // start let go, then run `polls` more times.
    void StopAndSeeItStand(int polls) const
    {
        sim->Control("stop");
        ASSERT_TRUE(WaitFor([] { return !sys::Poll().MachineRunning; }, 5000));
        WaitForThePressLetGo();
        IdlePolls(polls);
    }
};

// While it lives, every message box that comes up is answered with its first button as soon
// as it has opened, and its text kept, in order; a box nobody expected therefore never leaves
// a test waiting in its modal loop.
class MessageBoxWatch {
public:
    MessageBoxWatch()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            platform::Form* box = OpenedModalForm();
            if (!box) return;
            texts.push_back(screens::Warning().WarningText);
            if (!picture.empty()) GrabToPng(box, picture);
            box->Unload();
        });
        timer_.start();
    }
    MessageBoxWatch(const MessageBoxWatch&) = delete;
    MessageBoxWatch& operator=(const MessageBoxWatch&) = delete;

    std::vector<std::string> texts;
    // Each box's picture goes to screens-png under this name: the last one shown stays there.
    std::string picture;

private:
    QTimer timer_;
};

// A restart as the controller saw it.
struct RestartRun {
    std::string command;             // the start command
    std::vector<std::string> rows;   // the TABLE lines run, in order
    std::string notes;               // everything the controller noted
};

class RestartBlockTest : public RestartScreensTest {
protected:
    // The tracing controller, programs "Directory/Name" loaded into slots 1 and 2 (a program of
    // our own is written into Restart/ first), then start-up. The poll then comes every 10 ms,
    // its first tick after a pause too: the controller's rows go in step with the lines it
    // receives, so polling sooner only makes the runs take less time.
    void StartWith(const std::string& first, const std::string& second, const std::string& ownName = "",
                   const std::string& ownText = "")
    {
        StartTracingController();
        if (!ownName.empty()) WriteProgram("Restart", ownName, ownText);
        for (int16_t n : {int16_t{1}, int16_t{2}}) {
            const std::string& path = n == 1 ? first : second;
            LoadSample(n, path.substr(0, path.find('/')), path.substr(path.find('/') + 1));
        }
        RunStartup();
        sys::Link().PollInterval = 10;
        sys::Link().FirstPollInterval = 10;
    }

    // With the restart screen waiting for cycle start, and a few polls made while it waits:
    // cycle start pressed (`press`: "start", or "start MS" for a press of MS) and the program
    // run to its end row (a program stop on the way is started again), with what the
    // controller received and ran since the marks.
    RestartRun StartAndRunToEnd(size_t lineMark, size_t noteMark, const std::string& press = "start")
    {
        RestartRun run;
        screens::RestartForm* restart = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            return (restart = RestartScreen()) && restart->Step() == screens::RestartStep::AwaitPress;
        }));
        if (!restart) return run;
        IdlePolls(3);
        sim->Control(press);
        EXPECT_TRUE(WaitFor([] { return RestartScreen() == nullptr; }, 5000));
        WaitForTheCycleEnd(noteMark);
        for (const std::string& command : CommandsSince(lineMark))
            if (command.size() > 2 && command[0] == 'B' && command.back() == 'R') run.command = command;
        run.rows = RowsRun(noteMark);
        run.notes = NotesSince(noteMark);
        return run;
    }

    // SELECT on entry `entry` of the open block restart screen, then the run to the end.
    RestartRun SelectEntry(screens::BlockStartForm* blocks, int entry, const std::string& press = "start")
    {
        blocks->BlockList->SetListIndex(entry);
        const size_t lineMark = sim->LogLines().size();
        const size_t noteMark = sim->Notes().size();
        blocks->SelectButton->click();
        return StartAndRunToEnd(lineMark, noteMark, press);
    }

    // BLOCK RESTART at line `line` of the program, whose text is `text`.
    RestartRun BlockRestartAt(int16_t line, const std::string& text)
    {
        screens::BlockStartForm* blocks = OpenBlockRestart();
        if (!blocks) return {};
        EXPECT_EQ(blocks->BlockList->List(line - 1), text);
        return SelectEntry(blocks, line - 1);
    }

    // VISUAL RESTART: the pick stepped on to the block of line `mainLine` (and of sub-program
    // line `subLine` when not 0), SPLIT, then NEXT pressed `steps` times. The split block's end
    // is the split point.
    void PickAndSplit(int16_t mainLine, int16_t subLine, int steps)
    {
        auto* program = qobject_cast<files::ProgramForm*>(screens::ShowScreen("ProgramForm"));
        ASSERT_TRUE(program && WaitFor([&] { return program->Opened(); }));
        program->RestartButton[2]->click();
        ASSERT_TRUE(WaitFor([] { return plot::Graphics().GraphicsMode == 5; }));
        const processing::BlockRecord& picked = processing::RestartMove().RestartBlock;
        const auto on = [&] { return picked.MainLine == mainLine && (subLine == 0 || picked.SubLine == subLine); };
        for (int i = 0; i < 200 && !on(); ++i) QTest::keyClick(main, Qt::Key_N);
        ASSERT_TRUE(on()) << "line " << mainLine << " sub-program line " << subLine;
        QTest::keyClick(main, Qt::Key_T);
        ASSERT_TRUE(plot::Graphics().GraphicsMode == 7 || plot::Graphics().GraphicsMode == 8);
        for (int i = 0; i < steps; ++i) QTest::keyClick(main, Qt::Key_N);
    }

    // SELECT on the split pick, then the run to the end.
    RestartRun SelectAndRunToEnd()
    {
        const size_t lineMark = sim->LogLines().size();
        const size_t noteMark = sim->Notes().size();
        QTest::keyClick(main, Qt::Key_S);
        return StartAndRunToEnd(lineMark, noteMark);
    }

    // Slot n's table rows from the first row of `block` to the last before the end row.
    std::vector<std::string> RowsFromBlock(int16_t n, int16_t block) const
    {
        std::vector<std::string> rows = TableRows(n);
        rows.pop_back();
        const std::vector<int16_t> lastRows = BlockLastRows(n);
        const size_t first = block <= 1 ? 0 : static_cast<size_t>(lastRows[static_cast<size_t>(block - 2)]);
        const auto from = rows.begin() + static_cast<std::ptrdiff_t>(std::min(first, rows.size()));
        return std::vector<std::string>(from, rows.end());
    }

    // The run went on from `block` of slot n by `command`: every row from the block's first to
    // the end ran once, in order, nothing before it, nothing stale or starved.
    void ExpectRanFrom(const RestartRun& run, int16_t n, int16_t block, const std::string& command) const
    {
        EXPECT_EQ(run.command, command);
        EXPECT_EQ(run.rows, RowsFromBlock(n, block));
        ExpectRestartedFrom(run.notes, n, block);
        EXPECT_NE(run.notes.find("cycle complete: end row"), std::string::npos) << run.notes;
    }

    // BLOCK RESTART at the line numbered N`number`, which is line `line` of the program.
    RestartRun BlockRestartAtNumber(int number, int16_t line, const std::string& press = "start")
    {
        screens::BlockStartForm* blocks = OpenBlockRestart();
        if (!blocks) return {};
        const int entry = EntryOf(blocks, "N" + std::to_string(number) + " ");
        EXPECT_EQ(entry, line - 1);
        return SelectEntry(blocks, entry, press);
    }

    // A plain cycle start, run to its end row (a program stop on the way started again): the
    // rows the controller ran.
    std::vector<std::string> RunWholeCycle()
    {
        const size_t noteMark = sim->Notes().size();
        sim->PressCycleStart();
        WaitForTheCycleEnd(noteMark);
        ExpectNoFault(NotesSince(noteMark));
        return RowsRun(noteMark);
    }

    // The record of slot n's kerf-compensated file that the controller counts as `block`.
    processing::BlockRecord KerfBlock(int16_t n, int16_t block) const
    {
        auto file = processing::BlockFile::Open(sys::SlotFilePath(n, "krw"), platform::RecordMode::Read);
        EXPECT_TRUE(file.ok());
        if (!file) return {};
        auto record = file->Read(block + 1);
        return record ? *record : processing::BlockRecord{};
    }

    void SwitchToSlot2()
    {
        QTest::keyClick(main, Qt::Key_F11);
        ASSERT_EQ(sys::ProgramSlots().ActiveSlot, 2);
        ASSERT_TRUE(Sent("VR(91)=2"));
    }
};

} // namespace cordalis::test
