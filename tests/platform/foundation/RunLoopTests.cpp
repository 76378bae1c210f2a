/*
 * Tests for RunLoop. Most use a ManualLoop, whose clock only moves when a test advances or sets
 * it, so due times and pass boundaries are exact. They check the order in which delayed calls,
 * posts and timers run, what each pass runs, and how end-of-pass observers behave when they add or
 * drop observers or run nested passes. Other tests check the waiter and waker hooks that let a
 * host block and wake the loop. A few tests use the system clock and real threads to show that the
 * loop sleeps instead of spinning and can be woken or stopped from another thread.
 */
#include "platform/foundation/RunLoop.h"

#include "tests/support/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <future>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace pf {
namespace {

// The clock is declared before the loop, so it already exists when the loop is built from it; the
// test and the loop share the same clock.
struct ManualLoop {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RunLoop loop{clock};
};

TEST(RunLoop, RunsWorkByDueTimeThenBySchedulingOrder) {
    ManualLoop m;
    std::string order;
    // With one advance to 1.0, the items run d, g (0.0), b, e (0.1), a, c (0.5): ties keep the
    // order they were scheduled in. f, due at 2.0, waits for the second advance.
    const std::pair<double, char> items[] = {{0.5, 'a'}, {0.1, 'b'}, {0.5, 'c'}, {0.0, 'd'},
                                             {0.1, 'e'}, {2.0, 'f'}, {0.0, 'g'}};
    for (auto [delay, name] : items)
        m.loop.performAfter(delay, [&order, name = name] { order += name; });
    m.loop.advance(1.0);
    EXPECT_EQ(order, "dgbeac");
    m.loop.advance(1.0);
    EXPECT_EQ(order, "dgbeacf");
}

// Work that schedules more work as it runs: freed places in the queue are taken again, and
// the whole run still goes by due time, then by the order of scheduling.
TEST(RunLoop, WorkScheduledWhileRunningKeepsDueTimeThenSchedulingOrder) {
    ManualLoop m;
    struct Scheduled {
        double due;
        int id;
    };
    std::vector<Scheduled> scheduled;
    std::vector<int> ran;
    uint32_t draw = 12345;
    // Multiply-add generator on unsigned 32-bit wrap-around; taking bits 16 and up avoids its weak
    // low bits. A fixed seed makes every run build the same tree.
    const auto next = [&draw] { return draw = draw * 1103515245u + 12345u; };
    std::function<void(int)> schedule = [&](int depth) {
        // 0.25 is listed twice, so ties at that due time are common and the order of scheduling
        // gets tested.
        const double delays[] = {0.0, 0.25, 0.25, 0.5};
        const double delay = delays[(next() >> 16) % 4];
        const int id = static_cast<int>(scheduled.size());
        // Record the due time when the work is scheduled; this is the value the loop should order
        // by.
        scheduled.push_back({m.loop.now() + delay, id});
        m.loop.performAfter(delay, [&, id, depth] {
            ran.push_back(id);
            // Depth is capped at 6 and each item has 0 to 2 children, so the tree is finite. Its
            // deepest chain is 7 items of at most 0.5 s, well inside the 10 s advance.
            const int children = depth < 6 ? static_cast<int>((next() >> 16) % 3) : 0;
            for (int c = 0; c < children; ++c)
                schedule(depth + 1);
        });
    };
    for (int i = 0; i < 8; ++i)
        schedule(0);
    m.loop.advance(10.0);
    ASSERT_EQ(ran.size(), scheduled.size());
    // Guards against a seed that gives a tree too small to test anything.
    ASSERT_GT(ran.size(), 40u);
    std::vector<Scheduled> expected = scheduled;
    // A stable sort by due time keeps scheduling order among equal due times, which gives the run
    // order the loop must match.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Scheduled& a, const Scheduled& b) { return a.due < b.due; });
    for (size_t i = 0; i < ran.size(); ++i)
        EXPECT_EQ(ran[i], expected[i].id) << "at " << i;
}

// A post from the loop's own thread takes its place among delayed calls, inside a pass and
// before the first pass alike.
TEST(RunLoop, PostsFromTheLoopsThreadKeepTheirPlaceAmongDelayedCalls) {
    ManualLoop m;
    std::string order;
    m.loop.performAfter(0, [&] { order += "x"; });
    m.loop.post([&] { order += "y"; });
    m.loop.performAfter(0, [&] { order += "z"; });
    m.loop.performAfter(0, [&] {
        m.loop.performAfter(0, [&] { order += "a"; });
        m.loop.post([&] { order += "b"; });
        m.loop.performAfter(0, [&] { order += "c"; });
    });
    // The first pass runs x, the post y and z in the order they were scheduled, then the fourth
    // call, which only schedules a, b and c; those wait for the second pass.
    EXPECT_TRUE(m.loop.runOnePass());
    EXPECT_EQ(order, "xyz");
    EXPECT_TRUE(m.loop.runOnePass());
    EXPECT_EQ(order, "xyzabc");
    // False means the pass found nothing to run.
    EXPECT_FALSE(m.loop.runOnePass());
}

TEST(RunLoop, AdvanceMovesTheClockToEachItemsDueTime) {
    ManualLoop m;
    std::vector<double> seen;
    m.loop.performAfter(0.3, [&] {
        seen.push_back(m.loop.now());
        // Scheduled at clock 0.3, so it is due at 0.6 and still falls inside the 1.0 advance.
        m.loop.performAfter(0.3, [&] { seen.push_back(m.loop.now()); });
    });
    m.loop.performAfter(0.1, [&] { seen.push_back(m.loop.now()); });
    m.loop.advance(1.0);
    EXPECT_EQ(seen, (std::vector<double>{0.1, 0.3, 0.6}));
    // After running the last item at 0.6, advance still moves the clock to the full 1.0.
    EXPECT_DOUBLE_EQ(m.loop.now(), 1.0);
}

TEST(RunLoop, WorkDueLaterThanTheAdvanceWaits) {
    ManualLoop m;
    int ran = 0;
    m.loop.performAfter(1.5, [&] { ++ran; });
    m.loop.advance(1.0);
    EXPECT_EQ(ran, 0);
    m.loop.advance(0.5);
    // The two advances add up to 1.5, the item's due time.
    EXPECT_EQ(ran, 1);
}

TEST(RunLoop, ZeroDelayAndPostsScheduledDuringAPassRunOnALaterPass) {
    ManualLoop m;
    std::string order;
    m.loop.performAfter(0, [&] {
        order += "1";
        m.loop.performAfter(0, [&] { order += "3"; });
        m.loop.post([&] { order += "4"; });
        order += "2";
    });
    EXPECT_TRUE(m.loop.runOnePass());
    // The call finishes ("12") before anything it scheduled runs; both new items wait for the next
    // pass.
    EXPECT_EQ(order, "12");
    EXPECT_TRUE(m.loop.runOnePass());
    EXPECT_EQ(order, "1234");
    EXPECT_FALSE(m.loop.runOnePass());
}

TEST(RunLoop, NegativeAndNonFiniteDelaysRunOnTheNextPass) {
    ManualLoop m;
    int ran = 0;
    // -1 and NaN are treated like 0, so all three items run in the same single pass.
    for (double delay : {-1.0, std::nan(""), 0.0})
        m.loop.performAfter(delay, [&] { ++ran; });
    m.loop.runOnePass();
    EXPECT_EQ(ran, 3);
}

TEST(RunLoop, RepeatingTimerFiresOncePerIntervalUntilInvalidated) {
    ManualLoop m;
    std::vector<double> fired;
    auto timer = m.loop.scheduleTimer(0.25, true, [&](Timer&) { fired.push_back(m.loop.now()); });
    m.loop.advance(1.1);
    // Firings at 0.25 through 1.0; the next one, at 1.25, is past the 1.1 advance.
    EXPECT_EQ(fired, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    m.loop.advance(1.0);
    EXPECT_EQ(fired.size(), 4u);
}

TEST(RunLoop, TimerCanInvalidateItselfWhileFiring) {
    ManualLoop m;
    int count = 0;
    m.loop.scheduleTimer(1.0, true, [&](Timer& t) {
        if (++count == 3)
            t.invalidate();
    });
    // Without the self-invalidation on the third call, ten firings would fit in this advance.
    m.loop.advance(10.0);
    EXPECT_EQ(count, 3);
    // No due time is left, so the invalidated timer has also left the queue.
    EXPECT_FALSE(m.loop.nextDueTime().has_value());
}

TEST(RunLoop, OneShotTimerFiresOnceAndBecomesInvalid) {
    ManualLoop m;
    int count = 0;
    auto timer = m.loop.scheduleTimer(0.5, false, [&](Timer&) { ++count; });
    EXPECT_TRUE(timer->isValid());
    m.loop.advance(5.0);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST(RunLoop, InvalidatedBeforeFiringNeverFires) {
    ManualLoop m;
    int count = 0;
    auto timer = m.loop.scheduleTimer(0.5, false, [&](Timer&) { ++count; });
    timer->invalidate();
    m.loop.advance(1.0);
    EXPECT_EQ(count, 0);
}

TEST(RunLoop, TheLoopKeepsATimerAliveWithoutTheCallersPointer) {
    ManualLoop m;
    int count = 0;
    // The returned pointer is dropped at once; ten firings at 0.1 through 1.0 show the loop still
    // holds the timer.
    m.loop.scheduleTimer(0.1, true, [&](Timer&) { ++count; });
    m.loop.advance(1.05);
    EXPECT_EQ(count, 10);
}

TEST(RunLoop, RepeatingTimerThatFellBehindFiresOnceAndReschedulesFromNow) {
    ManualLoop m;
    int count = 0;
    m.loop.scheduleTimer(1.0, true, [&](Timer&) { ++count; });
    // The clock jumps without a pass, so ten intervals are missed at once.
    m.clock->set(10.5); // as if the program had been stalled
    m.loop.runUntilIdle();
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(m.loop.nextDueTime().has_value());
    // The timer fires one time for all the missed intervals, and its next due time is 10.5 + 1.0.
    EXPECT_DOUBLE_EQ(*m.loop.nextDueTime(), 11.5);
}

TEST(RunLoop, ZeroIntervalRepeatingTimerDoesNotSpinWithinAPass) {
    ManualLoop m;
    int count = 0;
    m.loop.scheduleTimer(0.0, true, [&](Timer&) { ++count; });
    m.clock->set(1.0);
    // The rescheduled firing is due at once, but it waits for a later pass, so one pass cannot
    // loop forever.
    m.loop.runOnePass();
    EXPECT_EQ(count, 1);
}

TEST(RunLoop, EndOfPassObserversRunOncePerPassThatRanSomething) {
    ManualLoop m;
    std::string log;
    auto token = m.loop.addEndOfPassObserver([&] { log += "|"; });
    m.loop.performAfter(0, [&] { log += "a"; });
    m.loop.performAfter(0, [&] { log += "b"; });
    m.loop.runOnePass();
    m.loop.runOnePass(); // nothing ran: no observer call
    m.loop.post([&] { log += "c"; });
    m.loop.runOnePass();
    // One "|" after a and b shows one call per pass, not one per item. The empty second pass adds
    // nothing.
    EXPECT_EQ(log, "ab|c|");

    // Dropping the token removes the observer, so "d" is not followed by "|".
    token.reset();
    m.loop.performAfter(0, [&] { log += "d"; });
    m.loop.runOnePass();
    EXPECT_EQ(log, "ab|c|d");
}

TEST(RunLoop, ObserverMayDropItsOwnTokenAndScheduleWork) {
    ManualLoop m;
    int calls = 0;
    bool followUp = false;
    std::shared_ptr<void> token;
    token = m.loop.addEndOfPassObserver([&] {
        ++calls;
        token.reset();
        m.loop.performAfter(0, [&] { followUp = true; });
    });
    m.loop.performAfter(0, [] {});
    // runUntilIdle runs the follow-up pass too. The observer is not called after it, because it
    // dropped its own token.
    m.loop.runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(followUp);
}

// Observers live at the start of a notification are all called in it, even one dropped by
// an earlier observer; one added during it waits for the next pass. A dropped observer's
// captures go at once, or at the end of the notification that is calling it.
TEST(RunLoop, ObserversAddedOrDroppedByAnObserver) {
    ManualLoop m;
    std::string log;
    auto watched = std::make_shared<int>(0);
    std::weak_ptr<int> watch = watched;
    std::shared_ptr<void> second;
    std::shared_ptr<void> added;
    auto first = m.loop.addEndOfPassObserver([&] {
        log += "1";
        if (second) {
            second.reset();
            // The second observer is dropped here, but it is still called in this notification, so
            // its capture must stay alive until the notification ends.
            EXPECT_FALSE(watch.expired()) << "released while its notification is under way";
            added = m.loop.addEndOfPassObserver([&] { log += "3"; });
        }
    });
    // The capture holds the only other reference to watched, so watch shows when the observer's
    // captures are freed.
    second = m.loop.addEndOfPassObserver([&, held = std::move(watched)] { log += "2"; });
    m.loop.performAfter(0, [] {});
    m.loop.runOnePass();
    EXPECT_EQ(log, "12");
    // Freed now that the first notification has ended.
    EXPECT_TRUE(watch.expired());
    m.loop.performAfter(0, [] {});
    m.loop.runOnePass();
    // In the second pass "second" is gone, so the first observer takes no action, and "3", added
    // during the first notification, is now called.
    EXPECT_EQ(log, "1213");

    auto capture = std::make_shared<int>(0);
    std::weak_ptr<int> captureWatch = capture;
    auto token = m.loop.addEndOfPassObserver([held = std::move(capture)] {});
    token.reset();
    // This observer was not being called, so dropping its token frees its captures at once.
    EXPECT_TRUE(captureWatch.expired()) << "a dropped observer keeps its captures";
}

// An observer that runs a nested pass: the nested notification calls the observers live
// then (the outer one again among them), and the outer notification goes on after it.
TEST(RunLoop, ObserverRunningANestedPass) {
    ManualLoop m;
    std::string log;
    bool nested = false;
    std::shared_ptr<void> late;
    auto outer = m.loop.addEndOfPassObserver([&] {
        log += "o";
        if (!nested) {
            nested = true;
            late = m.loop.addEndOfPassObserver([&] { log += "l"; });
            m.loop.performAfter(0, [&] { log += "w"; });
            m.loop.runOnePass();
        }
    });
    auto other = m.loop.addEndOfPassObserver([&] { log += "x"; });
    m.loop.performAfter(0, [] {});
    m.loop.runOnePass();
    // Outer "o", nested work "w", then the nested notification: o (no second nesting, since nested
    // is set), x, l. Finally the outer notification resumes with x; "late" is not called there
    // because it was added after that notification began.
    EXPECT_EQ(log, "owoxlx");
}

TEST(RunLoop, ObserverTokenMayOutliveTheLoop) {
    std::shared_ptr<void> token;
    {
        ManualLoop m;
        token = m.loop.addEndOfPassObserver([] {});
    }
    // Dropping the token after the loop is gone must not touch the loop.
    token.reset();
}

TEST(RunLoop, DestroyingTheLoopReleasesTimersThatHoldThemselves) {
    // The leak checker fails this test if the cycle timer -> callback -> timer survives.
    std::weak_ptr<Timer> watch;
    {
        ManualLoop m;
        auto holder = std::make_shared<std::shared_ptr<Timer>>();
        *holder = m.loop.scheduleTimer(1.0, true, [holder](Timer&) {});
        watch = *holder;
    }
    EXPECT_TRUE(watch.expired());
}

TEST(RunLoop, PostsFromOtherThreadsAllRunInOrderPerThread) {
    ManualLoop m;
    constexpr int kThreads = 4, kPosts = 500;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i)
                m.loop.post([&, t, i] { seen[t].push_back(i); });
        });
    // Every thread is joined before the run, so all 2000 posts are queued. Only the order within
    // each thread is checked, not how the threads interleave.
    for (auto& thread : threads)
        thread.join();
    m.loop.runUntilIdle();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), size_t(kPosts));
        for (int i = 0; i < kPosts; ++i)
            EXPECT_EQ(seen[t][i], i);
    }
}

