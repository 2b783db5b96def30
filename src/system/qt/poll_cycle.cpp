#include "system/qt/poll_cycle.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>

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

using Clock = std::chrono::steady_clock;

platform::IntervalTimer& PollTimer() { return platform::TrioForm().PollTimer; }

void ArmTimer(int32_t ms)
{
    platform::IntervalTimer& timer = PollTimer();
    timer.Stop();
    timer.SetInterval(ms);
    timer.Start();
}

// Whole milliseconds from now until `due`, rounded up; 0 or less when it has come.
int64_t MsUntil(Clock::time_point due)
{
    const auto left = due - Clock::now();
    return std::chrono::ceil<std::chrono::milliseconds>(left).count();
}

// A tick that comes now would be inside a wait (a reply, a delay), an exchange or another
// tick, or between two rows of a restart: the link has one conversation at a time, and a tick
// between the rows would send the rest of them itself.
bool TickHeldBack()
{
    return Poll().InPoll || ExchangeInProgress() || platform::WaitDepth() > 0 ||
           TableStreaming().RestartRowsGoing;
}

// One tick: PollController, then the timer set for the next. A timer stopped during the tick
// (the orderly end, a screen that pauses polling) stays stopped.
void RunTick()
{
    PollState& p = Poll();
    const int32_t interval = Link().PollInterval;
    p.TickOverdue = false;
    p.NextTickDue = Clock::now() + std::chrono::milliseconds(interval);
    PollController();
    // Times that fell due inside the tick itself are passed over, as the timer passes over
    // them when nothing stops it.
    if (interval > 0)
        while (p.NextTickDue <= Clock::now()) p.NextTickDue += std::chrono::milliseconds(interval);

    platform::IntervalTimer& timer = PollTimer();
    if (!timer.Enabled() || timer.Interval() == 0) return;
    if (p.Paced)
        ArmTimer(static_cast<int32_t>(std::clamp<int64_t>(MsUntil(p.NextTickDue), 1, interval)));
    else if (timer.Interval() != interval)
        ArmTimer(interval);
}

// The overdue tick, at a turn of the event loop after the exchange during which it fell due.
void RunOverdueTick()
{
    PollState& p = Poll();
    p.OverdueTickPosted = false;
    if (!p.TickOverdue) return;
    // Inside another exchange or wait: it stays overdue, and runs when that one ends (the
    // timer, running at the interval, stands behind it).
    if (TickHeldBack()) return;
    // Polling paused or ended since: the restart that follows sets the pace again.
    if (!p.PollingActive || !PollTimer().Ticking()) {
        p.TickOverdue = false;
        return;
    }
    RunTick();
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
    PollState& p = Poll();
    if (setFlag) p.PollingActive = true;
    ConnectPollTimer();
    const int32_t first = Link().FirstPollInterval;
    p.Paced = false;
    p.TickOverdue = false;
    p.NextTickDue = Clock::now() + std::chrono::milliseconds(first);
    ArmTimer(first);
}

void RestartPollingAfterExchange()
{
    PollState& p = Poll();
    ConnectPollTimer();
    p.Paced = true;
    const int64_t left = MsUntil(p.NextTickDue);
    const int32_t interval = Link().PollInterval;
    if (left > 0) {
        ArmTimer(static_cast<int32_t>(std::min<int64_t>(left, std::max(Link().FirstPollInterval, interval))));
        return;
    }
    // Due already: it runs when this exchange ends (a tick's own queries make no tick due; the
    // tick sets the timer when it ends). The timer at the interval stands behind it.
    if (!p.InPoll) p.TickOverdue = true;
    ArmTimer(interval);
}

void PollAfterExchange()
{
    PollState& p = Poll();
    if (!p.TickOverdue || p.OverdueTickPosted) return;
    p.OverdueTickPosted = true;
    QMetaObject::invokeMethod(&PollTimer(), [] { RunOverdueTick(); }, Qt::QueuedConnection);
}

void UpdateCurrentBlock(int16_t& block)
{
    // A failure of this one query is logged and brought back in step by the link, but not
    // asked about: it comes at every tick and says nothing the status query does not.
    LinkState& link = Link();
    const bool asking = link.CommsErrorBoxEnabled;
    link.CommsErrorBoxEnabled = false;
    block = GetRspnsInt("VR(81)");
    link.CommsErrorBoxEnabled = asking;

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
    if (TickHeldBack()) {
        ++p.SkippedTicks;
        if (p.Paced) {
            // Due during another handler's exchange: it runs when that ends. The timer goes
            // back to the interval meanwhile, rather than coming again and again within the wait.
            if (!p.InPoll && ExchangeInProgress()) p.TickOverdue = true;
            platform::IntervalTimer& timer = PollTimer();
            const int32_t interval = Link().PollInterval;
            if (timer.Enabled() && timer.Interval() != 0 && timer.Interval() != interval) ArmTimer(interval);
        }
        return;
    }
    RunTick();
}

void PollAtOnce()
{
    // How soon a tick held back by an exchange or a wait looks again.
    constexpr int kBusyRetryMs = 5;
    platform::IntervalTimer* timer = &platform::TrioForm().PollTimer;
    QTimer::singleShot(0, timer, [timer] {
        if (!Poll().PollingActive || !timer->Ticking()) return;
        if (TickHeldBack()) {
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
