// Timers whose interval 0 means stopped, and waits that sleep until something wakes them.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <sys/resource.h>

#include "core_application.h"
#include "platform/qt/event_wait.h"

using cordalis::platform::EventWait;
using cordalis::platform::IntervalTimer;
using cordalis::platform::WaitDepth;
using cordalis::platform::WakeWaits;

namespace {

// Lets events run for ms.
void RunFor(int ms)
{
    EventWait wait;
    wait.Until([] { return false; }, ms);
}

// Processor time this thread has used, in ms.
double ThreadCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

} // namespace

TEST(IntervalTimer, IntervalZeroMeansStopped)
{
    IntervalTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &IntervalTimer::Tick, [&] { ++ticks; });
    timer.Start();
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.Ticking());
    RunFor(60);
    EXPECT_EQ(ticks, 0);

    timer.SetInterval(10);
    EXPECT_TRUE(timer.Ticking());
    RunFor(100);
    EXPECT_GE(ticks, 3);

    timer.SetInterval(0);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.Ticking());
    const int before = ticks;
    RunFor(60);
    EXPECT_EQ(ticks, before);

    timer.SetInterval(10);
    timer.Stop();
    RunFor(60);
    EXPECT_EQ(ticks, before) << "an interval without enabled gives no ticks";
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Ticking());
}

TEST(IntervalTimer, StartCountsTheIntervalAgain)
{
    IntervalTimer timer;
    QElapsedTimer clock;
    qint64 tickedAt = -1;
    QObject::connect(&timer, &IntervalTimer::Tick, [&] {
        if (tickedAt < 0)
            tickedAt = clock.elapsed();
    });
    timer.SetInterval(300);
    clock.start();
    timer.Start();
    RunFor(100);
    const qint64 restartedAt = clock.elapsed();
    timer.Start();
    RunFor(600);
    ASSERT_GE(tickedAt, 0);
    if (restartedAt < 280) {  // otherwise the machine was too slow for the first count to matter
        EXPECT_GE(tickedAt, restartedAt + 290);
    }
}

TEST(IntervalTimer, TicksNeverNest)
{
    // A handler that waits (as a poll tick waits for replies) lets timer events run; a tick
    // that falls inside it is skipped.
    IntervalTimer timer;
    int depth = 0, deepest = 0, ticks = 0;
    QObject::connect(&timer, &IntervalTimer::Tick, [&] {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        RunFor(50);
        --depth;
    });
    timer.SetInterval(5);
    timer.Start();
    RunFor(300);
    timer.Stop();
    EXPECT_GE(ticks, 2);
    EXPECT_EQ(deepest, 1);
}

TEST(EventWait, WakesOnATimerWithoutSpinning)
{
    IntervalTimer timer;
    bool elapsed = false;
    QObject::connect(&timer, &IntervalTimer::Tick, [&] { elapsed = true; });
    timer.SetInterval(250);
    timer.Start();

    EventWait wait(EventWait::ExcludeUserInput);
    wait.WakeOn(timer);
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = ThreadCpuMs();
    EXPECT_TRUE(wait.Until([&] { return elapsed; }, 5000));
    const double cpu = ThreadCpuMs() - cpuBefore;
    EXPECT_GE(clock.elapsed(), 200);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_LT(cpu, 100) << "the wait slept; it did not poll";

    EXPECT_TRUE(wait.Until([&] { return elapsed; }, 5000)) << "a condition that holds returns at once";
}

TEST(EventWait, TimesOutAndComesBackToItsCaller)
{
    EventWait wait;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(wait.Until([] { return false; }, 120));
    EXPECT_GE(clock.elapsed(), 100);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(WaitDepth(), 0);
}

TEST(EventWait, WakeWaitsReachesNestedWaits)
{
    // The outer wait watches a flag that a timer handler sets from inside a wait of its own,
    // as a cancel button pressed during a reply wait would.
    bool outerDone = false, innerDone = false;
    int depthInside = 0;
    QTimer::singleShot(20, [&] {
        EventWait inner;
        QTimer::singleShot(20, [&] {
            depthInside = WaitDepth();
            outerDone = true;
            innerDone = true;
            WakeWaits();
        });
        EXPECT_TRUE(inner.Until([&] { return innerDone; }, 5000));
    });
    EventWait outer;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(outer.Until([&] { return outerDone; }, 5000));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(depthInside, 2);
    EXPECT_EQ(WaitDepth(), 0);
}

TEST(EventWait, PumpEventsRunsWhatIsPending)
{
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    cordalis::platform::PumpEvents();
    EXPECT_TRUE(ran);
}