TEST(RunLoop, RunHandsTheWaitToTheWaiter) {
    ManualLoop m;
    std::vector<std::optional<double>> waits;
    bool ran = false;
    m.loop.performAfter(2.0, [&] {
        ran = true;
        m.loop.stop();
    });
    m.loop.setWaiter([&](std::optional<double> seconds) {
        waits.push_back(seconds);
        // The waiter stands in for a real wait by moving the manual clock by the time it is given,
        // so the next pass finds the item due.
        if (seconds)
            m.clock->set(m.clock->now() + *seconds);
    });
    m.loop.run();
    EXPECT_TRUE(ran);
    ASSERT_EQ(waits.size(), 1u);
    // One wait, lasting exactly the time until the only item is due.
    EXPECT_DOUBLE_EQ(waits[0].value(), 2.0);
}

TEST(RunLoop, WakeUpCallsTheWaker) {
    ManualLoop m;
    int woken = 0;
    m.loop.setWaker([&] { ++woken; });
    m.loop.post([] {});
    m.loop.wakeUp();
    // One call from post, one from wakeUp.
    EXPECT_EQ(woken, 2);
}

// Work posted during a pass runs in a later pass without the loop waiting for it.
TEST(RunLoop, RunDoesNotWaitForWorkPostedDuringAPass) {
    ManualLoop m;
    int waits = 0;
    bool ran = false;
    m.loop.setWaiter([&](std::optional<double>) { ++waits; });
    m.loop.performAfter(0, [&] {
        m.loop.post([&] {
            ran = true;
            m.loop.stop();
        });
    });
    m.loop.run();
    EXPECT_TRUE(ran);
    // The post made during a pass lets run go straight to another pass, so the waiter is never
    // called.
    EXPECT_EQ(waits, 0);
}

