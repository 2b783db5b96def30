// The processing road on a large program: 968 parts of 31 blocks each (30,008 blocks of
// moves, line and arc profiles and technology settings; every outline cut with kerf). Each pass
// is timed on its own, on blocks held in memory (as the tests and fuzz targets run them, each
// pass writing the files it finishes), the whole road as the program screen runs it (its
// passes handing the blocks on one by one, the files written in runs), and beside
// them, in the same iterations, the baseline: reading the program and writing as many bytes as
// the road's working files hold, once, as a load writes them (over the files of the load
// before, 80 bytes a write), and the floor: the same bytes into new files, one write each.
// Every pass reports its time as "x_baseline" and "x_floor", and the end of the run prints them
// together; the whole road should stay within 2 times the baseline. Beside them the load runs
// as a user starts it, as a fresh process (process-program, its memory cold): its time and
// the processor time of the process.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/text_file.h"
#include "processing/blend.h"
#include "processing/block_file.h"
#include "processing/conversion.h"
#include "processing/interpreter.h"
#include "processing/interpreter_state.h"
#include "processing/kerf.h"
#include "processing/road.h"
#include "processing/table_builder.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/slot_files.h"

#include "checked_work.h"
#include "short_run.h"

namespace {

namespace fs = std::filesystem;
using namespace cordalis;

// A short run loads 8 parts (248 blocks), through which every pass goes in moments.
const int Columns = bench::FullOrShort(44, 4);
const int Rows = bench::FullOrShort(22, 2);
// The working files that the road writes whole (the baseline writes as many bytes).
const std::vector<std::string> WorkingFiles = {"bdy", "cnv", "drw", "krw", "tbl", "tbx"};

struct BenchState {
    std::string Root;
    std::string Base;
    std::vector<std::pair<std::string, std::size_t>> Sizes;   // working file, its size
    std::string Filler;                                        // the baseline's bytes
    bool Ready = false;
    int16_t TableRows = 0;   // of the program, as the first load made them
    // The blocks as the road holds them between its passes.
    processing::BlockRecords Drawing;
    processing::BlockRecords Kerf;
    // Each benchmark's time per iteration and its ratio to the baseline, in the order run.
    struct Timed {
        std::string Name;
        double Seconds = 0;
        double Ratio = 0;        // to the baseline
        double FloorRatio = 0;   // to the floor
        double BaselineSeconds = 0;
        double FloorSeconds = 0;
    };
    std::vector<Timed> Times;
};
BenchState g_bench;

std::string Num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// One part, drawn at the origin of its call: a 60 x 40 plate with R5 corners, four notches
// in its top edge and a lug on its bottom edge, cut outside (G41, clockwise) after a lead-in.
// A move, two settings and 28 line and arc profiles (tangent joins, line-line corners and
// line-arc corners that need the chord search): 31 blocks, 33 table rows.
std::vector<std::string> PartLines()
{
    std::vector<std::string> lines = {"S100 ! PLATE 60 X 40 WITH FOUR NOTCHES AND A LUG",
                                      "G00 X-5 Y15", "G31 T2=3", "G41 F3000", "G01 X0 Y15", "G01 X0 Y35",
                                      "G02 X5 Y40 R5"};
    for (int x = 10; x <= 40; x += 10) {
        const std::string left = std::to_string(x);
        const std::string right = std::to_string(x + 4);
        lines.push_back("G01 X" + left + " Y40");
        lines.push_back("G01 X" + left + " Y36");
        lines.push_back("G03 X" + right + " Y36 R2");
        lines.push_back("G01 X" + right + " Y40");
    }
    for (const char* l : {"G01 X55 Y40", "G02 X60 Y35 R5", "G01 X60 Y5", "G02 X55 Y0 R5", "G01 X40 Y0",
                          "G02 X30 Y0 R5", "G01 X5 Y0", "G02 X0 Y5 R5", "G01 X0 Y15", "G40", "G31 T2=0", "M02"})
        lines.push_back(l);
    return lines;
}

// 968 parts on a grid of 44 by 22 (30,008 blocks), each placed by a call of the part's
// sub-program: a program of one line per block would pass the limit of 32,767 program lines,
// and the rows stay within the 32,767 of a table.
std::string ProgramText()
{
    std::vector<std::string> lines = {"! 968 PLATES 60 X 40", "! MATERIAL : Mild Steel 2mm", "! SHEET : X3100 Y1450",
                                      "G71 G90", "G40 K0.2", "G31 T1=2000 T3=0.7 T4=1.0 T5=0.4"};
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column)
            lines.push_back("G98 S100 X" + Num(10 + column * 68.0) + " Y" + Num(10 + row * 65.0));
    lines.push_back("M30");
    for (const auto& l : PartLines())
        lines.push_back(l);
    std::string text;
    for (const auto& l : lines)
        text += l + "\r\n";
    return text;
}

