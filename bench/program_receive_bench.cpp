// Program receive at 115,200 baud: a peer on a pseudo-terminal sends part programs at the
// line's own pace (11,520 bytes a second, 8 data bits, no parity, 1 stop bit) in the small
// bursts a serial driver hands over, and the receive side collects and files them on the
// event loop. One iteration is one second of line.
//
// Counters: cpu_share (CPU time of the receiving thread over wall time; must stay under
// 0.05), line_seconds (wall time over the line's time: about 1 when the receiver keeps up),
// and programs filed per iteration.
#include <benchmark/benchmark.h>

#include "checked_work.h"
#include "short_run.h"
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "files/program_receive.h"
#include "files/receive_port.h"
#include "platform/qt/hidden_hosts.h"
#include "platform/qt/serial_port.h"
#include "support/pty_peer.h"
#include "support/test_dir.h"
#include "support/transfer_install.h"
#include "system/comms_settings.h"
#include "system/machine_messages.h"
#include "system/paths.h"

namespace {

using namespace cordalis;
namespace fs = std::filesystem;

constexpr int kBytesPerSecond = 115200 / 10;
constexpr int kBurst = 12;   // about one millisecond of line

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One second of line: programs of about 2 KB, each followed by the end sequence.
std::string LineSecond()
{
    std::string text, program;
    for (int i = 0; program.size() < 2000; ++i) program += "N" + std::to_string(i) + " G01 X12.5 Y" + std::to_string(i) + "\r\n";
    while (text.size() + program.size() + 1 <= static_cast<size_t>(kBytesPerSecond)) text += program + "\x1a";
    text.append(static_cast<size_t>(kBytesPerSecond) - text.size() - 1, ' ');
    return text + "\x1a";
}

void BM_ReceiveAtLineRate(benchmark::State& state)
{
    int argc = 1;
    char name[] = "program_receive_bench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    test::TempDir dir;
    const test::TransferInstall install = test::SetUpTransferInstall(dir.path());
    const std::string programs = install.programs;
    test::PtyPeer peer(install.device);
    files::OpenReceivePort();
    if (!files::ReceivePortOpen()) {
        state.SkipWithError("the receive port did not open");
        return;
    }

    // Wakes the wait below now and then, so that it never blocks for good.
    QTimer wake;
    wake.start(50);
    const std::string second = LineSecond();
    double cpu = 0.0, wall = 0.0;
    int64_t filed = 0;
    int run = 0;
    for (auto _ : state) {
        // Each iteration files into a fresh directory, so names stay "New Program 1.." and
        // the cost of finding a free name does not grow with the iterations.
        const std::string sub = "RUN" + std::to_string(++run);
        fs::create_directories(programs + sub);
        sys::Paths().DataSubDir = sub;
        sys::MachineMessages().ProgramsReceived = false;
        std::atomic<bool> done{false};
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        std::thread writer([&] {
            auto due = std::chrono::steady_clock::now();
            for (size_t at = 0; at < second.size(); at += kBurst) {
                std::this_thread::sleep_until(due);
                peer.Write(second.substr(at, kBurst));
                due += std::chrono::microseconds(1000000LL * kBurst / kBytesPerSecond);
            }
            done = true;
        });
        const auto expected = static_cast<size_t>(std::count(second.begin(), second.end(), '\x1a'));
        size_t count = 0;
        while (true) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            // Counted only once the peer is done, so that the counting costs the receiver nothing.
            if (!done) continue;
            count = 0;
            for (const auto& e : fs::directory_iterator(programs + sub)) (void)e, ++count;
            if (count >= expected && !files::Receive().ReceiveFileOpen) break;
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) break;
        }
        cpu += ThreadCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        writer.join();
        filed += static_cast<int64_t>(count);
        if (!bench::Succeeded(state, count == expected && !files::Receive().ReceiveFileOpen,
                              std::to_string(count) + " of the second's " + std::to_string(expected) +
                                  " programs were filed"))
            break;
    }
    state.counters["cpu_share"] = cpu / wall;
    state.counters["line_seconds"] = wall / static_cast<double>(state.iterations());
    state.counters["programs"] = static_cast<double>(filed) / static_cast<double>(state.iterations());
    files::ResetReceivePort();
    platform::ResetHiddenHosts();
    platform::ResetSerialPorts();
}
BENCHMARK(BM_ReceiveAtLineRate)->Apply(bench::Iterations<3>)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
