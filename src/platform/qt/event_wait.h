#pragma once
// Timers and waits of the user-interface thread.
//
// IntervalTimer is a timer as the screens and the link use one: an interval in milliseconds
// and an enabled flag; it ticks while it is enabled and its interval is above 0, so an
// interval of 0 means stopped.
//
// EventWait lets events run until a condition holds. It sleeps in a local event loop that is
// woken by the sources it is given (a port's received data, a timer's tick) or by WakeWaits(),
// and tests its condition after each wake: there is no busy loop. A wait that excludes user
// input leaves key and mouse events queued; they run, in order, after the wait. Timers,
// paints and port events run during every wait.
//
//   EventWait wait(EventWait::ExcludeUserInput);
//   wait.WakeOn(port);
//   wait.WakeOn(replyTimer);
//   wait.Until([&] { return reply.find(">>") != npos || timedOut; });
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <vector>

namespace cordalis::platform {

class SerialPort;

class IntervalTimer : public QObject {
    Q_OBJECT
public:
    explicit IntervalTimer(QObject* parent = nullptr);

    // Milliseconds between ticks; 0 or less: no ticks. Changing the interval of an enabled
    // timer starts its count again.
    void SetInterval(int32_t ms);
    int32_t Interval() const { return interval_; }
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }
    // Enabled, with the count started again from now.
    void Start();
    void Stop() { SetEnabled(false); }
    // Whether ticks come: enabled with an interval above 0.
    bool Ticking() const { return timer_.isActive(); }

signals:
    // A tick that falls while the handler of the previous tick still runs (it waits and lets
    // events run) is skipped: ticks never nest.
    void Tick();

private:
    void Rearm();
    void OnTimeout();

    QTimer timer_;
    int32_t interval_ = 0;
    bool enabled_ = false;
    bool inTick_ = false;
};

class EventWait : public QObject {
    Q_OBJECT
public:
    enum Input { AllowUserInput, ExcludeUserInput };
    explicit EventWait(Input input = AllowUserInput);
    ~EventWait() override;

    // Sources whose events make the wait test its condition again.
    void WakeOn(const SerialPort& port);
    void WakeOn(const IntervalTimer& timer);
    template <typename Sender, typename Signal>
    void WakeOn(const Sender* sender, Signal signal)
    {
        connect(sender, signal, this, &EventWait::Wake);
    }

    // Lets events run until done() is true; done() is tested first, so a condition that
    // already holds returns at once. One Until at a time for each EventWait: a nested wait
    // uses an EventWait of its own.
    void Until(const std::function<bool()>& done);
    // The same, giving up after timeoutMs (0 or less: never). True when done() held.
    bool Until(const std::function<bool()>& done, int32_t timeoutMs);

    // Makes the wait test its condition again (a source's event, or WakeWaits()).
    void Wake();

private:
    QEventLoop loop_;
    QEventLoop::ProcessEventsFlags flags_;
    bool woken_ = false;
};

// Every wait in progress tests its condition again. Code that sets a flag some wait watches,
// outside that wait's own sources (a button that cancels, for example), calls this.
void WakeWaits();
// How many waits are in progress (nested waits each count).
int WaitDepth();
// Lets the events that are pending run once, without waiting for more.
void PumpEvents(EventWait::Input input = EventWait::AllowUserInput);
// Forgets every wait in progress (tests).
void ResetEventWaits();

} // namespace cordalis::platform
