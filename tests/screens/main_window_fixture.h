#pragma once
// The main window at work: the sample installation copied into a temporary directory (the
// working directory becomes its root), programs of the sample loaded into the slots the way
// the program screen's road leaves them, the simulated controller on the link, the real
// screens installed, and every module state reset around each test. Start-up runs the real
// Main with a short splash time; the orderly end is recorded instead of ending the process.
#include <gtest/gtest.h>

#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui_test_support.h"
#include "app/install_screens.h"
#include "platform/drives.h"
#include "platform/qt/event_wait.h"
#include "platform/qt/hidden_hosts.h"
#include "platform/qt/serial_port.h"
#include "plot/colour_scheme.h"
#include "plot/graphics_modes.h"
#include "plot/plot_drawing.h"
#include "plot/plot_settings.h"
#include "plot/visual_restart.h"
#include "processing/road.h"
#include "screens/front_end.h"
#include "screens/global_keys.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "screens/splash_form.h"
#include "screens/warning_form.h"
#include "support/sample_install.h"
#include "support/sim_process.h"
#include "support/test_dir.h"
#include "system/machine_messages.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/link_settings.h"
#include "system/qt/controller_link.h"
#include "system/qt/machine_displays.h"
#include "system/qt/poll_cycle.h"
#include "system/qt/shutdown.h"
#include "system/qt/startup.h"
#include "system/qt/table_streaming.h"
#include "files/base/library.h"
#include "files/library.h"
#include "platform/library.h"
#include "platform/qt/library.h"
#include "plot/library.h"
#include "processing/library.h"
#include "screens/library.h"
#include "system/library.h"
#include "system/qt/library.h"

namespace cordalis::test {

// Start-up's screens as the application shows them; the platform's own message boxes are
// recorded instead of shown.
struct TestStartupScreens : sys::StartupHooks {
    std::vector<std::string> messages;
    bool splashUpAtMainWindow = false;

    std::string LoadColourScheme() override { return plot::LoadColourScheme(); }
    void ShowSplash() override { screens::ShowSplashScreen(); }
    std::string LoadPlotSettings() override { return plot::LoadPlotSettings(); }
    void ShowMainWindow() override
    {
        splashUpAtMainWindow = platform::IsFormVisible("SplashForm");
        screens::ShowMainWindow();
    }
    void PlatformMessage(const std::string& text, const std::string&) override { messages.push_back(text); }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousDirectory = std::filesystem::current_path();
        ResetAll();
        sys::ShutdownState& end = sys::Shutdown();
        end.StartDetached = [this](const std::string& program, const QStringList& arguments) {
            started.emplace_back(program, arguments);
            return true;
        };
        end.EndProcess = [this](int status) { ends.push_back(status); };
        app::InstallScreens();
    }

    void TearDown() override
    {
        // An answer the test did not use refers to what the test body had.
        DropPendingAnswers();
        ResetAll();
        std::filesystem::current_path(previousDirectory);
    }

    static void ResetAll()
    {
        // The screens closed and the ports shut first: they refer to the other states.
        platform::ResetQtLibrary();
        app::UninstallScreens();
        files::ResetLibrary();
        files::ResetBaseLibrary();
        screens::ResetLibrary();
        plot::ResetLibrary();
        processing::ResetLibrary();
        sys::ResetQtLibrary();
        sys::ResetBaseLibrary();
        platform::ResetBaseLibrary();
    }

    // The sample installation in the test's directory, the controller link on `linkDevice`;
    // the working directory becomes the installation root.
    void MakeInstallation(const std::string& linkDevice)
    {
        const test::SampleInstallation install = test::CopySampleInstallation(dir.path(), linkDevice);
        root = install.root;
        programs = install.programs;
        std::filesystem::current_path(root);
    }

    // Loads a sample program into a slot's working files, as the program screen's road leaves
    // them, before start-up restores the slots.
    void LoadSample(int16_t slot, const std::string& directory, const std::string& program)
    {
        ASSERT_TRUE(sys::LoadControlCfg(false));
        ASSERT_TRUE(sys::LoadMachineSettings());
        const processing::RoadResult road = processing::LoadProgramIntoSlot(slot, directory, program);
        ASSERT_FALSE(road.Refused) << road.RefusalText;
    }

    // Starts the simulator with `options`, makes the installation with programs in both slots,
    // and runs start-up up to the opened main window with polling on.
    void StartUp(SimOptions options = {})
    {
        sim = std::make_unique<SimProcess>(std::move(options));
        MakeInstallation(sim->LinkPath());
        LoadSample(1, "Shapes", "Rectangle");
        LoadSample(2, "Production", "Nest");
        RunStartup();
    }

    // Start-up on the installation made, up to the opened main window with polling on.
    void RunStartup()
    {
        sys::InstallHook<sys::StartupHooks>(&startupScreens);
        sys::Startup().SplashInterval = 100;
        ASSERT_TRUE(sys::Main()) << sys::Startup().FailureMessage;
        ASSERT_TRUE(WaitFor([] { return screens::MainWindow() && screens::MainWindow()->Opened(); }));
        main = screens::MainWindow();
        ASSERT_TRUE(WaitFor([] { return sys::Poll().PollingActive; }));
    }

    // The simulator's log holds the line.
    bool Sent(const std::string& line, int count = 1) const { return sim->WaitForLogLine(line, 5000, count); }

    // The command lines the simulator received from line `from` of its log on: queries and
    // streamed rows left out.
    std::vector<std::string> CommandsSince(size_t from) const
    {
        std::vector<std::string> commands;
        const std::vector<std::string> lines = sim->LogLines();
        for (size_t i = from; i < lines.size(); ++i)
            if (!lines[i].empty() && lines[i][0] != '?' && lines[i].rfind("TABLE(", 0) != 0)
                commands.push_back(lines[i]);
        return commands;
    }

    std::string Text(int index) const { return main->PositionText[static_cast<size_t>(index)]->Text(); }

    TempDir dir;
    std::string root, programs;
    std::filesystem::path previousDirectory;
    std::unique_ptr<SimProcess> sim;
    TestStartupScreens startupScreens;
    screens::FrontEnd* main = nullptr;
    std::vector<std::pair<std::string, QStringList>> started;
    std::vector<int> ends;
};

} // namespace cordalis::test
