// A restart at the end of a long program: how long its rows take to reach the controller when
// the line is as slow as a real one. The program, 90 rectangles cut one after another, is
// loaded through the road into slot 1 of the sample installation and start-up runs headless
// against the simulated controller paced at the benchmark's baud rate (--baud), which sends the
// first rows. A restart from the program's last block then has to stream nearly every row of
// the table, each one exchange that waits for the controller's prompt.
//
// Beside the measured time stand the rows that went and the line's own limit: every character
// of those exchanges, both ways, at 10 bit-times a character. What the measured time has over
// the limit is the front end's and the simulator's own cost per exchange.
//
// Counters: table_rows (the whole table), rows (those the restart sent), chars_sent,
// chars_received, chars_both_ways, line_limit_s (seconds) and line_share (line_limit_s over the
// measured time; 1 would be a line that never stands idle).
#include <benchmark/benchmark.h>

#include "qt_bench_main.h"
#include "short_run.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/library.h"
#include "platform/record_file.h"
#include "platform/text.h"
#include "platform/qt/event_wait.h"
#include "platform/qt/library.h"
#include "processing/block_file.h"
#include "processing/library.h"
#include "processing/road.h"
#include "support/sample_install.h"
#include "support/sim_process.h"
#include "support/test_dir.h"
#include "system/library.h"
#include "system/machine_settings.h"
#include "system/program_slots.h"
#include "system/qt/library.h"
#include "system/qt/shutdown.h"
#include "system/qt/startup.h"
#include "system/qt/table_streaming.h"
#include "system/slot_files.h"

namespace {

namespace fs = std::filesystem;
using namespace cordalis;

// A short run cuts four rectangles: more rows than start-up sends, so that the restart still
// streams some, and at 9600 baud they take a second or two.
const int kColumns = bench::FullOrShort(15, 4);
const int kRows = bench::FullOrShort(6, 1);

// 90 rectangles of 150 x 200 on a 3000 x 1500 sheet, each a move to its corner, the head on,
// its four sides and the head off: seven numbered lines a rectangle, 637 program lines and
// 813 table rows in all, the size of a long sheet of parts.
std::string RectanglesProgram()
{
    std::string text = "! 90 RECTANGLES 150 X 200\r\n! MATERIAL : Mild Steel 3mm\r\n! SHEET : X3000 Y1500\r\n"
                       "! CLAMP : L500 M1500 R2500\r\nN1 G71 G90\r\nN2 G31 T1=2200 T3=0.8 T4=1.0 T5=0.5\r\n";
    int n = 3;
    // Appended piece by piece: GCC 12 warns falsely of an overlap on "X" + std::to_string(x).
    const auto line = [&](const std::string& words) {
        text += 'N';
        text += std::to_string(n++);
        text += ' ';
        text += words;
        text += "\r\n";
    };
    const auto xy = [](int x, int y) {
        std::string words = "X";
        words += std::to_string(x);
        words += " Y";
        words += std::to_string(y);
        return words;
    };
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const int x = 20 + column * 190, y = 20 + row * 240;
            line("G00 " + xy(x, y));
            line("G31 T2=3");
            line("G01 " + xy(x + 150, y) + " F3000");
            line("G01 " + xy(x + 150, y + 200));
            line("G01 " + xy(x, y + 200));
            line("G01 " + xy(x, y));
            line("G31 T2=0");
        }
    }
    text += "M30\r\n";
    return text;
}

// Every module back to its start, the link closed with it.
void ResetModules()
{
    platform::ResetQtLibrary();
    processing::ResetLibrary();
    sys::ResetQtLibrary();
    sys::ResetBaseLibrary();
    platform::ResetBaseLibrary();
}

// The sample installation with the program in slot 1, started up against the simulator at
// the baud rate; everything goes again with the object.
class RestartRig {
public:
    explicit RestartRig(int64_t baud)
        : sim_({.args = {"--baud", std::to_string(baud)}}), previousDirectory_(fs::current_path())
    {
        ResetModules();
        // An exit asked for on the way (a failed link answered with OK) must not end the run.
        sys::Shutdown().StartDetached = [](const std::string&, const QStringList&) { return true; };
        sys::Shutdown().EndProcess = [this](int) { ended_ = true; };

        const test::SampleInstallation install = test::CopySampleInstallation(dir_.path(), sim_.LinkPath());
        fs::current_path(install.root);
        fs::create_directories(install.programs + "Bench");
        test::WriteBytes(install.programs + "Bench/Rectangles.prg", RectanglesProgram());
        if (!sys::LoadControlCfg(false) || !sys::LoadMachineSettings()) {
            error_ = "the sample installation could not be read";
            return;
        }
        const processing::RoadResult road = processing::LoadProgramIntoSlot(1, "Bench", "Rectangles");
        if (road.Refused) {
            error_ = "the program was refused: " + road.RefusalText;
            return;
        }
        sys::Startup().SplashInterval = 100;
        if (!sys::Main() || ended_) {
            error_ = "start-up failed: " + sys::Startup().FailureMessage;
            return;
        }
        if (sys::ProgramSlots().ActiveSlot != 1 || !sys::Slot(1).Loaded) error_ = "slot 1 is not the loaded active slot";
    }