// Reads the program and writes as many bytes as the road's working files hold, once, the way
// a load writes them: over the files of the load before, a record of 80 bytes at a time.
// True when every byte was read and written.
bool Baseline()
{
    const auto program = platform::ReadFileBytes(g_bench.Root + "programs/Bench/Parts.prg");
    bool ok = program.ok();
    for (const auto& [ext, size] : g_bench.Sizes) {
        auto out = platform::TextWriter::Open(g_bench.Root + "baseline." + ext, platform::WriteMode::Create);
        if (!out) return false;
        const std::string_view chunk = std::string_view(g_bench.Filler).substr(0, 80);
        for (std::size_t written = 0; written < size; written += chunk.size())
            ok = out->Write(chunk.substr(0, std::min(chunk.size(), size - written))).ok() && ok;
        ok = out->Close().ok() && ok;
    }
    return ok;
}

// The floor under every load: the program read, and as many bytes as the working files hold
// written into new files, each with one write.
bool Floor()
{
    const auto program = platform::ReadFileBytes(g_bench.Root + "programs/Bench/Parts.prg");
    bool ok = program.ok();
    for (const auto& [ext, size] : g_bench.Sizes) {
        const std::string path = g_bench.Root + "floor." + ext;
        platform::DeleteIfExists(path);
        auto out = platform::TextWriter::Open(path, platform::WriteMode::Create);
        if (!out) return false;
        ok = out->Write(std::string_view(g_bench.Filler).substr(0, size)).ok() && ok;
        ok = out->Close().ok() && ok;
    }
    return ok;
}

