#pragma once
// The system at work on the simulated controller, for the tests of start-up, the poll cycle,
// the displays and the orderly end: the link fixture's installation root and simulator, the
// real link hooks (poll timer, batch counters, orderly end), screens that record what the
// refreshers write, a loaded program slot made of its working files, and every module state
// reset around each test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "link_fixture.h"
#include "platform/drives.h"
#include "platform/record_file.h"
#include "processing/block_file.h"
#include "processing/block_record.h"
#include "system/machine_settings.h"
#include "system/program_slots.h"
#include "system/qt/machine_displays.h"
#include "system/qt/poll_cycle.h"
#include "system/qt/shutdown.h"
#include "system/qt/startup.h"
#include "system/slot_files.h"
#include "system/utility.h"
#include "platform/library.h"
#include "system/qt/library.h"

namespace cordalis::test {

// Screens that also record what the refreshers write: control texts, colours, visibility and
// values by (screen, control, index), the head icon and the trail.
class DisplayScreens : public RecordingScreens {
public:
    using Key = std::tuple<std::string, std::string, int16_t>;
    std::map<Key, std::string> texts;
    std::map<Key, std::pair<std::string, std::string>> colours;
    std::map<Key, bool> shown;
    std::map<Key, int16_t> values;
    std::vector<Key> valueWrites;
    std::map<Key, std::string> captions;   // what ControlText answers
    sys::ScreenServices::TrailSettings trail;
    bool headIcon[3] = {false, false, false};
    // "redraw 1", "icon 1 10 20", "hide 2", "line 1 Real Time Profiling 0 2 0,0-10,20", in order.
    std::vector<std::string> plot;
    std::string messageButton;   // back colour of the MESSAGES button

    std::string Text(const std::string& form, const std::string& control, int16_t index = 0) const
    {
        auto it = texts.find({form, control, index});
        return it == texts.end() ? std::string("<none>") : it->second;
    }

    void SetControlText(const std::string& form, const std::string& control, int16_t index,
                        const std::string& text) override
    {
        texts[{form, control, index}] = text;
    }
    std::string ControlText(const std::string& form, const std::string& control, int16_t index) const override
    {
        auto it = captions.find({form, control, index});
        return it == captions.end() ? std::string() : it->second;
    }
    void SetControlColours(const std::string& form, const std::string& control, int16_t index,
                           const std::string& back, const std::string& text) override
    {
        colours[{form, control, index}] = {back, text};
    }
    void SetControlVisible(const std::string& form, const std::string& control, int16_t index, bool visible) override
    {
        shown[{form, control, index}] = visible;
    }
    void SetControlValue(const std::string& form, const std::string& control, int16_t index, int16_t value) override
    {
        values[{form, control, index}] = value;
        valueWrites.push_back({form, control, index});
    }
    TrailSettings PlotTrailSettings() const override { return trail; }
    bool HeadIconVisible(int16_t box) const override { return headIcon[box]; }
    void ShowHeadIcon(int16_t box, float x, float y, bool show) override
    {
        headIcon[box] = show;
        plot.push_back(show ? "icon " + Num(box) + " " + Num(x) + " " + Num(y) : "hide " + Num(box));
    }
    void DrawRealTimeLine(int16_t box, float x1, float y1, float x2, float y2, const std::string& colour, int16_t style,
                          int16_t width) override
    {
        plot.push_back("line " + Num(box) + " " + colour + " " + Num(style) + " " + Num(width) + " " + Num(x1) + "," +
                       Num(y1) + "-" + Num(x2) + "," + Num(y2));
    }
    void RedrawPlot(int16_t slot) override { plot.push_back("redraw " + Num(slot)); }
    std::vector<int16_t> released;   // slots whose block files were let go
    void ReleaseBlockFiles(int16_t slot) override { released.push_back(slot); }
    bool MessageButtonHasBackColour(const std::string& back) const override { return messageButton == back; }
    void SetMessageButtonColours(const std::string& back, const std::string&) override { messageButton = back; }

    static std::string Num(double v) { return sys::FormatNumber(v, -1); }
};

// Thrown by EndRecorder in place of ending the process, for a test that must see the end
// leave the code it was called from.
struct ProcessEnded {};

// Records what the orderly end starts and ends instead of doing it.
struct EndRecorder {
    std::vector<std::pair<std::string, QStringList>> started;
    std::vector<int> ends;
    bool throwOnEnd = false;
    void Install()
    {
        sys::ShutdownState& s = sys::Shutdown();
        s.StartDetached = [this](const std::string& program, const QStringList& args) {
            started.emplace_back(program, args);
            return true;
        };
        s.EndProcess = [this](int status) {
            ends.push_back(status);
            if (throwOnEnd) throw ProcessEnded{};
        };
    }
};

// Lets events run until the condition holds or `ms` have passed, the way the application's
// own event loop runs them: outside every wait of the system, so poll ticks are not skipped.
inline bool RunEventsUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    check.setInterval(2);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > ms) loop.quit();
    });
    if (done()) return true;
    check.start();
    loop.exec();
    return done();
}

class SystemTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        ResetSystemModules();
        sys::SetScreens(&ui);
        sys::InstallLinkHooks();
        ender.Install();
        // The Y travel of the sample machine: a slot's load point must lie within it.
        sys::MachineState().Settings.LimitYMin = -10.0f;
        sys::MachineState().Settings.LimitYMax = 1550.0f;
    }

    void TearDown() override
    {
        ResetSystemModules();
        LinkTest::TearDown();
    }

    static void ResetSystemModules()
    {
        sys::ResetQtLibrary();
        platform::ResetBaseLibrary();
    }

    // Slot n holds a program of `blocks` line blocks (block b from main-program line
    // lineStep * b), `lines` program lines and `rows` table rows (line rows, then the end
    // row), written as its working files the way a program load leaves them.
    void WriteLoadedSlot(int16_t n, int16_t lines, int16_t rows, int16_t blocks = 3, int16_t lineStep = 10)
    {
        sys::ProgramSlot slot;
        slot.Name = "PART" + std::to_string(n);
        slot.Directory = "";
        slot.LineCount = lines;
        slot.TableRowCount = rows;
        slot.LoadPointY = 1450.0f;
        ASSERT_TRUE(sys::SaveSlotDescription(n, slot));
        WriteBytes(sys::SlotFilePath(n, "prg"), "G00 X0 Y0\r\nM02\r\n");
        WriteBytes(sys::SlotFilePath(n, "bdy"), "G00 X0 Y0\r\nM02\r\n");
        WriteBytes(sys::SlotFilePath(n, "cnv"), "G00X0Y0 \r\nM02 \r\n");

        std::string rnd;
        for (int l = 1; l <= lines; ++l) rnd += sys::PadRight("N" + std::to_string(l) + " G01 X" + std::to_string(l), 80);
        WriteBytes(sys::SlotFilePath(n, "rnd"), rnd);

        for (const char* ext : {"drw", "krw"}) {
            auto file = processing::BlockFile::Open(sys::SlotFilePath(n, ext), platform::RecordMode::Create);
            ASSERT_TRUE(file);
            processing::SheetHeader sheet;
            sheet.Material = "MILD STEEL";
            sheet.SheetX = 2000;
            sheet.SheetY = 1000;
            sheet.RecordCount = static_cast<int16_t>(blocks + 1);
            ASSERT_TRUE(file->Write(1, processing::MakeHeaderRecord(sheet)));
            for (int16_t b = 1; b <= blocks; ++b) {
                processing::BlockRecord block;
                processing::ClearBlock(block);
                processing::SetBlockCode(block, 120);
                block.MainLine = static_cast<int16_t>(lineStep * b);
                // One row a block, as a table of line profiles has.
                block.TableRow = b;
                ASSERT_TRUE(file->Write(b + 1, block));
            }
            ASSERT_TRUE(file->Close());
        }

        const int base = n == 2 ? 750 : 500, limit = n == 2 ? 950 : 700;
        int index = base;
        std::string tbl;
        tableRows[n].clear();
        for (int r = 1; r <= rows; ++r) {
            if (index > limit) index = base;
            const bool end = r == rows;
            const std::string row = end ? "TABLE(" + std::to_string(index) + ",-999)"
                                        : "TABLE(" + std::to_string(index) + ",1," + std::to_string(r * 10) + "," +
                                              std::to_string(r % 5) + ",0,0,2000,0)";
            index += end ? 1 : 7;
            tableRows[n].push_back(row);
            tbl += sys::PadRight(row, 80);
        }
        WriteBytes(sys::SlotFilePath(n, "tbl"), tbl);
        ASSERT_TRUE(sys::SaveBatchCounters(n, {4, 10, 3, 1, 2}));
    }

    // The slot record as a restore would leave it (for tests that do not restore).
    void LoadSlotRecord(int16_t n)
    {
        sys::ProgramSlot slot;
        ASSERT_TRUE(sys::ReadSlotFiles(n, slot));
        sys::Slot(n) = slot;
    }

    DisplayScreens ui;
    EndRecorder ender;
    std::map<int16_t, std::vector<std::string>> tableRows;
};

} // namespace cordalis::test