    ~RestartRig()
    {
        ResetModules();
        fs::current_path(previousDirectory_);
    }

    const std::string& Error() const { return error_; }
    const test::SimProcess& Sim() const { return sim_; }

    // The program's last block: the number of records of its block file after the header.
    static int16_t LastBlock()
    {
        auto file = processing::BlockFile::Open(sys::SlotFilePath(1, "krw"), platform::RecordMode::Read);
        return file ? static_cast<int16_t>(file->RecordCount() - 1) : int16_t{0};
    }

    // Slot 1's table rows as the road wrote them.
    static std::vector<std::string> TableRows()
    {
        std::vector<std::string> rows;
        auto file = platform::RecordFile::Open(sys::SlotFilePath(1, "tbl"), sys::TableRecordLength,
                                               platform::RecordMode::Read);
        for (int32_t r = 1; file && r <= file->Count(); ++r) {
            auto record = file->Read(r);
            rows.push_back(record ? platform::Trim(*record) : std::string());
        }
        return rows;
    }

private:
    test::TempDir dir_;
    test::SimProcess sim_;
    fs::path previousDirectory_;
    bool ended_ = false;
    std::string error_;
};

void BM_RestartRowsAtTheLastBlock(benchmark::State& state)
{
    const int64_t baud = state.range(0);
    RestartRig rig(baud);
    if (!rig.Error().empty()) {
        state.SkipWithError(rig.Error().c_str());
        return;
    }
    const int16_t block = RestartRig::LastBlock();
    const std::vector<std::string> table = RestartRig::TableRows();
    double rows = 0, sent = 0, received = 0, seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sys::RewindTable();
        const size_t mark = rig.Sim().LogLines().size();
        const auto start = std::chrono::steady_clock::now();
        state.ResumeTiming();

        // As the restart screen sends them: one row, then the events queued meanwhile.
        sys::RestartRowPlan plan = sys::PlanRestartRows(block);
        sys::BeginRestartRows(plan);
        sys::RestartRowResult result = sys::RestartRowResult::Sent;
        while (plan.Error.empty() && (result = sys::SendNextRestartRow(plan)) == sys::RestartRowResult::Sent)
            platform::PumpEvents();
        const bool complete = plan.Error.empty() && result == sys::RestartRowResult::AllSent;

        state.PauseTiming();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sys::RestartDropped();
        if (!complete) {
            state.SkipWithError("not every row of the restart reached the controller");
            break;
        }
        // What the controller received meanwhile must be the table's rows up to its end, in
        // order, and nothing else: otherwise the figures would not be the restart's rows.
        const std::vector<std::string> all = rig.Sim().LogLines();
        const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
        if (lines.empty() || lines.size() > table.size() ||
            !std::equal(lines.begin(), lines.end(), table.end() - static_cast<std::ptrdiff_t>(lines.size()))) {
            state.SkipWithError("the controller did not receive the table's last rows alone");
            break;
        }
        // Each row went as its line and CR, and came back echoed with CR LF and the prompt.
        for (const std::string& line : lines) {
            rows += 1;
            sent += static_cast<double>(line.size() + 1);
            received += static_cast<double>(line.size() + 4);
        }
        state.ResumeTiming();
    }
    const double limit = (sent + received) * 10.0 / static_cast<double>(baud);
    const auto perIteration = [](double v) { return benchmark::Counter(v, benchmark::Counter::kAvgIterations); };
    state.counters["table_rows"] = static_cast<double>(table.size());
    state.counters["rows"] = perIteration(rows);
    state.counters["chars_sent"] = perIteration(sent);
    state.counters["chars_received"] = perIteration(received);
    state.counters["chars_both_ways"] = perIteration(sent + received);
    state.counters["line_limit_s"] = perIteration(limit);
    state.counters["line_share"] = seconds > 0 ? limit / seconds : 0.0;
}

// One iteration at 9600 baud is about a minute of line.
BENCHMARK(BM_RestartRowsAtTheLastBlock)
    ->Arg(38400)
    ->Arg(9600)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return cordalis::bench::RunQtBenchmarks<QCoreApplication>(argc, argv);
}
