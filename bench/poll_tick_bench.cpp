// One poll tick against the simulated controller on a pseudo-terminal. The wall time of a
// tick is mostly the controller's answer time (the tick waits for each reply); the CPU time
// is what the tick costs this process. One query alone shows the price of a single exchange,
// and a tick with the link off shows the refreshers' own cost without any exchange.
#include <benchmark/benchmark.h>

#include "checked_work.h"
#include "qt_bench_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/qt/hidden_hosts.h"
#include "platform/qt/serial_port.h"
#include "platform/text_file.h"
#include "system/link_settings.h"
#include "system/paths.h"
#include "system/qt/controller_link.h"
#include "system/qt/poll_cycle.h"
#include "system/qt/startup.h"

namespace {

using namespace cordalis;

// The simulated controller and the link open to it, for the whole run.
class SimulatedController {
public:
    SimulatedController()
    {
#ifndef CORDALIS_CONTROLLER_SIM
        throw std::runtime_error("controller-sim is not part of this build");
#else
        if (!dir_.isValid()) throw std::runtime_error("no temporary directory");
        const std::string root = dir_.path().toStdString() + "/";
        const std::string link = root + "ttyTrio";
        sim_.start(CORDALIS_CONTROLLER_SIM, {"--link", QString::fromStdString(link), "--set", "VR(19)=16384"});
        if (!sim_.waitForStarted(5000)) throw std::runtime_error("controller-sim did not start");
        // Its link, or its end at once with its messages saying why.
        for (int i = 0; i < 500 && !QFileInfo::exists(QString::fromStdString(link)); ++i)
            if (sim_.waitForFinished(10)) break;
        if (!QFileInfo::exists(QString::fromStdString(link)))
            throw std::runtime_error("controller-sim did not open its link: " + sim_.readAllStandardError().toStdString());
        if (!platform::WriteTextLines(root + "Ports.cfg", {"COM1 : " + link}).ok())
            throw std::runtime_error("cannot write " + root + "Ports.cfg");
        sys::SetInstallRoot(root);
        platform::SetPortsDirectory(root);
        sys::LinkState& state = sys::Link();
        state.ComPort = 1;
        state.PortSettings = "38400,N,8,1";
        state.ReplyTimeout = 2000;
        state.LinkEnabled = true;
        sys::InstallLinkHooks();
        sys::OpenTrioLink(state.LinkEnabled);
        if (!state.LinkEnabled) throw std::runtime_error("the link to controller-sim did not open: " + state.OpenError);
        benchmark::AddCustomContext("wall time", "the controller's answer time and ours");
        benchmark::AddCustomContext("CPU time", "this process's own cost");
#endif
    }
    ~SimulatedController()
    {
        sys::CloseTrioLink();
        if (sim_.state() != QProcess::NotRunning) {
            sim_.terminate();
            if (!sim_.waitForFinished(2000)) sim_.kill();
        }
        platform::ResetHiddenHosts();
    }

private:
    QTemporaryDir dir_;
    QProcess sim_;
};

void BM_OneQuery(benchmark::State& state)
{
    sys::Link().LinkEnabled = true;
    for (auto _ : state) {
        const int32_t value = sys::GetRspnsLng("VR(19)");
        if (!bench::Succeeded(state, sys::Link().LastQueryGood && value == 16384,
                              "the controller did not answer VR(19) with 16384"))
            break;
    }
    state.counters["exchanges"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PollTick(benchmark::State& state)
{
    sys::Link().LinkEnabled = true;
    for (auto _ : state) {
        const uint32_t reads = sys::Poll().StatusReads;
        sys::PollController();
        // The tick's status word and its last query both answered.
        if (!bench::Succeeded(state,
                              sys::Poll().StatusReads == reads + 1 && sys::Link().LastQueryGood,
                              "the controller did not answer the tick's queries"))
            break;
    }
    // The exchanges of a tick with no program loaded and no screen open: the status word,
    // three positions, override, feed and the executing block.
    state.counters["queries/tick"] = 7;
    state.counters["running"] = sys::Poll().MachineRunning ? 1 : 0;
}

void BM_PollTickLinkOff(benchmark::State& state)
{
    sys::Link().LinkEnabled = false;
    const uint32_t reads = sys::Poll().StatusReads;
    for (auto _ : state) {
        sys::PollController();
        // The tick ran its refreshers and asked the controller nothing.
        if (!bench::Succeeded(state, sys::Poll().StatusReads == reads && sys::Poll().StatusWord == 0,
                              "the tick with the link off read a status word"))
            break;
    }
    sys::Link().LinkEnabled = true;
}

BENCHMARK(BM_OneQuery)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PollTick)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PollTickLinkOff)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return cordalis::bench::RunQtBenchmarks<QCoreApplication, SimulatedController>(argc, argv);
}
