// One poll tick against the simulated controller on a pseudo-terminal. The wall time of a
// tick is mostly the controller's answer time (the tick waits for each reply); the CPU time
// is what the tick costs this process. One query alone shows the price of a single exchange,
// and a tick with the link off shows the refreshers' own cost without any exchange.
#include <benchmark/benchmark.h>

#include "qt_bench_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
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

// The simulated controller and an open link to it, for the whole run.
class SimulatedController {
public:
    bool Start()
    {
#ifdef CORDALIS_CONTROLLER_SIM
        if (!dir_.isValid()) return false;
        const std::string root = dir_.path().toStdString() + "/";
        const std::string link = root + "ttyTrio";
        sim_.start(CORDALIS_CONTROLLER_SIM, {"--link", QString::fromStdString(link), "--set", "VR(19)=16384"});
        if (!sim_.waitForStarted(5000)) return false;
        for (int i = 0; i < 500 && !QFileInfo::exists(QString::fromStdString(link)); ++i) QThread::msleep(10);
        if (!platform::WriteTextLines(root + "Ports.cfg", {"COM1 : " + link}).ok()) return false;
        sys::SetInstallRoot(root);
        platform::SetPortsDirectory(root);
        sys::LinkState& state = sys::Link();
        state.ComPort = 1;
        state.PortSettings = "38400,N,8,1";
        state.ReplyTimeout = 2000;
        state.LinkEnabled = true;
        sys::InstallLinkHooks();
        sys::OpenTrioLink(state.LinkEnabled);
        return state.LinkEnabled;
#else
        return false;
#endif
    }
    ~SimulatedController()
    {
        sys::CloseTrioLink();
        if (sim_.state() != QProcess::NotRunning) {
            sim_.terminate();
            if (!sim_.waitForFinished(2000)) sim_.kill();
        }
    }

private:
    QTemporaryDir dir_;
    QProcess sim_;
};

std::unique_ptr<SimulatedController> g_controller;

void BM_OneQuery(benchmark::State& state)
{
    sys::Link().LinkEnabled = true;
    for (auto _ : state) benchmark::DoNotOptimize(sys::GetRspnsLng("VR(19)"));
    state.counters["exchanges"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PollTick(benchmark::State& state)
{
    sys::Link().LinkEnabled = true;
    for (auto _ : state) sys::PollController();
    // The exchanges of a tick with no program loaded and no screen open: the status word,
    // three positions, override, feed and the executing block.
    state.counters["queries/tick"] = 7;
    state.counters["running"] = sys::Poll().MachineRunning ? 1 : 0;
}

void BM_PollTickLinkOff(benchmark::State& state)
{
    sys::Link().LinkEnabled = false;
    for (auto _ : state) sys::PollController();
    sys::Link().LinkEnabled = true;
}

BENCHMARK(BM_OneQuery)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PollTick)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PollTickLinkOff)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return cordalis::bench::RunQtBenchmarks<QCoreApplication>(argc, argv);
}
