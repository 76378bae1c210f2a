#include "platform/foundation/JobThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pf {
namespace {

constexpr size_t kStackBytes = 1u << 20;
// More than any address space holds: the system refuses to make such a stack.
constexpr size_t kRefusedStackBytes = size_t(1) << 60;

// Held by a job; notes which thread let it go.
struct Held {
    explicit Held(std::promise<std::thread::id>& freedOn) : freedOn(freedOn) {}
    ~Held() { freedOn.set_value(std::this_thread::get_id()); }
    std::promise<std::thread::id>& freedOn;
};

TEST(JobThread, RunsJobsInTheOrderTheyCameOnItsOwnThread) {
    JobThread thread("test", kStackBytes);
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> ranOn;
    bool allOnItsThread = true;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(thread.submit([&, i] {
            std::lock_guard lock(mutex);
            order.push_back(i);
            ranOn.push_back(std::this_thread::get_id());
            allOnItsThread = allOnItsThread && thread.isCurrent();
        }));
    }
    thread.waitUntilIdle();
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(order[i], i);
        EXPECT_EQ(ranOn[i], ranOn[0]); // one thread for all
    }
    EXPECT_NE(ranOn[0], std::this_thread::get_id());
    EXPECT_TRUE(allOnItsThread);
    EXPECT_FALSE(thread.isCurrent());
}

TEST(JobThread, WhatAJobHoldsIsLetGoOnItsThreadOnceItHasRun) {
    JobThread thread("test", kStackBytes);
    std::promise<std::thread::id> freedOn;
    std::promise<std::thread::id> ranOn;
    auto held = std::make_shared<Held>(freedOn);
    ASSERT_TRUE(thread.submit(
        [held = std::move(held), &ranOn] { ranOn.set_value(std::this_thread::get_id()); }));
    thread.waitUntilIdle();
    const std::thread::id jobThread = ranOn.get_future().get();
    EXPECT_NE(jobThread, std::this_thread::get_id());
    EXPECT_EQ(freedOn.get_future().get(), jobThread);
}

// The destructor lets the job under way finish, runs none of the others and lets them go on
// the destroying thread.
TEST(JobThread, DestroyedWithJobsPendingFinishesTheOneUnderWayAndFreesTheRestUnrun) {
    auto owned = std::make_unique<JobThread>("test", kStackBytes);
    JobThread* thread = owned.get(); // still asked while the destructor runs
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> begun;
    std::atomic<bool> firstFinished{false};
    std::atomic<int> laterRan{0};
    ASSERT_TRUE(thread->submit([&, released] {
        begun.set_value();
        released.wait();
        firstFinished = true;
    }));
    begun.get_future().wait();
    constexpr int kPending = 3;
    std::promise<std::thread::id> freedOn[kPending];
    for (auto& freed : freedOn) {
        ASSERT_TRUE(
            thread->submit([held = std::make_shared<Held>(freed), &laterRan] { ++laterRan; }));
    }

    std::promise<std::thread::id> destroyerId;
    std::thread destroyer([&] {
        destroyerId.set_value(std::this_thread::get_id());
        owned.reset();
    });
    // The destructor has taken the pending jobs once it refuses new ones; the job under way
    // may finish only then, or the thread could take the next job first.
    while (thread->submit([] {})) {
        std::this_thread::yield();
    }
    release.set_value();
    destroyer.join();

    EXPECT_TRUE(firstFinished);
    EXPECT_EQ(laterRan, 0);
    const std::thread::id destroying = destroyerId.get_future().get();
    for (auto& freed : freedOn) {
        EXPECT_EQ(freed.get_future().get(), destroying);
    }
}

TEST(JobThread, DestroyedUnstartedOrIdleReturns) {
    { JobThread never("test", kStackBytes); }
    JobThread idle("test", kStackBytes);
    ASSERT_TRUE(idle.submit([] {}));
    idle.waitUntilIdle();
}

// A thread the system will not start: every job is refused and let go at once on the
// caller's thread, nothing waits for it, and the failure is said once, not once a job.
TEST(JobThread, AThreadThatCannotBeStartedRefusesJobsAndFreesThemOnTheCaller) {
    JobThread thread("refused", kRefusedStackBytes);
    testing::internal::CaptureStderr();
    bool ran = false;
    for (int i = 0; i < 3; ++i) {
        std::promise<std::thread::id> freedOn;
        std::future<std::thread::id> freed = freedOn.get_future();
        EXPECT_FALSE(thread.submit([held = std::make_shared<Held>(freedOn), &ran] { ran = true; }));
        ASSERT_EQ(freed.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        EXPECT_EQ(freed.get(), std::this_thread::get_id());
    }
    EXPECT_FALSE(thread.start());
    const std::string said = testing::internal::GetCapturedStderr();
    thread.waitUntilIdle(); // returns: there is nothing it could wait for
    EXPECT_FALSE(ran);
    const std::string line = "cannot start the refused thread";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << said;
}

TEST(JobThread, StartIsOnceAndJobsThenRunOnTheThreadItStarted) {
    JobThread thread("test", kStackBytes);
    EXPECT_TRUE(thread.start());
    EXPECT_TRUE(thread.start());
    std::promise<bool> current;
    ASSERT_TRUE(thread.submit([&] { current.set_value(thread.isCurrent()); }));
    EXPECT_TRUE(current.get_future().get());
}

} // namespace
} // namespace pf
