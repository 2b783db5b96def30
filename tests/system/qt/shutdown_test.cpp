// The two exits: both save the batch counters, stop polling, close the ports and files and
// delete the receive file; then one starts the service program, the other powers off.
#include "system/qt/shutdown.h"

#include <cstdlib>
#include <filesystem>

#include "platform/qt/hidden_hosts.h"
#include "system/link_settings.h"
#include "system/slot_files.h"
#include "system_fixture.h"

namespace cordalis::sys {
namespace {

// The transfer side and the main window as the orderly end sees them.
struct RecordingEndHooks : ShutdownHooks {
    std::vector<std::string> calls;
    std::string receiveTemp;
    void CloseReceivePort() override { calls.push_back("close receive port"); }
    void CloseReceiveFile() override { calls.push_back("close receive file"); }
    std::string ReceiveTempPath() const override { return receiveTemp; }
    void UnloadMainWindow() override
    {
        calls.push_back(std::string("unload main window, link port ") +
                        (platform::TrioForm().TComm.IsOpen() ? "open" : "closed"));
    }
};

class ShutdownTest : public test::SystemTest {
protected:
    void SetUp() override
    {
        SystemTest::SetUp();
        InstallHook<ShutdownHooks>(&hooks);
        hooks.receiveTemp = dir.file("Receive.tmp");
        test::WriteBytes(hooks.receiveTemp, "half a program");
        ::unsetenv("CORDALIS_POWEROFF_COMMAND");
    }
    void TearDown() override
    {
        ::unsetenv("CORDALIS_POWEROFF_COMMAND");
        SystemTest::TearDown();
    }

    // The controller counted sheets that the saved counters do not know of yet; polling runs.
    void StartMachine()
    {
        StartSim({.args = {"--set", "VR(82)=4", "--set", "VR(83)=10", "--set", "VR(84)=3", "--set", "VR(85)=2"}});
        Slot(1).Counters = {4, 10, 3, 1, 2};
        RestartPolling(true);
    }

    // What the orderly end must have done, whichever exit ran it.
    void ExpectOrderlyEnd()
    {
        EXPECT_EQ(test::ReadBytes(SlotFilePath(1, "btc")), " 4 \r\n 10 \r\n 3 \r\n 2 \r\n 1 \r\n******\r\n");
        EXPECT_FALSE(Poll().PollingActive);
        EXPECT_FALSE(platform::TrioForm().PollTimer.Ticking());
        EXPECT_FALSE(platform::TrioForm().TComm.IsOpen());
        EXPECT_FALSE(std::filesystem::exists(hooks.receiveTemp));
        EXPECT_EQ(hooks.calls, (std::vector<std::string>{"close receive port", "close receive file",
                                                         "unload main window, link port closed"}));
        EXPECT_EQ(ui.released, (std::vector<int16_t>{1, 2}));
        EXPECT_EQ(ender.ends, std::vector<int>{0});
    }

