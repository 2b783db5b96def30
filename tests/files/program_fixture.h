#pragma once
// The program screens at work: a copy of the sample installation (examples/) in a temporary
// directory, the simulated controller on the real link, screens that record what the program
// road asks of them, the golden working files of the processing road, and every module state
// reset around each test.
//
// Include screens/gui_test_support.h before this header in a test that shows widgets, so that
// its application object is the one made.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files/program_form.h"
#include "files/base/program_handover.h"
#include "files/base/program_lists.h"
#include "files/base/program_loading.h"
#include "platform/file_system.h"
#include "plot/plot_drawing.h"
#include "processing/block_builder.h"
#include "processing/interpreter_state.h"
#include "screens/global_keys.h"
#include "screens/pad_editing.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "screens/warning_form.h"
#include "system/machine_settings.h"
#include "support/sample_install.h"
#include "system/qt/system_fixture.h"
#include "files/base/library.h"
#include "files/library.h"
#include "platform/qt/library.h"
#include "plot/library.h"
#include "processing/library.h"
#include "screens/library.h"

namespace cordalis::test {

// The recording screens of the system tests, also recording the slot buttons' captions and
// the beeps.
class ProgramScreensDouble : public DisplayScreens {
public:
    std::map<int16_t, std::string> buttonCaptions;
    int beeps = 0;
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& w : warnings) texts.push_back(w.text);
        return texts;
    }
    void SetProgramButtonCaption(int16_t slot, const std::string& caption) override { buttonCaptions[slot] = caption; }
    void Beep() override { ++beeps; }
};

class ProgramRoadTest : public SystemTest {
protected:
    void SetUp() override
    {
        SystemTest::SetUp();
        ResetProgramModules();
        sys::SetScreens(&road);
        previousDirectory = std::filesystem::current_path();
    }

    void TearDown() override
    {
        std::filesystem::current_path(previousDirectory);
        ResetProgramModules();
        SystemTest::TearDown();
    }

    static void ResetProgramModules()
    {
        platform::ResetQtLibrary();
        files::ResetLibrary();
        files::ResetBaseLibrary();
        processing::ResetLibrary();
        plot::ResetLibrary();
        screens::ResetLibrary();
    }

    // The sample installation under root/ and programs/ of the test's directory, with slot
    // `activeSlot` active and the program directory Shapes; the link goes to `linkDevice`.
    // The paths and the machine settings are read as start-up reads them.
    void MakeInstallation(const std::string& linkDevice, int16_t activeSlot = 1)
    {
        namespace fs = std::filesystem;
        const test::SampleInstallation install = test::CopySampleInstallation(dir.path(), linkDevice);
        root = install.root;
        programs = install.programs;
        // Slot `activeSlot` active, the program directory Shapes.
        WriteBytes(root + "Control.cfg", root + "\r\n" + programs + "\r\nShapes\r\n" + std::to_string(activeSlot) +
                                             "\r\n******\r\n");
        for (const char* sub : {"Service", "Subs/One", "Subs/Two"}) fs::create_directories(root + sub);

        sys::SetInstallRoot(root);
        sys::PathState& paths = sys::Paths();
        paths.DataRoot = programs;
        paths.DataSubDir = "Shapes";
        paths.DataDir = programs + "Shapes/";
        sys::ProgramSlots().ActiveSlot = activeSlot;
        ASSERT_TRUE(sys::LoadMachineSettings().ok());
    }

    // The simulated controller, its load position that of the sample machine, each table
    // row taking 30 ms.
    void StartController()
    {
        sim = std::make_unique<SimProcess>(
            SimOptions{.args = {"--row-ms", "30", "--set", "VR(86)=2950", "--set", "VR(87)=1450"}});
    }

    // The link opened on the simulator as start-up opens it (without the rest of start-up).
    void OpenLink()
    {
        sys::LinkState& link = sys::Link();
        link.ComPort = 1;
        link.PortSettings = "9600,N,8,1";
        link.ReplyTimeout = 2000;
        link.LinkEnabled = true;
        sys::OpenTrioLink(link.LinkEnabled);
        ASSERT_TRUE(link.LinkEnabled) << link.OpenError;
        ASSERT_TRUE(sim->WaitForLogLine(""));
        sentBefore = sim->LogLines().size();
    }

    // The lines the controller has received since the mark (MarkSent).
    std::vector<std::string> SentSinceMark() const
    {
        const std::vector<std::string> all = sim->LogLines();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(sentBefore, all.size())), all.end()};
    }
    void MarkSent() { sentBefore = sim->LogLines().size(); }

    std::string Base(int16_t n) const { return root + "Actvprg" + std::to_string(n) + "."; }
    bool SlotFilesLeft(int16_t n) const
    {
        const auto listed = platform::ListDirectory(root, "Actvprg" + std::to_string(n) + ".*");
        return listed && !listed->empty();
    }
    // The rows of the slot's table file, trimmed.
    std::vector<std::string> TableRows(int16_t n) const
    {
        const std::string bytes = ReadBytes(Base(n) + "tbl");
        std::vector<std::string> rows;
        for (size_t at = 0; at + 80 <= bytes.size(); at += 80) rows.push_back(sys::Trim(bytes.substr(at, 80)));
        return rows;
    }

    // The slot's working files against a golden case of the processing road (the exact bytes
    // of the text and table files, every field of the block files).
    void ExpectRoadGolden(const std::string& folder, int16_t n) const
    {
        const std::string golden = std::string(CORDALIS_SOURCE_DIR) + "/tests/processing/golden/" + folder + "/";
        const std::string stem = "Actvprg" + std::to_string(n) + ".";
        for (const std::string ext : {"prg", "bdy", "cnv", "drw", "krw", "tbl", "tbx", "rnd"}) {
            const bool blocks = ext == "drw" || ext == "krw";
            const std::string actual = blocks ? DumpBlockFile(Base(n) + ext) : ReadBytes(Base(n) + ext);
            EXPECT_EQ(actual, ReadBytes(golden + stem + ext + (blocks ? ".txt" : ""))) << folder << ": " << ext;
        }
    }

    // Writes a program into a directory of the programs root.
    void WriteProgram(const std::string& relative, const std::vector<std::string>& lines) const
    {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        WriteBytes(programs + relative, text);
    }

    ProgramScreensDouble road;
    std::filesystem::path previousDirectory;
    std::string root, programs;
    size_t sentBefore = 0;
};

} // namespace cordalis::test
