#include "platform/qt/event_wait.h"

#include <QAbstractEventDispatcher>

#include <QCoreApplication>
#include <algorithm>

#include "platform/qt/library.h"
#include "platform/qt/serial_port.h"

namespace cordalis::platform {

namespace {

struct EventWaitsState {
    std::vector<EventWait*> active;  // innermost last
};

EventWaitsState g_eventWaits;

EventWaitsState& EventWaits() { return g_eventWaits; }

QEventLoop::ProcessEventsFlags FlagsOf(EventWait::Input input)
{
    return input == EventWait::ExcludeUserInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
}

} // namespace

IntervalTimer::IntervalTimer(QObject* parent) : QObject(parent)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &IntervalTimer::OnTimeout);
}

void IntervalTimer::Rearm()
{
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
    else
        timer_.stop();
}

void IntervalTimer::SetInterval(int32_t ms)
{
    interval_ = std::max<int32_t>(ms, 0);
    Rearm();
}

void IntervalTimer::SetEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    Rearm();
}

void IntervalTimer::Start()
{
    enabled_ = true;
    Rearm();
}

void IntervalTimer::OnTimeout()
{
    if (inTick_)
        return;
    inTick_ = true;
    emit Tick();
    inTick_ = false;
}

EventWait::EventWait(Input input) : flags_(FlagsOf(input)) {}

EventWait::~EventWait()
{
    auto& active = EventWaits().active;
    active.erase(std::remove(active.begin(), active.end(), this), active.end());
}

void EventWait::WakeOn(const SerialPort& port)
{
    connect(&port, &SerialPort::ReceivedData, this, &EventWait::Wake);
    connect(&port, &SerialPort::PortError, this, &EventWait::Wake);
}

void EventWait::WakeOn(const IntervalTimer& timer)
{
    connect(&timer, &IntervalTimer::Tick, this, &EventWait::Wake);
}

void EventWait::Wake()
{
    woken_ = true;
    loop_.quit();
}

void EventWait::Until(const std::function<bool()>& done)
{
    Until(done, 0);
}

bool EventWait::Until(const std::function<bool()>& done, int32_t timeoutMs)
{
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    connect(&limit, &QTimer::timeout, this, [this, &timedOut] {
        timedOut = true;
        Wake();
    });
    if (timeoutMs > 0)
        limit.start(timeoutMs);

    EventWaits().active.push_back(this);
    bool result = false;
    for (;;) {
        if (done()) {
            result = true;
            break;
        }
        if (timedOut)
            break;
        // A wake that came while the condition was being tested must not be lost: the loop
        // only sleeps when nothing has woken it since the last test.
        // exec refuses to run while the application is quitting; the wait then sleeps until
        // the next event instead.
        if (!woken_ && loop_.exec(flags_) < 0)
            QCoreApplication::processEvents(flags_ | QEventLoop::WaitForMoreEvents);
        woken_ = false;
    }
    auto& active = EventWaits().active;
    active.erase(std::remove(active.begin(), active.end(), this), active.end());
    // Key and mouse events that came during a wait that left them queued must run at the next
    // turn of the loop outside it. The X platform keeps such events aside and looks at them
    // again only when something wakes the event loop; during a long run of exchanges (a
    // restart's rows) nothing may, and a CANCEL would wait for the last of them.
    if (flags_.testFlag(QEventLoop::ExcludeUserInputEvents))
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
    return result;
}

void WakeWaits()
{
    // A copy: a woken wait may end and leave the list while we go through it.
    const std::vector<EventWait*> active = EventWaits().active;
    for (EventWait* wait : active)
        wait->Wake();
}

int WaitDepth()
{
    return static_cast<int>(EventWaits().active.size());
}

void PumpEvents(EventWait::Input input)
{
    QCoreApplication::processEvents(FlagsOf(input));
}

void ResetEventWaits()
{
    EventWaits() = EventWaitsState{};
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{QtLibraryResets(), &ResetEventWaits, platform::ModuleResets::Last};

} // namespace cordalis::platform