    RecordingEndHooks hooks;
};

TEST_F(ShutdownTest, ServiceExitSavesClosesAndStartsTheServiceProgramWithItsArguments)
{
    StartMachine();
    WriteLines("Service.cfg", {"  /bin/echo  service \"two words\"  ", "******"});
    ExitToService();
    ExpectOrderlyEnd();
    ASSERT_EQ(ender.started.size(), 1u);
    EXPECT_EQ(ender.started[0].first, "/bin/echo");
    EXPECT_EQ(ender.started[0].second, (QStringList{"service", "two words"}));
    EXPECT_EQ(test::ReadBytes(Paths().ServicePath + "LastFile.txt"), dir.file("Service.cfg") + "\r\n");
    EXPECT_EQ(Received().back(), "? VR(85)") << "the counters were read back last";
}

TEST_F(ShutdownTest, NoServiceProgramIsStartedForAnEmptyOrMissingCommand)
{
    const std::vector<std::vector<std::string>> files = {
        {"******"}, {""}, {"/no/such/program --now"}, {}};
    for (size_t i = 0; i < files.size(); ++i) {
        if (i + 1 < files.size()) WriteLines("Service.cfg", files[i]);
        else std::filesystem::remove(dir.file("Service.cfg"));
        EXPECT_TRUE(ReadServiceCommand().Program.empty()) << i;
    }
    Slot(1).Counters = {1, 2, 3, 4, 5};
    ExitToService();
    EXPECT_TRUE(ender.started.empty());
    EXPECT_EQ(ender.ends, std::vector<int>{0});
    EXPECT_EQ(test::ReadBytes(SlotFilePath(1, "btc")), " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 5 \r\n******\r\n")
        << "the counters are saved all the same";
}

TEST_F(ShutdownTest, AProgramPathWithBlanksAndAReallyStartedProgram)
{
    // A line that names an existing file as a whole is that file, blanks and all; the
    // program really starts, without a shell in between.
    const std::string script = dir.file("service tool.sh");
    // The script renames its note into place, so the note never shows half written.
    test::WriteBytes(script, "#!/bin/sh\nd=\"$(dirname \"$0\")\"\necho started > \"$d/started.tmp\"\n"
                             "mv \"$d/started.tmp\" \"$d/started.txt\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    WriteLines("Service.cfg", {script});
    EXPECT_EQ(ReadServiceCommand().Program, script);
    EXPECT_TRUE(ReadServiceCommand().Arguments.isEmpty());

    Shutdown().StartDetached = nullptr;   // the real start
    ExitToService();
    EXPECT_TRUE(test::RunEventsUntil([&] { return std::filesystem::exists(dir.file("started.txt")); }, 5000));
    EXPECT_EQ(test::ReadBytes(dir.file("started.txt")), "started\n");
}

TEST_F(ShutdownTest, PowerOffRunsTheConfiguredCommandAfterTheSameEnd)
{
    StartMachine();
    ::setenv("CORDALIS_POWEROFF_COMMAND", "/bin/true --power off", 1);
    ShutdownSystem(true);
    ExpectOrderlyEnd();
    ASSERT_EQ(ender.started.size(), 1u);
    EXPECT_EQ(ender.started[0].first, "/bin/true");
    EXPECT_EQ(ender.started[0].second, (QStringList{"--power", "off"}));
}

TEST_F(ShutdownTest, WithoutTheVariableThePowerOffIsSystemctlAndTheEndRunsOnce)
{
    EXPECT_EQ(PowerOffCommandLine(), "systemctl poweroff");
    ::setenv("CORDALIS_POWEROFF_COMMAND", "   ", 1);
    EXPECT_EQ(PowerOffCommandLine(), "systemctl poweroff");

    ShutdownSystem(true);
    ASSERT_EQ(ender.started.size(), 1u);
    EXPECT_EQ(ender.started[0].first, "systemctl");
    EXPECT_EQ(ender.started[0].second, QStringList{"poweroff"});
    // A second request while the first end runs (or after it, in a test) does nothing more.
    ShutdownSystem(true);
    ExitToService();
    EXPECT_EQ(ender.started.size(), 1u);
    EXPECT_EQ(ender.ends, std::vector<int>{0});

    // Without windowsToo nothing is started.
    ResetShutdown();
    ender.Install();
    ender.started.clear();
    ShutdownSystem(false);
    EXPECT_TRUE(ender.started.empty());
    EXPECT_EQ(ender.ends.size(), 2u);
}

TEST_F(ShutdownTest, BeforeTheReceivePortWasSetUpNoReceiveFileIsTouched)
{
    hooks.receiveTemp.clear();
    test::WriteBytes(dir.file("Receive.tmp"), "someone else's");
    ExitToService();
    EXPECT_TRUE(std::filesystem::exists(dir.file("Receive.tmp")));
    EXPECT_EQ(ender.ends, std::vector<int>{0});
}

} // namespace
} // namespace cordalis::sys
