// The controller link against the simulated controller on a pseudo-terminal: how many
// exchanges a second the link manages when the controller answers at once, and how much of a
// core the waiting side uses while a reply is late. The link's own cost must stay small
// beside the wire's.
//
// Counters: exchanges/s (wall clock) and cpu_share (process CPU time over wall time).
#include <benchmark/benchmark.h>

#include "checked_work.h"
#include "qt_bench_main.h"
#include "short_run.h"

#include <QCoreApplication>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/qt/hidden_hosts.h"
#include "platform/qt/serial_port.h"
#include "platform/text_file.h"
#include "system/link_settings.h"
#include "system/paths.h"
#include "system/qt/controller_link.h"

// POSIX leaves this declaration to the program; the spawn below passes it on so that the simulator
// inherits this process's environment.
extern char** environ;

namespace {

using namespace cordalis;

// CPU time of all threads of this process. The simulator is a process of its own, so its work
// never enters the figure.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The steady clock's zero point is arbitrary, so only the difference of two readings means
// anything.
double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// controller-sim on a link in a directory of its own, which also serves as the installation
// root; ended and removed with the object.
class Controller {
public:
    explicit Controller(std::vector<std::string> options)
    {
#ifndef CORDALIS_CONTROLLER_SIM
        throw std::runtime_error("controller-sim is not part of this build");
#else
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/cordalis-link-bench-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("no temporary directory");
        dir_ = std::string(pattern) + "/";
        std::filesystem::create_directories(dir_ + "Service");
        std::vector<std::string> args = {CORDALIS_CONTROLLER_SIM, "--link", Link()};
        args.insert(args.end(), options.begin(), options.end());
        // These pointers reach into the strings of `args`, which must therefore not grow or change
        // until the spawn has returned. The closing null ends the list for the child.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The simulator's stderr is discarded, which keeps its messages out of the benchmark's
        // output.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // posix_spawn returns its error number directly and does not search PATH, so the
        // simulator's path is used as it stands.
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("cannot start controller-sim");
        // The spawn returns before the child has made its link, so its appearance is awaited for
        // up to 2000 steps of 5 ms, about 10 s.
        for (int i = 0; i < 2000 && !std::filesystem::exists(Link()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
#endif
    }
    ~Controller()
    {
        // Without this guard the initial -1 would reach kill, where it addresses every process
        // this user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Reaps the child, and makes sure it has ended before its directory is removed.
            waitpid(pid_, nullptr, 0);
        }
        // Selects the overload that reports errors by value, since an exception must not leave a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string Link() const { return dir_ + "ttyTrio"; }
    const std::string& Root() const { return dir_; }

private:
    std::string dir_;
    pid_t pid_ = -1;
};

// The link opened on the controller as start-up opens it.
bool OpenLink(const Controller& controller, bool logged)
{
    // Each benchmark has a new simulator in a new directory, so whatever the previous one left is
    // reset before the new root is set.
    platform::ResetHiddenHosts();
    sys::ResetLink();
    sys::ResetPaths();
    sys::SetInstallRoot(controller.Root());
    (void)platform::WriteTextLines(controller.Root() + "Ports.cfg", {"COM1 : " + controller.Link(), "******"});
    sys::LinkState& link = sys::Link();
    // Picks the COM1 entry just written to Ports.cfg, which leads to the simulator's link.
    link.ComPort = 1;
    link.PortSettings = "115200,N,8,1";
    link.ReplyTimeout = 5000;
    link.LinkEnabled = true;
    link.CommsLogEnabled = logged;
    // The flag goes in as the request to open and is read back afterwards as the outcome.
    sys::OpenTrioLink(link.LinkEnabled);
    return link.LinkEnabled;
}

void Report(benchmark::State& state, double cpu, double wall)
{
    // Both values are finished quotients, so the library does no rate division of its own. 15
    // exchanges in 3 s with 0.03 s of CPU give 5 exchanges/s and a cpu_share of 0.01.
    state.counters["exchanges/s"] = benchmark::Counter(static_cast<double>(state.iterations()) / wall);
    state.counters["cpu_share"] = benchmark::Counter(cpu / wall);
}

void QueryRoundTrip(benchmark::State& state, bool logged)
{
    Controller controller({"--set", "VR(19)=16384"});
    if (!OpenLink(controller, logged)) {
        state.SkipWithError(sys::Link().OpenError.c_str());
        return;
    }
    // Read only now, so that starting the simulator and opening the link stay out of both figures.
    const double cpu = CpuSeconds(), wall = WallSeconds();
    for (auto _ : state) {
        const int32_t value = sys::GetRspnsLng("VR(19)");
        if (!bench::Succeeded(state, sys::Link().LastQueryGood && value == 16384,
                              "the controller did not answer VR(19) with 16384"))
            break;
    }
    Report(state, CpuSeconds() - cpu, WallSeconds() - wall);
    platform::ResetHiddenHosts();
}

void BM_QueryRoundTrip(benchmark::State& state) { QueryRoundTrip(state, false); }
void BM_QueryRoundTripLogged(benchmark::State& state) { QueryRoundTrip(state, true); }

void BM_DownloadRoundTrip(benchmark::State& state)
{
    Controller controller({});
    if (!OpenLink(controller, false)) {
        state.SkipWithError(sys::Link().OpenError.c_str());
        return;
    }
    const double cpu = CpuSeconds(), wall = WallSeconds();
    for (auto _ : state)
        if (!bench::Succeeded(state, sys::Download("TABLE(500,1,120.5,40.25,0,0,2000,0)"),
                              "the controller refused the download"))
            break;
    Report(state, CpuSeconds() - cpu, WallSeconds() - wall);
    platform::ResetHiddenHosts();
}

// Every reply comes 200 ms after its command: the process should sleep through the wait.
void BM_LateReplyWait(benchmark::State& state)
{
    // At 200 ms a reply, no more than 5 exchanges/s are possible; cpu_share is the telling
    // counter, near 1 for a busy wait and near 0 for a sleeping one.
    Controller controller({"--reply-delay-ms", "200", "--set", "VR(68)=321"});
    if (!OpenLink(controller, false)) {
        state.SkipWithError(sys::Link().OpenError.c_str());
        return;
    }
    const double cpu = CpuSeconds(), wall = WallSeconds();
    for (auto _ : state) {
        const int16_t value = sys::GetRspnsInt("VR(68)");
        if (!bench::Succeeded(state, sys::Link().LastQueryGood && value == 321,
                              "the controller did not answer VR(68) with 321"))
            break;
    }
    Report(state, CpuSeconds() - cpu, WallSeconds() - wall);
    platform::ResetHiddenHosts();
}

BENCHMARK(BM_QueryRoundTrip)->Unit(benchmark::kMicrosecond)->Apply(bench::MinSeconds<2>);
BENCHMARK(BM_QueryRoundTripLogged)->Unit(benchmark::kMicrosecond)->Apply(bench::MinSeconds<2>);
BENCHMARK(BM_DownloadRoundTrip)->Unit(benchmark::kMicrosecond)->Apply(bench::MinSeconds<2>);
// The library normally sizes a run by CPU time, which a sleeping wait hardly uses, so the count is
// set instead: 15 replies of 200 ms take at least 3 s.
BENCHMARK(BM_LateReplyWait)->Unit(benchmark::kMillisecond)->Apply(bench::Iterations<15>);

} // namespace

int main(int argc, char** argv)
{
    return cordalis::bench::RunQtBenchmarks<QCoreApplication>(argc, argv);
}
