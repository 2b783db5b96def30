#pragma once
// The poll cycle: a timer on the hidden link host (TrioForm.PollTimer) runs PollController at
// a fixed interval. Each run reads the controller's status word VR(19), derives the machine
// state that every screen consults, refreshes the displays, keeps the controller's table a
// fixed number of rows ahead of the executing block, refreshes the batch counters when a
// cycle ends and keeps the comms log from growing without bound. Each cycle also allows the
// link one attempt to open its port again when it has closed (a hang-up, a pulled adapter).
//
// Operations that must not be interleaved with polling call StopPolling(false) before their
// work and, only while PollingActive, RestartPolling(false) after it. The main window's
// activation starts polling with RestartPolling(true); only the orderly end stops it for good.
//
// With a reply delay every exchange on the link stops the timer for its delay and starts it
// again (RestartPollingAfterExchange). That never puts the next tick off: commands that follow
// one another faster than the interval (a held key) would otherwise keep the timer from ever
// running out. The ticks keep the pace the timer has with no reply delay, and a tick that falls
// due during an exchange runs when the exchange ends, between two commands.
#include <chrono>
#include <cstdint>
#include <functional>

namespace cordalis::sys {

// Bits of the status word VR(19).
inline constexpr int32_t StatusFeedHold = 0x800;      // bit 11
inline constexpr int32_t StatusWarning = 0x1000;      // bit 12
inline constexpr int32_t StatusError = 0x2000;        // bit 13
inline constexpr int32_t StatusRunning = 0x4000;      // bit 14
inline constexpr int32_t StatusCycleStart = 0x8000;   // bit 15: cycle start pressed
inline constexpr int32_t StatusRollers = 0x20000;     // bit 17
inline constexpr int32_t StatusProfiling = 0x200000;  // bit 21

// Polling.txt is moved to Polling.bak when it grows beyond this many bytes.
inline constexpr int64_t CommsLogLimit = 50000000;

struct PollState {
    bool PollingActive = false;   // polling is meant to run
    int32_t StatusWord = 0;       // VR(19) of the latest tick
    bool MachineRunning = false;  // bit 14
    bool WasRunning = false;      // MachineRunning of the tick before
    bool FeedholdActive = false;  // bit 11
    bool ErrorActive = false;     // bit 13
    bool Profiling = false;       // bit 21, followed only when MachineTypeDigit > 0
    bool WasProfiling = false;
    int16_t CurrentBlock = 0;     // VR(81): the block the controller executes
    bool CurrentBlockRead = false;  // the latest VR(81) query was answered
    // Status words read from the controller so far: a wait can tell a word read after its
    // own command from one read before.
    uint32_t StatusReads = 0;
    // The block and slot last handed to the running-lines display; -1 forces a refresh.
    int16_t ShownBlock = -1;
    int16_t ShownSlot = -1;

    // Inside PollController: a second call (a tick or a direct call from inside a wait of
    // the first) returns at once, so two cycles' exchanges never interleave on the link.
    bool InPoll = false;
    // Ticks that fell inside a wait or an exchange and were skipped (for tests and logs).
    int32_t SkippedTicks = 0;

    // The pace of the ticks while exchanges stop and start the timer. Paced: the timer was
    // started again by an exchange since the last RestartPolling. NextTickDue: when the next
    // tick falls due (FirstPollInterval after a restart, then an interval after each tick
    // began, passing over the times that fell inside the tick itself). TickOverdue: a tick
    // fell due during an exchange and runs when it ends (posted once: OverdueTickPosted).
    bool Paced = false;
    std::chrono::steady_clock::time_point NextTickDue{};
    bool TickOverdue = false;
    bool OverdueTickPosted = false;
};

PollState& Poll();
// Everything back to the state before start-up; the poll timer is stopped (tests).
void ResetPoll();

// Stops the poll timer (interval 0); with clearFlag, polling is off for good
// (PollingActive false).
void StopPolling(bool clearFlag);
// With setFlag, PollingActive becomes true. The timer is restarted with FirstPollInterval;
// after the first tick it runs at PollInterval.
void RestartPolling(bool setFlag);
// Starts the timer again after an exchange's reply delay (which stopped it), set for the time
// the next tick falls due; when that has passed, the tick runs as soon as the exchange ends.
void RestartPollingAfterExchange();
// An exchange on the link has ended: a tick that fell due during it runs at the next turn of
// the event loop, outside every exchange and wait.
void PollAfterExchange();

// One poll cycle. Called by the timer's tick and directly by the restart screen's wait for
// cycle start. Returns at once when a cycle is already running.
void PollController();

// Reads VR(81) into `block` without the comms-error question (a failure of this one query
// is logged only), refreshes the running lines when the program view is open and the block
// or the active slot changed, then records them as shown.
void UpdateCurrentBlock(int16_t& block);

// The next poll tick runs as soon as the event loop is free, not a poll interval later: never
// inside an exchange, a wait or another tick (it waits for them to end), and only while the
// poll timer runs. The timer goes on at its interval after it.
void PollAtOnce();

// Connects the poll timer of the link host to the tick handler (RestartPolling does it;
// calling it again does nothing).
void ConnectPollTimer();
// The tick handler: PollController, then the timer is switched to PollInterval (once exchanges
// start it again, it is set for the next tick's due time). A tick that falls inside a wait or
// an exchange on the link is skipped; one skipped inside another handler's exchange while
// exchanges set the pace is overdue and runs when the exchange ends.
void PollTick();

} // namespace cordalis::sys
