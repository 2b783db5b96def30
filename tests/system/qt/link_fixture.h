#pragma once
// A controller link on the simulated controller, for the tests of the link and of the table
// streaming: an installation root in a temporary directory, recording screens, recording poll
// hooks, and the link opened on controller-sim's pseudo-terminal through the real serial code.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/core_application.h"
#include "platform/qt/event_wait.h"
#include "platform/qt/hidden_hosts.h"
#include "platform/qt/serial_port.h"
#include "processing/block_file.h"
#include "support/sim_process.h"
#include "system/install_root_fixture.h"
#include "system/link_settings.h"
#include "system/qt/controller_link.h"
#include "system/qt/table_streaming.h"
#include "system/screen_services.h"
#include "system/slot_files.h"
#include "platform/qt/library.h"
#include "system/qt/library.h"

namespace cordalis::test {

// Screens that record what the link and the slot code ask of them.
class RecordingScreens : public sys::ScreenServices {
public:
    struct Warning {
        std::string text;
        int16_t buttons = 0;
        int16_t icon = 0;
    };
    std::vector<Warning> warnings;
    bool answer = false;                  // what the operator answers
    std::function<void()> whileShowing;   // runs while a box is up
    std::vector<std::pair<bool, std::string>> locks;
    std::set<std::string> visible;
    bool locked = false;
    bool graphicsActive = false;
    int16_t graphicsMode = 0;
    std::vector<int16_t> pressedButtons;
    std::function<void(int16_t)> onPress;   // the slot button's click handler
    std::vector<int16_t> shownPlotBoxes;

    bool ShowWarning(const std::string& text, int16_t buttons, int16_t icon) override
    {
        warnings.push_back({text, buttons, icon});
        if (whileShowing) whileShowing();
        return answer;
    }
    void LockForms(bool lock, const std::string& keepName) override { locks.emplace_back(lock, keepName); }
    bool IsFormVisible(const std::string& formName) const override { return visible.count(formName) > 0; }
    bool FormsLocked() const override { return locked; }
    bool GraphicsActive() const override { return graphicsActive; }
    int16_t GraphicsMode() const override { return graphicsMode; }
    void PressProgramButton(int16_t slot) override
    {
        pressedButtons.push_back(slot);
        if (onPress) onPress(slot);
    }
    void ShowPlotBox(int16_t slot) override { shownPlotBoxes.push_back(slot); }
};

// The TABLE lines of a table of `rows` rows for slot n: line rows (to X = 10 r), then the end
// row; their indices run from the slot's base and go back to it before a row that would start
// beyond the slot's limit, as the controller reads them.
inline std::vector<std::string> SlotTableLines(int16_t n, int rows)
{
    const int base = n == 2 ? 750 : 500;
    const int limit = n == 2 ? 950 : 700;
    std::vector<std::string> lines;
    int index = base;
    for (int r = 1; r <= rows; ++r) {
        if (index > limit) index = base;
        const bool end = r == rows;
        lines.push_back(end ? "TABLE(" + std::to_string(index) + ",-999)"
                            : "TABLE(" + std::to_string(index) + ",1," + std::to_string(r * 10) + "," +
                                  std::to_string(r % 7) + ",0,0,2000,0)");
        index += end ? 1 : 7;
    }
    return lines;
}

// Writes the lines as slot n's table file, one 80-byte record each.
inline void WriteSlotTable(int16_t n, const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines) bytes += line + std::string(80 - line.size(), ' ');
    WriteBytes(sys::SlotFilePath(n, "tbl"), bytes);
}

// Writes slot n's block file (base "krw"): the header, then one record for each block whose
// TableRow is the block's last row.
inline void WriteSlotBlockFile(int16_t n, const std::vector<int16_t>& lastRows)
{
    auto file = processing::BlockFile::Open(sys::SlotFilePath(n, "krw"), platform::RecordMode::Create);
    ASSERT_TRUE(file.ok());
    processing::BlockRecord header;
    header.Ints[1] = static_cast<int16_t>(lastRows.size() + 1);
    ASSERT_TRUE(file->Write(1, header).ok());
    for (size_t b = 0; b < lastRows.size(); ++b) {
        processing::BlockRecord block;
        block.Code = 110;
        block.TableRow = lastRows[b];
        ASSERT_TRUE(file->Write(static_cast<int32_t>(b + 2), block).ok());
    }
    ASSERT_TRUE(file->Close().ok());
}

class LinkTest : public InstallRootTest {
protected:
    void SetUp() override
    {
        InstallRootTest::SetUp();
        ResetLinkModules();
        sys::SetScreens(&screens);
        sys::InstallHook<sys::LinkHooks>(&linkHooks);
    }

    // Records what the link asks of the poll cycle and the orderly end.
    struct RecordingLinkHooks : sys::LinkHooks {
        LinkTest& test;
        int refreshes = 0, views = 0;
        explicit RecordingLinkHooks(LinkTest& t) : test(t) {}
        void StopPolling(bool clearFlag) override { test.pollCalls.push_back(clearFlag ? "stop(true)" : "stop(false)"); }
        void RestartPolling(bool setFlag) override
        {
            test.pollCalls.push_back(setFlag ? "restart(true)" : "restart(false)");
        }
        bool PollingActive() const override { return test.pollingActive; }
        bool MachineRunning() const override { return test.machineRunning; }
        void RefreshBatchCounters() override { ++refreshes; }
        void RefreshRunningView() override { ++views; }
        void ExitToService() override { ++test.exits; }
    };
    RecordingLinkHooks linkHooks{*this};

    void TearDown() override
    {
        ResetLinkModules();
        InstallRootTest::TearDown();
    }

    static void ResetLinkModules()
    {
        platform::ResetQtLibrary();   // closes the port
        sys::ResetQtLibrary();
        sys::ResetLink();
    }

    // Starts the simulator and opens the link on it with the given reply time-out.
    SimProcess& StartSim(SimOptions options = {}, int32_t replyTimeout = 2000)
    {
        sim = std::make_unique<SimProcess>(std::move(options));
        WriteLines("Ports.cfg", {"COM1 : " + sim->LinkPath(), "******"});
        sys::LinkState& link = sys::Link();
        link.ComPort = 1;
        link.PortSettings = "9600,N,8,1";
        link.ReplyTimeout = replyTimeout;
        link.LinkEnabled = true;
        sys::OpenTrioLink(link.LinkEnabled);
        EXPECT_TRUE(link.LinkEnabled) << link.OpenError;
        // The empty line of the opening check is not part of what a test looks at.
        EXPECT_TRUE(sim->WaitForLogLine(""));
        return *sim;
    }

    // The lines the simulator has received since the opening check.
    std::vector<std::string> Received() const
    {
        std::vector<std::string> lines = sim->LogLines();
        if (!lines.empty()) lines.erase(lines.begin());
        return lines;
    }

    // Lets events run for a while (the simulator's late writes, timers).
    static void Pause(int ms)
    {
        platform::EventWait wait;
        wait.Until([] { return false; }, ms);
    }

    RecordingScreens screens;
    std::vector<std::string> pollCalls;
    bool pollingActive = false;
    bool machineRunning = false;
    int exits = 0;
    std::unique_ptr<SimProcess> sim;
};

} // namespace cordalis::test