// A host's waiter may post on the loop's thread before it blocks: that post must end the wait.
TEST(RunLoop, PostFromInsideTheWaiterCallsTheWaker) {
    ManualLoop m;
    int woken = 0;
    int waits = 0;
    bool ran = false;
    m.loop.setWaker([&] { ++woken; });
    m.loop.setWaiter([&](std::optional<double>) {
        if (++waits > 1)
            return;
        const int before = woken;
        m.loop.post([&] {
            ran = true;
            m.loop.stop();
        });
        // The post must call the waker, or a host that blocks right after this would sleep through
        // the posted work.
        EXPECT_GT(woken, before);
    });
    // A future item means run has no work due, so it reaches the waiter.
    m.loop.performAfter(1.0, [] {});
    m.loop.run();
    EXPECT_TRUE(ran);
    // After the waiter returns, the loop runs the post, which stops it, without waiting again.
    EXPECT_EQ(waits, 1);
}

// A host lets go of its waker and then destroys what the waker reaches (the window): a
// wake-up under way on another thread must have come out before. Wake-ups that start
// meanwhile take the new waker, so a thread that keeps waking the loop cannot hold the
// change up. The parameter: replaced by another waker rather than by none.
class RunLoopWakerChange : public ::testing::TestWithParam<bool> {};

