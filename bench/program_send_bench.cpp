// Program send at 115,200 baud over a pseudo-terminal. The other computer is a child process
// that reads the master side at the line's own pace (11,520 bytes a second, 8 data bits, no
// parity, 1 stop bit) in the small bursts a serial driver hands over, so that the CPU time
// of this process is the sender's alone. One iteration is one second of line.
//
// BM_SendAtLineRate: the program goes out. BM_SendStalledByXoff: the other side has sent
// XOFF (XON/XOFF handshaking), so nothing can go out until XON.
//
// Counters: cpu_share (CPU time of this process, user and system, over wall time) and
// line_bytes (bytes the other side read per second; about 11,520 while the line is busy).
#include <benchmark/benchmark.h>

#include "checked_work.h"
#include "short_run.h"
#include <QCoreApplication>
#include <QTimer>

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "files/program_send.h"
#include "platform/qt/hidden_hosts.h"
#include "platform/qt/serial_port.h"
#include "support/pty_peer.h"
#include "support/test_dir.h"
#include "support/transfer_install.h"
#include "system/comms_settings.h"
#include "system/paths.h"

namespace {

using namespace cordalis;

constexpr int kBytesPerSecond = 115200 / 10;
constexpr int kBurst = 12;   // about one millisecond of line
constexpr long kBurstNs = 1000000000L * kBurst / kBytesPerSecond;

double ProcessCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "program_send_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The other side: reads `fd` at line rate until `stop` reaches end of file. Only system calls
// run in the child, so forking a process that runs Qt is safe.
[[noreturn]] void PacedReader(int fd, int stop, std::atomic<int64_t>* received)
{
    char buffer[kBurst];
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    for (;;) {
        due.tv_nsec += kBurstNs;
        if (due.tv_nsec >= 1000000000L) {
            due.tv_nsec -= 1000000000L;
            ++due.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
        // A reader that fell behind (a busy machine) does not make up for it: a line has no
        // catching up.
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > due.tv_sec + 1) due = now;
        pollfd p{stop, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) _exit(0);
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) received->fetch_add(n);
    }
}

// A transfer installation, the paced reader, and a sender in the middle of a long program.
class SendRig {
public:
    explicit SendRig(int16_t handshaking)
    {
        App();
        install_ = test::SetUpTransferInstall(dir_.path());
        peer_ = std::make_unique<test::PtyPeer>(install_.device);
        sys::CommsSettingsState& c = sys::Comms();
        c.CommsHandshaking = handshaking;
        c.StartTrigger = sys::TriggerForceOnly;
        std::string program;
        for (int i = 0; program.size() < 600000; ++i) {
            program += 'N';
            program += std::to_string(i);
            program += " G01 X12.5 Y";
            program += std::to_string(i % 977);
            program += "\r\n";
        }
        test::WriteBytes(install_.programs + "JOBS/LONG.prg", program);

        received_ = static_cast<std::atomic<int64_t>*>(
            mmap(nullptr, sizeof(std::atomic<int64_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        new (received_) std::atomic<int64_t>(0);
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            ::close(pipeFds[1]);
            PacedReader(peer_->Fd(), pipeFds[0], received_);
        }
        ::close(pipeFds[0]);
        stop_ = pipeFds[1];

        sender_ = std::make_unique<files::ProgramSender>();
        QObject::connect(sender_.get(), &files::ProgramSender::Progress, [this](int value) { progress_ = value; });
        sender_->Start({{"LONG", install_.programs + "JOBS/LONG.prg"}});
        sender_->Force();
        // The line's buffers fill first; the measurement starts on a line in its steady state.
        Run(bench::FullOrShort(2.0, 0.2));
    }

    ~SendRig()
    {
        sender_.reset();
        if (stop_ >= 0) ::close(stop_);
        if (child_ > 0) waitpid(child_, nullptr, 0);
        munmap(received_, sizeof(std::atomic<int64_t>));
        peer_.reset();
        platform::ResetHiddenHosts();
        platform::ResetSerialPorts();
        sys::ResetCommsSettings();
        sys::ResetPaths();
    }

    bool Ready() const { return child_ > 0 && sender_->State() == files::SendProgram; }
    bool Sending() const { return sender_->Busy(); }
    test::PtyPeer& Peer() { return *peer_; }
    int64_t Received() const { return received_->load(); }
    // The sender's progress bar: how far into the program it has read.
    int Progress() const { return progress_; }

    // Runs the event loop for `seconds` of wall time.
    static void Run(double seconds)
    {
        bool over = false;
        QTimer::singleShot(static_cast<int>(seconds * 1000), [&] { over = true; });
        while (!over) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

private:
    test::TempDir dir_;
    test::TransferInstall install_;
    std::unique_ptr<test::PtyPeer> peer_;
    std::atomic<int64_t>* received_ = nullptr;
    pid_t child_ = -1;
    int stop_ = -1;
    std::unique_ptr<files::ProgramSender> sender_;
    int progress_ = 0;
};

// Measures the sender over seconds of line; the bytes the other side read meanwhile are
// returned.
int64_t Measure(benchmark::State& state, SendRig& rig)
{
    double cpu = 0.0, wall = 0.0;
    const int64_t receivedBefore = rig.Received();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessCpuSeconds();
        SendRig::Run(1.0);
        cpu += ProcessCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["cpu_share"] = cpu / wall;
    const int64_t received = rig.Received() - receivedBefore;
    state.counters["line_bytes"] = static_cast<double>(received) / wall;
    bench::Succeeded(state, rig.Sending(), "the program ended before the measurement did");
    return received;
}

void BM_SendAtLineRate(benchmark::State& state)
{
    SendRig rig(platform::HandshakeNone);
    if (!rig.Ready()) {
        state.SkipWithError("the sender did not start");
        return;
    }
    const int progress = rig.Progress();
    const int64_t received = Measure(state, rig);
    bench::Succeeded(state, received > 0 && rig.Progress() > progress, "the program did not move on");
}
BENCHMARK(BM_SendAtLineRate)->Apply(bench::Iterations<5>)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SendStalledByXoff(benchmark::State& state)
{
    SendRig rig(platform::HandshakeXonXoff);
    if (!rig.Ready()) {
        state.SkipWithError("the sender did not start");
        return;
    }
    rig.Peer().Write("\x13");
    // What the line held before XOFF is read first; then nothing moves.
    SendRig::Run(bench::FullOrShort(3.0, 0.3));
    const int progress = rig.Progress();
    Measure(state, rig);
    bench::Succeeded(state, rig.Progress() == progress, "the program went on after XOFF");
    rig.Peer().Write("\x11");
}
BENCHMARK(BM_SendStalledByXoff)->Apply(bench::Iterations<5>)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
