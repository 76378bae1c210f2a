/*
 * Runs delayed work and timers on one thread and accepts posts from any thread. Work added on the
 * pass thread goes unlocked into staged_, and work from other threads goes into posted_ under
 * mutex_. Each runOnePass moves both into the heap queue_, whose keys index slots_, runs every
 * item due by the pass's start and then calls the end-of-pass observers. run() repeats passes and
 * sleeps in between, on a condition variable or in a host waiter, and wakeUp ends that sleep, also
 * through an optional host waker.
 */
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace pf {

namespace {

// Repeating timers never fire faster than this, so a zero interval cannot spin.
constexpr double kMinimumTimerInterval = 0.0001;
// A loop that keeps rescheduling itself at once would never go idle.
constexpr int kMaximumIdlePasses = 1000000;

std::mutex& mainMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<RunLoop>& mainSlot() {
    static std::unique_ptr<RunLoop> loop;
    return loop;
}

uint64_t nextIdentity() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

// NaN, infinities, zero and negatives all become 0, meaning due at once: performAfter(-5, w) runs
// w on the next pass.
double sanitizedDelay(double seconds) {
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

} // namespace

RunLoop::RunLoop(std::shared_ptr<Clock> clock)
    : clock_(std::move(clock)), manualClock_(dynamic_cast<ManualClock*>(clock_.get())),
      identity_(nextIdentity()) {
    assert(clock_);
}

RunLoop::~RunLoop() {
    // Timers can outlive the loop through their shared_ptr, so each one still pending has its
    // callback released here.
    for (auto& item : slots_)
        if (item.timer)
            item.timer->releaseCallback();
}

RunLoop& RunLoop::makeMain() {
    std::lock_guard lock(mainMutex());
    auto& slot = mainSlot();
    // The first call creates a loop on the system clock; later calls return that loop, or
    // whichever one setMain installed.
    if (!slot)
        slot = std::make_unique<RunLoop>(std::make_shared<SystemClock>());
    installed_.store(slot.get(), std::memory_order_release);
    return *slot;
}

void RunLoop::setMain(std::unique_ptr<RunLoop> loop) {
    exchangeMain(std::move(loop));
}

// Swaps under the lock and returns the previous loop, so the caller decides when it is destroyed;
// installed_ is republished with release ordering.
std::unique_ptr<RunLoop> RunLoop::exchangeMain(std::unique_ptr<RunLoop> loop) {
    std::lock_guard lock(mainMutex());
    std::swap(mainSlot(), loop);
    installed_.store(mainSlot().get(), std::memory_order_release);
    return loop;
}

double RunLoop::now() const {
    return clock_->now();
}

bool RunLoop::onPassThread() const {
    return std::this_thread::get_id() == passThread_.load(std::memory_order_relaxed);
}

// Indices freed by runOnePass are reused before slots_ grows, so slots_ only grows to the most
// items pending at one time.
uint32_t RunLoop::takeSlot() {
    if (freeSlots_.empty()) {
        slots_.emplace_back();
        return static_cast<uint32_t>(slots_.size() - 1);
    }
    const uint32_t slot = freeSlots_.back();
    freeSlots_.pop_back();
    return slot;
}

// staged_ is changed without mutex_; stagedEarliest_ keeps its minimum, so finding the next due
// time needs no scan of it.
void RunLoop::enqueue(double due, LoopWork&& work, std::shared_ptr<Timer>&& timer) {
    const uint32_t slot = takeSlot();
    Item& item = slots_[slot];
    item.work = std::move(work);
    item.timer = std::move(timer);
    if (staged_.empty() || due < stagedEarliest_)
        stagedEarliest_ = due;
    staged_.push_back(Key{due, nextSequence_.fetch_add(1, std::memory_order_relaxed), slot});
}

void RunLoop::performAfter(double seconds, LoopWork work) {
    if (!work)
        return;
    enqueue(now() + sanitizedDelay(seconds), std::move(work), nullptr);
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(double interval, bool repeats,
                                              std::function<void(Timer&)> fire) {
    double safeInterval = sanitizedDelay(interval);
    // Only repeating timers get the floor, so a one-shot timer with interval 0 fires on the next
    // pass.
    if (repeats)
        safeInterval = std::max(safeInterval, kMinimumTimerInterval);
    auto timer = std::make_shared<Timer>(safeInterval, repeats, std::move(fire));
    enqueue(now() + safeInterval, nullptr, std::shared_ptr<Timer>(timer));
    return timer;
}

void RunLoop::post(LoopWork work) {
    if (!work)
        return;
    const double due = now();
    if (onPassThread()) {
        enqueue(due, std::move(work), nullptr);
        // A pass looks for more work before the loop waits again; anywhere else (in the
        // host's waiter, between passes) the wait must be interrupted.
        if (inPass_ && !inWaiter_)
            return;
    } else {
        std::lock_guard lock(mutex_);
        posted_.push_back(
            Posted{due, nextSequence_.fetch_add(1, std::memory_order_relaxed), std::move(work)});
        hasPosted_.store(true, std::memory_order_release);
    }
    wakeUp();
}

// The returned token owns the entry. When its last copy goes, the observer is marked dropped, and
// its callback is cleared unless a running notification has pinned it. The entry leaves observers_
// at the next outermost notification.
std::shared_ptr<void> RunLoop::addEndOfPassObserver(std::function<void()> observer) {
    auto entry = std::make_shared<Observer>();
    entry->call = std::move(observer);
    observers_.push_back(entry);
    Observer* raw = entry.get();
    return std::shared_ptr<void>(raw, [entry = std::move(entry)](void*) {
        entry->dropped = true;
        if (entry->pins == 0)
            entry->call = nullptr; // its captures go now, as the caller expects
    });
}

// Keys from this thread go straight into the heap. posted_ is locked only when hasPosted_ shows
// that another thread added something, so a pass with no posts takes no lock.
void RunLoop::admitStaged() {
    for (const Key& key : staged_) {
        queue_.push_back(key);
        std::push_heap(queue_.begin(), queue_.end(), RunsLater{});
    }
    staged_.clear();
    if (hasPosted_.load(std::memory_order_acquire)) {
        std::lock_guard lock(mutex_);
        for (auto& posted : posted_) {
            const uint32_t slot = takeSlot();
            slots_[slot].work = std::move(posted.work);
            queue_.push_back(Key{posted.due, posted.sequence, slot});
            std::push_heap(queue_.begin(), queue_.end(), RunsLater{});
        }
        posted_.clear();
        hasPosted_.store(false, std::memory_order_relaxed);
    }
}

void RunLoop::runItem(double due, Item& item) {
    if (item.work) {
        item.work();
        return;
    }
    Timer& timer = *item.timer;
    timer.fire();
    if (timer.repeats() && timer.isValid()) {
        // A timer that fell behind fires once and starts again from now,
        // rather than firing over and over to catch up.
        double next = due + timer.interval();
        double current = now();
        // With interval 1 and due 10: run at 10.2, next is 11; run at 12.5, 11 has already passed,
        // so next is 13.5.
        if (next <= current)
            next = current + timer.interval();
        enqueue(next, nullptr, std::move(item.timer));
    } else {
        // A one-shot timer, or one invalidated while it fired, ends here and lets go of its
        // callback.
        timer.invalidate();
        timer.releaseCallback();
    }
}

bool RunLoop::runOnePass() {
    passThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    admitStaged();
    const double passTime = now();
    bool ranAnything = false;
    const bool outerPass = inPass_;
    inPass_ = true;
    // Items run while their due time is at or before passTime, which is read once after admission;
    // anything enqueued while they run lands in staged_ and waits for the next pass.
    while (!queue_.empty() && queue_.front().due <= passTime) {
        std::pop_heap(queue_.begin(), queue_.end(), RunsLater{});
        const Key key = queue_.back();
        queue_.pop_back();
        // The item is moved out and its slot freed before it runs. Running may enqueue, and
        // enqueue may reuse this slot or grow slots_ and move every Item.
        Item item = std::move(slots_[key.slot]);
        freeSlots_.push_back(key.slot);
        if (item.timer && !item.timer->isValid()) {
            item.timer->releaseCallback();
        } else {
            ranAnything = true;
            runItem(key.due, item);
        }
    }
    if (ranAnything)
        notifyEndOfPass();
    inPass_ = outerPass;
    return ranAnything;
}

void RunLoop::notifyEndOfPass() {
    // An observer may add or drop observers, or run a nested pass: the ones live now are
    // called, and a dropped one is kept until the notifications calling it are over.
    const bool outermost = notifying_ == 0;
    // Only the outermost level erases, because a nested call would shift indices the outer loop is
    // still using; a nested call copies the live pointers instead.
    if (outermost)
        std::erase_if(observers_, [](const auto& entry) { return entry->dropped; });
    std::vector<Observer*> nestedLive;
    if (!outermost) {
        for (const auto& entry : observers_)
            if (!entry->dropped)
                nestedLive.push_back(entry.get());
    }
    // Outermost, the live ones are the first `count`; nothing is erased until it ends.
    const size_t count = outermost ? observers_.size() : nestedLive.size();
    const auto at = [&](size_t i) -> Observer& {
        return outermost ? *observers_[i] : *nestedLive[i];
    };
    // Pins keep a callback alive while it may still run, even if its token is dropped meanwhile.
    // Observers added during the calls lie beyond count and wait for a later pass.
    for (size_t i = 0; i < count; ++i)
        ++at(i).pins;
    ++notifying_;
    for (size_t i = 0; i < count; ++i) {
        Observer& observer = at(i);
        if (observer.call)
            observer.call();
    }
    --notifying_;
    for (size_t i = 0; i < count; ++i) {
        Observer& observer = at(i);
        if (--observer.pins == 0 && observer.dropped)
            observer.call = nullptr;
    }
}

std::optional<double> RunLoop::nextDueTimeWithPosts() const {
    std::optional<double> due;
    if (!queue_.empty())
        due = queue_.front().due;
    if (!staged_.empty() && (!due || stagedEarliest_ < *due))
        due = stagedEarliest_;
    std::lock_guard lock(mutex_);
    for (const auto& item : posted_)
        if (!due || item.due < *due)
            due = item.due;
    return due;
}

void RunLoop::runUntilIdle() {
    for (int pass = 0; pass < kMaximumIdlePasses; ++pass) {
        auto due = nextDueTime();
        // Stops as soon as nothing is due by the current time, leaving work due later in the
        // queue.
        if (!due || *due > now())
            return;
        runOnePass();
    }
    std::fprintf(stderr, "RunLoop: work keeps rescheduling itself without delay; giving up\n");
}

void RunLoop::advance(double seconds) {
    ManualClock* manual = manualClock_;
    assert(manual && "advance() needs a ManualClock");
    if (!manual)
        return;
    // Example: at time 0 with items due at 1 and 3, advance(2) sets the clock to 1 and runs that
    // pass. It sees 3 beyond 2, sets the clock to 2 and runs whatever is due then.
    const double target = now() + sanitizedDelay(seconds);
    // One pass at a time: the clock moves to the next due item only when nothing is due now.
    int passesAtOneTime = 0;
    for (;;) {
        auto due = nextDueTime();
        if (!due || *due > target)
            break;
        if (*due > now()) {
            manual->set(*due);
            passesAtOneTime = 0;
        } else if (++passesAtOneTime == kMaximumIdlePasses) {
            std::fprintf(stderr,
                         "RunLoop: work keeps rescheduling itself without delay; giving up\n");
            passesAtOneTime = 0;
        }
        runOnePass();
    }
    manual->set(target);
    runUntilIdle();
}

void RunLoop::sleepUntilDue(std::optional<double> due) {
    std::optional<double> wait;
    if (due)
        wait = std::max(0.0, *due - now());
    std::function<void(std::optional<double>)> waiter;
    {
        std::lock_guard lock(mutex_);
        // The waiter is copied under the lock and called outside it, so it can post, or replace
        // itself, without deadlocking on mutex_.
        waiter = waiter_;
    }
    if (waiter) {
        const bool outerWaiter = inWaiter_;
        inWaiter_ = true;
        waiter(wait);
        inWaiter_ = outerWaiter;
        std::lock_guard lock(mutex_);
        // Clears woken_ after the host waiter returns, so a later condition-variable wait does not
        // return at once on an old wake-up.
        woken_ = false;
        return;
    }
    std::unique_lock lock(mutex_);
    auto ready = [this] { return woken_ || stopped_; };
    if (wait)
        wake_.wait_for(lock, std::chrono::duration<double>(*wait), ready);
    else
        wake_.wait(lock, ready);
    woken_ = false;
}

void RunLoop::run() {
    for (;;) {
        {
            // A stop() that came before run() still counts; the next run() starts afresh.
            std::lock_guard lock(mutex_);
            if (stopped_) {
                stopped_ = false;
                return;
            }
        }
        runOnePass();
        {
            std::lock_guard lock(mutex_);
            // A stop during the pass goes back to the top, which clears the flag and returns.
            if (stopped_)
                continue;
        }
        auto due = nextDueTime();
        if (due && *due <= now())
            continue;
        sleepUntilDue(due);
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wakeUp();
}

void RunLoop::setWaiter(std::function<void(std::optional<double>)> waiter) {
    std::lock_guard lock(mutex_);
    waiter_ = std::move(waiter);
}

void RunLoop::setWaker(std::function<void()> waker) {
    std::unique_lock lock(mutex_);
    std::unique_ptr<Waker> previous = std::move(waker_);
    if (waker)
        waker_ = std::make_unique<Waker>(Waker{std::move(waker), 0});
    // Wake-ups from now on take the new waker; only the calls already in the old one are
    // waited for, so threads that keep waking the loop cannot hold this up.
    if (previous)
        wakerLeft_.wait(lock, [&] { return previous->calls == 0; });
    lock.unlock();
    previous.reset(); // its captures go outside the lock
}

// woken_ is set under the same lock the sleeper's predicate reads, so a wake-up that comes just
// before the wait begins is not lost.
void RunLoop::wakeUp() {
    Waker* waker = nullptr;
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
        waker = waker_.get();
        if (waker)
            ++waker->calls; // keeps it alive: setWaker waits for the count to fall to zero
    }
    wake_.notify_all();
    if (!waker)
        return;
    // The host waker runs outside the lock; its call count keeps setWaker from freeing it
    // meanwhile.
    waker->call();
    std::lock_guard lock(mutex_);
    if (--waker->calls == 0)
        wakerLeft_.notify_all();
}

} // namespace pf