TEST_P(RunLoopWakerChange, ReturnsOnlyOnceTheWakeUpUnderWayHasReturned) {
    ManualLoop m;
    std::latch entered(1);
    std::latch release(1);
    std::atomic<int> oldCalls{0};
    std::atomic<bool> oldInside{false};
    m.loop.setWaker([&] {
        // Only the first call blocks. Later calls, which may come from the waking thread before
        // the change takes effect, return at once so they cannot stall the test.
        if (++oldCalls > 1)
            return;
        oldInside = true;
        entered.count_down();
        release.wait();
        oldInside = false;
    });
    // This thread stays inside the old waker until release is counted down.
    std::thread held([&] { m.loop.wakeUp(); });
    entered.wait();

    std::atomic<int> newCalls{0};
    std::function<void()> next;
    if (GetParam())
        next = [&] { ++newCalls; };
    auto changed = std::async(std::launch::async, [&] {
        m.loop.setWaker(std::move(next));
        // Reports whether the old waker had already finished by the time setWaker returned.
        return !oldInside.load();
    });
    std::atomic<bool> stopWaking{false};
    std::thread waking([&] {
        while (!stopWaking)
            m.loop.wakeUp();
    });
    // setWaker must still be blocked while the held wake-up is inside the old waker.
    EXPECT_EQ(changed.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
        << "the waker was changed while a wake-up was still inside it";
    if (GetParam()) {
        // While the old wake-up is still blocked, wake-ups that start now must already reach the
        // new waker.
        while (newCalls == 0)
            std::this_thread::yield();
    }
    release.count_down();
    // A generous bound, so that a change held up by the waking thread fails the test instead of
    // hanging it.
    const bool returned = changed.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    stopWaking = true;
    waking.join();
    held.join();
    EXPECT_TRUE(returned) << "wake-ups of the new waker held the change up";
    EXPECT_TRUE(changed.get()) << "returned while the old waker was still running";
    const int oldBefore = oldCalls;
    const int newBefore = newCalls;
    m.loop.wakeUp();
    EXPECT_EQ(oldCalls, oldBefore) << "the old waker was called after the change";
    // The new waker, if any, gets exactly this one call.
    EXPECT_EQ(newCalls, newBefore + (GetParam() ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(ByNoneOrAnother, RunLoopWakerChange, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             // Names the two instances after the parameter.
                             return std::string(param.param ? "ByAnotherWaker" : "ByNone");
                         });

// Processor time used by this process, as reported by std::clock, in seconds.
double cpuSeconds() {
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// Real time from here: the point is sleeping and waking across threads.
TEST(RunLoopRealTime, SleepsUntilTheNextItemWithoutBusyWaiting) {
    RunLoop loop(std::make_shared<SystemClock>());
    const double start = loop.now();
    double ranAt = 0;
    loop.performAfter(0.15, [&] {
        ranAt = loop.now();
        loop.stop();
    });
    const double cpuStart = cpuSeconds();
    loop.run();
    const double cpuUsed = cpuSeconds() - cpuStart;
    EXPECT_GE(ranAt - start, 0.15);
    // A wait that blocks uses far less processor time than the 0.15 s it lasts; spinning would use
    // about all of it.
    EXPECT_LT(cpuUsed, 0.075) << "the loop spent its wait on the processor";
}

TEST(RunLoopRealTime, PostFromAnotherThreadWakesTheSleepingLoop) {
    RunLoop loop(std::make_shared<SystemClock>());
    // Far away, so only the post can end the run in time.
    loop.performAfter(60.0, [&] { loop.stop(); });
    std::atomic<bool> ran{false};
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        loop.post([&] {
            ran = true;
            loop.stop();
        });
    });
    const double start = loop.now();
    loop.run();
    poster.join();
    EXPECT_TRUE(ran);
    // Far below the 60 s item, so the run was ended by the post, not by the timer.
    EXPECT_LT(loop.now() - start, 10.0);
}

TEST(RunLoopRealTime, StopFromAnotherThreadEndsRun) {
    RunLoop loop(std::make_shared<SystemClock>());
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loop.stop();
    });
    loop.run(); // nothing scheduled: waits without a deadline until stopped
    stopper.join();
    // Getting here is the test: a loop that did not stop would hang.
    SUCCEED();
}

TEST(RunLoopMain, ManualRunLoopReplacesAndRestoresTheMainLoop) {
    RunLoop* original = &RunLoop::main();
    {
        // Replaces the main loop with a manual one whose clock starts at 5.0, until the end of
        // this scope.
        test::ManualRunLoop manual(5.0);
        EXPECT_EQ(&RunLoop::main(), &manual.loop());
        EXPECT_DOUBLE_EQ(RunLoop::main().now(), 5.0);
        bool ran = false;
        RunLoop::main().performAfter(1.0, [&] { ran = true; });
        manual.advance(1.0);
        EXPECT_TRUE(ran);
    }
    // The original main loop is back once the replacement is destroyed.
    EXPECT_EQ(&RunLoop::main(), original);
}

} // namespace
} // namespace pf
