#include "system/qt/poll_cycle.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "platform/file_system.h"
#include "platform/qt/event_wait.h"
#include "platform/qt/hidden_hosts.h"
#include "system/link_settings.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/qt/controller_link.h"
#include "system/qt/library.h"
#include "system/qt/machine_displays.h"
#include "system/qt/shutdown.h"
#include "system/qt/table_streaming.h"
#include "system/screen_services.h"

namespace cordalis::sys {

namespace {

struct PollModule {
    PollState state;
    // The poll timer the tick handler is connected to (gone with its host).
    QPointer<platform::IntervalTimer> connectedTimer;
};

PollModule g_poll;

bool Bit(int32_t word, int32_t mask) { return (word & mask) != 0; }

// Clears the re-entry mark however the cycle is left.
class PollScope {
public:
    PollScope() { g_poll.state.InPoll = true; }
    ~PollScope() { g_poll.state.InPoll = false; }
    PollScope(const PollScope&) = delete;
    PollScope& operator=(const PollScope&) = delete;
};

// Polling.txt beyond the limit becomes Polling.bak (replacing it); the next exchange starts a
// new log.
void RotateCommsLog()
{
    if (!Link().CommsLogEnabled) return;
    const std::string log = Paths().ServicePath + "Polling.txt";
    const std::string backup = Paths().ServicePath + "Polling.bak";
    if (!platform::FileExists(log)) return;
    const auto length = platform::FileLength(log);
    if (!length || *length <= CommsLogLimit) return;
    platform::DeleteIfExists(backup);
    if (platform::RenamePath(log, backup)) return;
    // A rename can fail where a copy does not (a backup that would not go away).
    if (platform::CopyFile(log, backup)) (void)platform::DeleteFile(log);
}

} // namespace

PollState& Poll() { return g_poll.state; }

void ResetPoll()
{
    g_poll.state = PollState{};
    if (platform::IntervalTimer* timer = g_poll.connectedTimer.data()) {
        timer->Stop();
        timer->SetInterval(0);
    }
}

void StopPolling(bool clearFlag)
{
    platform::IntervalTimer& timer = platform::TrioForm().PollTimer;
    timer.Stop();
    timer.SetInterval(0);
    if (clearFlag) Poll().PollingActive = false;
}

void RestartPolling(bool setFlag)
{
    if (setFlag) Poll().PollingActive = true;
    ConnectPollTimer();
    platform::IntervalTimer& timer = platform::TrioForm().PollTimer;
    timer.Stop();
    timer.SetInterval(Link().FirstPollInterval);
    timer.Start();
}

void UpdateCurrentBlock(int16_t& block)
{
    // A failure of this one query is logged and brought back in step by the link, but not
    // asked about: it comes at every tick and says nothing the status query does not.
    LinkState& link = Link();
    link.CommsErrorBoxEnabled = false;
    block = GetRspnsInt("VR(81)");
    link.CommsErrorBoxEnabled = true;

    PollState& p = Poll();
    p.CurrentBlockRead = link.LastQueryGood;
    const int16_t active = ProgramSlots().ActiveSlot;
    if (FormLocks().IsFormVisible("ViewProgForm") && (block != p.ShownBlock || active != p.ShownSlot))
        ShowRunningLines(active, block);
    p.ShownSlot = active;
    p.ShownBlock = block;
}

void PollController()
{
    PollState& p = Poll();
    if (p.InPoll) return;
    PollScope scope;
    LinkState& link = Link();
    // A port that closed since the last tick gets one attempt to open again in this one.
    AllowPortReopen();

    // A failed status query keeps the last good word: a running machine must not look idle
    // (which would end its cycle here) because one reply was lost.
    if (link.LinkEnabled) {
        const int32_t word = GetRspnsLng("VR(19)");
        if (link.LastQueryGood) {
            p.StatusWord = word;
            ++p.StatusReads;
        }
    } else {
        p.StatusWord = 0;
    }
    if (Shutdown().Ending) return;

    p.WasRunning = p.MachineRunning;
    p.MachineRunning = Bit(p.StatusWord, StatusRunning);
    p.FeedholdActive = Bit(p.StatusWord, StatusFeedHold);
    p.ErrorActive = Bit(p.StatusWord, StatusError);
    if (MachineState().Settings.MachineTypeDigit > 0) {
        p.WasProfiling = p.Profiling;
        p.Profiling = Bit(p.StatusWord, StatusProfiling);
    }

    UpdateLiveTrace();
    UpdatePositions();
    UpdateFeed();
    UpdateCurrentBlock(p.CurrentBlock);
    UpdateMessageButton(p.StatusWord);

    if (FormLocks().IsFormVisible("MachineForm")) UpdateMachineForm(p.StatusWord, false);
    if (FormLocks().IsFormVisible("LaserStatusForm")) UpdateLaserStatus();
    if (FormLocks().IsFormVisible("SetupForm")) ShowCycleTime();

    // VR(81) as the executing block only once it has moved since the machine last stood.
    int16_t lookAheadFrom = LookAheadBlock(p.CurrentBlock, p.CurrentBlockRead, p.MachineRunning);
    KeepTableAhead(lookAheadFrom, TableStreaming().LastTableRow);

    const bool cycleEnded = p.WasRunning && !p.MachineRunning;
    if (FormLocks().IsFormVisible("BatchForm") || cycleEnded) RefreshBatchCounters();
    // The controller's table of a slot is a ring of a few dozen rows: after a cycle it holds
    // the program's last rows, so the first ones go out again for the next cycle.
    if (cycleEnded) RewindTable();

    RotateCommsLog();
}

void PollTick()
{
    PollState& p = Poll();
    // A tick that falls inside a wait (a reply, a delay) or an exchange is skipped: the
    // link has one conversation at a time. So is one between two rows of a restart: it would
    // send the rest of them itself (a reply delay starts the poll timer again after each).
    if (p.InPoll || ExchangeInProgress() || platform::WaitDepth() > 0 || TableStreaming().RestartRowsGoing) {
        ++p.SkippedTicks;
        return;
    }
    PollController();
    platform::IntervalTimer& timer = platform::TrioForm().PollTimer;
    const int32_t interval = Link().PollInterval;
    // Only a timer still running goes on to the regular interval: one stopped during the
    // tick (the orderly end, a screen that pauses polling) stays stopped.
    if (timer.Enabled() && timer.Interval() != 0 && timer.Interval() != interval) {
        timer.Stop();
        timer.SetInterval(interval);
        timer.Start();
    }
}

void PollAtOnce()
{
    // How soon a tick held back by an exchange or a wait looks again.
    constexpr int kBusyRetryMs = 5;
    platform::IntervalTimer* timer = &platform::TrioForm().PollTimer;
    QTimer::singleShot(0, timer, [timer] {
        if (!Poll().PollingActive || !timer->Ticking()) return;
        PollState& p = Poll();
        if (p.InPoll || ExchangeInProgress() || platform::WaitDepth() > 0 || TableStreaming().RestartRowsGoing) {
            QTimer::singleShot(kBusyRetryMs, timer, [] { PollAtOnce(); });
            return;
        }
        PollTick();
    });
}

void ConnectPollTimer()
{
    platform::IntervalTimer* timer = &platform::TrioForm().PollTimer;
    if (g_poll.connectedTimer == timer) return;
    QObject::connect(timer, &platform::IntervalTimer::Tick, timer, [] { PollTick(); });
    g_poll.connectedTimer = timer;
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{QtLibraryResets(), &ResetPoll};

} // namespace cordalis::sys