bool SetUp()
{
    if (g_bench.Ready)
        return true;
    std::string pattern = (fs::temp_directory_path() / "cordalis-road-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    g_bench.Root = pattern + "/";
    const fs::path examples = fs::path(CORDALIS_SOURCE_DIR) / "examples" / "root";
    fs::copy(examples / "Data", g_bench.Root + "Data", fs::copy_options::recursive);
    fs::copy(examples / "Settings", g_bench.Root + "Settings", fs::copy_options::recursive);
    for (const char* dir : {"Service", "Subs", "Subs/One", "Subs/Two", "programs", "programs/Bench"})
        fs::create_directories(g_bench.Root + dir);
    sys::SetInstallRoot(g_bench.Root);
    sys::Paths().DataRoot = g_bench.Root + "programs/";
    if (!sys::LoadMachineSettings())
        return false;
    if (!platform::WriteFileBytes(g_bench.Root + "programs/Bench/Parts.prg", ProgramText()))
        return false;
    // The installation's own settings, for the load as a process.
    if (!platform::WriteFileBytes(g_bench.Root + "Control.cfg",
                                  g_bench.Root + "\r\n" + g_bench.Root + "programs/\r\nBench\r\n1\r\n"))
        return false;

    const processing::RoadResult r = processing::LoadProgramIntoSlot(1, "Bench", "Parts");
    if (r.Refused) {
        std::fprintf(stderr, "road_bench: the program was refused:%s\n", r.RefusalText.c_str());
        const auto report = platform::ReadFileBytes(g_bench.Root + "Service/Reverse.txt");
        if (report)
            std::fprintf(stderr, "%s\n", report->substr(0, 2000).c_str());
        return false;
    }
    g_bench.Base = sys::SlotBase(1);
    g_bench.TableRows = r.Table.Rows;
    for (const auto& ext : WorkingFiles)
        g_bench.Sizes.emplace_back(ext, static_cast<std::size_t>(fs::file_size(g_bench.Base + ext)));
    for (const auto& [ext, size] : g_bench.Sizes)
        g_bench.Filler.resize(std::max(g_bench.Filler.size(), size), 'x');
    auto drawing = processing::ReadBlockRecords(g_bench.Base + "drw");
    auto kerf = processing::ReadBlockRecords(g_bench.Base + "krw");
    if (!drawing || !kerf)
        return false;
    g_bench.Drawing = std::move(*drawing);
    g_bench.Kerf = std::move(*kerf);
    std::fprintf(stderr, "road_bench: %d blocks, %d kerf records, %d table rows in %s\n",
                 r.Drawing.RecordCount - 1, r.KerfRecordCount - 1, r.Table.Rows, g_bench.Root.c_str());

    g_bench.Ready = true;
    return true;
}

// Runs `pass` in every iteration, each run after one of the baseline and one of the floor, so
// that all three see the same machine; reports the pass's time per iteration and its ratios to
// the baseline's and the floor's. The files a pass needs are those of the first whole road.
// The pass returns an empty text when it did its work, else what went wrong; the run then
// reports no figure.
template <class Pass>
void RunPass(benchmark::State& state, const char* name, Pass pass)
{
    if (!SetUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    auto timed = [](auto&& work) {
        const auto started = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    double seconds = 0;
    double baseline = 0;
    double floor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bool baselineDone = false, floorDone = false;
        baseline += timed([&] { baselineDone = Baseline(); });
        floor += timed([&] { floorDone = Floor(); });
        if (!bench::Succeeded(state, baselineDone && floorDone, "the baseline's or the floor's files could not be written"))
            break;
        state.ResumeTiming();
        std::string failure;
        seconds += timed([&] { failure = pass(); });
        if (!bench::Succeeded(state, failure.empty(), std::string(name) + ": " + failure))
            break;
    }
    if (state.error_occurred() || state.iterations() == 0 || baseline <= 0 || floor <= 0)
        return;
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["x_baseline"] = seconds / baseline;
    state.counters["x_floor"] = seconds / floor;
    state.counters["baseline_ms"] = baseline / iterations * 1000;
    state.counters["floor_ms"] = floor / iterations * 1000;
    // The library runs a benchmark more than once while it settles the iteration count: the
    // last run stands.
    auto& times = g_bench.Times;
    times.erase(std::remove_if(times.begin(), times.end(), [&](const auto& t) { return t.Name == name; }), times.end());
    times.push_back({name, seconds / iterations, seconds / baseline, seconds / floor, baseline / iterations,
                     floor / iterations});
}

// What went wrong, when a pass's outcome is not `done`.
std::string Unless(bool done, const std::string& what)
{
    return done ? std::string() : what;
}

void BM_Conversion(benchmark::State& state)
{
    RunPass(state, "conversion", [] {
        const platform::Status status = processing::PrepareActiveProgram(g_bench.Base, 1);
        return Unless(status.ok(), "the program was not converted");
    });
}

// The interpreter, its blocks kept in memory as the road keeps them.
void BM_Interpretation(benchmark::State& state)
{
    RunPass(state, "interpretation", [] {
        processing::MemoryBlockSink sink(processing::MaxBlockRecords);
        const processing::ReverseResult result = processing::ReverseProgram("Bench", "Parts", g_bench.Base, 1, sink);
        // The header and every block of the drawing.
        return Unless(result.CriticalErrors == 0 && sink.Records.size() == g_bench.Drawing.size(),
                      std::to_string(result.CriticalErrors) + " critical errors, " + std::to_string(sink.Records.size()) +
                          " records for " + std::to_string(g_bench.Drawing.size()));
    });
}

// Kerf on the blocks in memory, then base "drw" written with the numbers of the copies.
void BM_Kerf(benchmark::State& state)
{
    RunPass(state, "kerf", [] {
        const auto result = processing::ApplyKerf(g_bench.Drawing, g_bench.Kerf, 0.2f, processing::KerfSettingsOfMachine());
        if (result.Status != 0 || !result.Error.empty()) return "kerf refused: " + result.Error;
        return Unless(processing::WriteBlockRecords(g_bench.Base + "drw", g_bench.Drawing).ok(), "drw not written");
    });
}

void BM_Blending(benchmark::State& state)
{
    RunPass(state, "blending", [] {
        const processing::BlendResult result = processing::BlendProgram(g_bench.Kerf, processing::BlendSettingsOfMachine());
        return Unless(result.Completed() && result.BlocksVisited > 0, "blending visited no block: " + result.Error);
    });
}

// The table files, then base "krw" written whole.
void BM_Table(benchmark::State& state)
{
    RunPass(state, "table", [] {
        const processing::TableResult table = processing::BuildTable(1, g_bench.Base, g_bench.Kerf);
        if (!table.Completed() || table.Rows != g_bench.TableRows)
            return std::to_string(table.Rows) + " table rows for " + std::to_string(g_bench.TableRows) + ": " + table.Error;
        return Unless(processing::WriteBlockRecords(g_bench.Base + "krw", g_bench.Kerf).ok(), "krw not written");
    });
}

// The five passes in the order of the program screen's road.
void BM_Road(benchmark::State& state)
{
    RunPass(state, "road", [] {
        const processing::RoadResult road = processing::RunProcessingRoad("Bench", "Parts", g_bench.Base, 1);
        return Unless(!road.Refused && road.Table.Rows == g_bench.TableRows, "the road refused the program:" + road.RefusalText);
    });
}

// Everything the program screen does before it makes the slot live: the working copy, the
// road, the slot's line records and description.
void BM_LoadProgram(benchmark::State& state)
{
    RunPass(state, "load", [] {
        const processing::RoadResult road = processing::LoadProgramIntoSlot(1, "Bench", "Parts");
        return Unless(!road.Refused && road.Table.Rows == g_bench.TableRows, "the load refused the program:" + road.RefusalText);
    });
}

// The load as a fresh process, as a user starts it: process-program on the benchmark's root,
// its output thrown away. The processor time is the process's own (its peak resident size is
// not told here: the system counts the benchmark's own memory, which the process starts from).
struct ProcessUse {
    double CpuSeconds = 0;
};
ProcessUse g_process;

std::string LoadAsProcess()
{
    const std::string tool = CORDALIS_PROCESS_PROGRAM;
    std::vector<std::string> args = {tool, g_bench.Root, "1", "Bench", "Parts"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return "process-program could not be started";
    int status = 0;
    rusage use{};
    while (wait4(pid, &status, 0, &use) < 0 && errno == EINTR) {
    }
    g_process.CpuSeconds += static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                            static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    return Unless(WIFEXITED(status) && WEXITSTATUS(status) == 0, "process-program failed");
}

void BM_LoadProcess(benchmark::State& state)
{
    g_process = {};
    RunPass(state, "load (process)", LoadAsProcess);
    if (!state.error_occurred() && state.iterations() > 0)
        state.counters["cpu_ms"] = g_process.CpuSeconds / static_cast<double>(state.iterations()) * 1000;
}

template <bool (*Reference)()>
void BM_Reference(benchmark::State& state)
{
    if (!SetUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state)
        if (!bench::Succeeded(state, Reference(), "the files could not be written"))
            break;
}

BENCHMARK(BM_Reference<Baseline>)->Name("BM_Baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reference<Floor>)->Name("BM_Floor")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Conversion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Interpretation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Kerf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Blending)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Table)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Road)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadProgram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_bench.Times.empty()) {
        std::printf("\nroad_bench: each pass against the baseline (the program read, the working files written\n"
                    "once over those of the load before, 80 bytes a write) and the floor (the same bytes into\n"
                    "new files, one write each), both timed in the same iterations\n");
        for (const auto& t : g_bench.Times)
            std::printf("  %-15s %9.2f ms  %6.2f x baseline (%.2f ms)  %6.2f x floor (%.2f ms)\n", t.Name.c_str(),
                        t.Seconds * 1000, t.Ratio, t.BaselineSeconds * 1000, t.FloorRatio, t.FloorSeconds * 1000);
    }
    if (!g_bench.Root.empty()) {
        std::error_code ignored;
        fs::remove_all(g_bench.Root, ignored);
    }
    return 0;
}
