#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UniqueFunction.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pf {

// Work for the loop. Lambdas and std::function convert to it; captures of up to 64 bytes
// (a completion with its flag, a weak pointer with a few values) are kept without allocating.
using LoopWork = UniqueFunction<void(), 64>;

// The one loop everything of the program runs on: delayed calls, timers and
// main-queue posts, ordered by due time, then by the order they were
// scheduled. Work scheduled while a pass runs always waits for a later pass.
// Only post(), stop() and wakeUp() may be called from other threads.
class RunLoop {
public:
    explicit RunLoop(std::shared_ptr<Clock> clock);
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The process's loop, created on first use with a SystemClock.
    static RunLoop& main() {
        if (RunLoop* loop = installed_.load(std::memory_order_acquire))
            return *loop;
        return makeMain();
    }
    static void setMain(std::unique_ptr<RunLoop> loop);
    // Installs a loop and hands back the previous one (nullptr if none was made yet).
    static std::unique_ptr<RunLoop> exchangeMain(std::unique_ptr<RunLoop> loop);

    double now() const;
    Clock& clock() const { return *clock_; }
    // Different for every loop ever created in the process.
    uint64_t identity() const { return identity_; }

    void performAfter(double seconds, LoopWork work);
    std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats,
                                         std::function<void(Timer&)> fire);
    void post(LoopWork work);
    // How much has been scheduled so far: rises with every delayed call, timer and post.
    uint64_t scheduledCount() const { return nextSequence_.load(std::memory_order_relaxed); }

    // Called at the end of every pass that ran anything; dropping the token (on the loop's
    // thread) removes it.
    std::shared_ptr<void> addEndOfPassObserver(std::function<void()> observer);

    // Runs everything due now, then the end-of-pass observers if anything ran.
    // Returns whether anything ran.
    bool runOnePass();
    // Passes until nothing more is due now.
    void runUntilIdle();
    // Manual clocks only: runs everything that falls due within the next
    // `seconds`, in order, moving the clock to each item's due time.
    void advance(double seconds);
    // Real loop: sleeps until the next due item, a post or stop().
    void run();
    // Makes run() return after the current item; a stop before run() ends the next run at once.
    void stop();
    bool isRunningPass() const { return inPass_; }

    std::optional<double> nextDueTime() const {
        if (hasPosted_.load(std::memory_order_acquire))
            return nextDueTimeWithPosts();
        std::optional<double> due;
        if (!queue_.empty())
            due = queue_.front().due;
        if (!staged_.empty() && (!due || stagedEarliest_ < *due))
            due = stagedEarliest_;
        return due;
    }
    // A host with its own event queue waits there instead of on the loop's
    // condition variable; the waker must interrupt that wait from any thread.
    void setWaiter(std::function<void(std::optional<double> secondsUntilDue)> waiter);
    // Returns once no thread is inside the waker it replaces, so a host that lets go of its
    // waker may then destroy what the waker reaches. Never from inside the waker.
    void setWaker(std::function<void()> waker);
    void wakeUp();

private:
    struct Item {
        LoopWork work;                // set for delayed calls and posts
        std::shared_ptr<Timer> timer; // set for timers
    };
    // What the heap orders: small and cheap to move; the item itself stays in its slot.
    struct Key {
        double due = 0.0;
        uint64_t sequence = 0;
        uint32_t slot = 0;
    };
    // Heap order: the item that runs first is at the front.
    struct RunsLater {
        bool operator()(const Key& a, const Key& b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };
    struct Observer {
        std::function<void()> call;
        int pins = 0;         // notifications under way that will call it
        bool dropped = false; // its token is gone
    };
    struct Waker {
        std::function<void()> call;
        int calls = 0; // threads inside call, under mutex_
    };
    struct Posted {
        double due = 0.0;
        uint64_t sequence = 0;
        LoopWork work;
    };

    static RunLoop& makeMain();
    void enqueue(double due, LoopWork&& work, std::shared_ptr<Timer>&& timer);
    bool onPassThread() const;
    std::optional<double> nextDueTimeWithPosts() const;
    uint32_t takeSlot();
    void admitStaged();
    void runItem(double due, Item& item);
    void notifyEndOfPass();
    void sleepUntilDue(std::optional<double> due);

    // The installed main loop, read without locking by main(), which everything calls often.
    static inline std::atomic<RunLoop*> installed_{nullptr};

    std::shared_ptr<Clock> clock_;
    ManualClock* manualClock_ = nullptr; // clock_, when it is a manual one
    uint64_t identity_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
    bool stopped_ = false;
    std::atomic<uint64_t> nextSequence_{0};
    // The loop's own thread (the one running its passes) schedules without locking;
    // posts from other threads wait under mutex_ in posted_ until the next pass.
    std::atomic<std::thread::id> passThread_{};
    std::vector<Key> queue_;      // a heap (RunsLater) over slots_; may run in the current pass
    std::vector<Key> staged_;     // scheduled on the loop's thread since the pass began
    double stagedEarliest_ = 0.0; // the earliest due time in staged_, if any
    // Every scheduled item sits in a slot until it runs; it is moved out to run, so the
    // slots may grow while it schedules more. Slots are reused.
    std::vector<Item> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<Posted> posted_; // posted from other threads, under mutex_
    std::atomic<bool> hasPosted_{false};
    std::vector<std::shared_ptr<Observer>> observers_; // dropped ones go when none is notified
    int notifying_ = 0; // notifications under way, nested ones included
    bool inPass_ = false;
    bool inWaiter_ = false; // the loop's thread is inside waiter_
    std::function<void(std::optional<double>)> waiter_;
    std::unique_ptr<Waker> waker_;
    std::condition_variable wakerLeft_; // a thread came out of a waker
};

} // namespace pf
