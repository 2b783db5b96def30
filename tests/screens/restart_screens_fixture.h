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
#include "processing/block_file.h"
#include "system/slot_files.h"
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

class RestartScreensTest : public MainWindowTest {
protected:
    // The controller tracing the rows it runs, its clock in lock-step with the exchanges: a
    // row as long as six lines received, a little less than a poll, as on a real link, however
    // slowly this process is scheduled. The sample installation; programs are then written and
    // loaded into the slots before start-up runs.
    void StartTracingController()
    {
        sim = std::make_unique<SimProcess>(SimOptions{.args = {"--trace-rows"}, .rowLines = 6});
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

    static screens::RestartForm* RestartScreen()
    {
        return qobject_cast<screens::RestartForm*>(platform::FindLoadedForm("RestartForm"));
    }

    // Commands the controller received from line `from` on, queries and streamed rows left out.
    std::vector<std::string> CommandsSince(size_t from) const
    {
        std::vector<std::string> out;
        const std::vector<std::string> lines = sim->LogLines();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind("? ", 0) != 0 && lines[i].rfind("TABLE(", 0) != 0 && !lines[i].empty())
                out.push_back(lines[i]);
        return out;
    }

    // The rows of the slot's table, as sent.
    std::vector<std::string> TableRows(int16_t n) const
    {
        std::vector<std::string> rows;
        auto file = platform::RecordFile::Open(sys::SlotFilePath(n, "tbl"), 80, platform::RecordMode::Read);
        EXPECT_TRUE(file.ok());
        for (int32_t r = 1; file && r <= file->Count(); ++r) rows.push_back(sys::Trim(*file->Read(r)));
        return rows;
    }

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
        for (const char* fault :
             {"not in the table", "overwritten", "out of order", "stale", "starved", "past the end"})
            EXPECT_EQ(notes.find(fault), std::string::npos) << fault << "\n" << notes;
    }

    // Runs the program from its start until the controller executes `block`, then stops the
    // machine and waits until the poll has seen it stand still.
    void RunPartAndStop(int16_t block)
    {
        sim->PressCycleStart();
        ASSERT_TRUE(WaitFor([&] { return sys::Poll().CurrentBlock >= block; }, 10000));
        sim->Control("stop");
        ASSERT_TRUE(WaitFor([] { return !sys::Poll().MachineRunning && sys::Poll().CurrentBlock == 0; }, 5000));
    }
};

} // namespace cordalis::test
