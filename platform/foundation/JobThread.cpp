/*
 * Runs queued jobs one at a time on a single pthread, created lazily under the mutex by start or
 * by the first submit. submit appends to jobs_ and signals wake_. runJobs pops the front job and
 * runs it with the lock released, while busy_ and jobStart_ track the timing, then signals idle_
 * once the queue is empty. The destructor sets stopping_, takes the queue out and joins the
 * thread. submit, waitUntilIdle and runJobs all judge stopping_ and started_ under the same mutex.
 */
#include "platform/foundation/JobThread.h"

#include <cstdio>
#include <cstring>

namespace pf {

namespace {
// Set only inside threadMain, so isCurrent is true on the thread this object created and nowhere
// else.
thread_local const JobThread* currentJobThread = nullptr;
}

JobThread::JobThread(std::string name, size_t stackBytes)
    : name_(std::move(name)), stackBytes_(stackBytes) {}

JobThread::~JobThread() {
    // Queued jobs are swapped out under the lock but destroyed after the join, when the destructor
    // ends, so what they capture is let go on the destroying thread with mutex_ free.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(jobs_);
    }
    // Wakes the worker, which sees stopping_ after any job under way and leaves its loop; the
    // final idle_ signal there releases waiters.
    wake_.notify_all();
    if (started_) {
        pthread_join(thread_, nullptr);
    }
}

bool JobThread::isCurrent() const {
    return currentJobThread == this;
}

bool JobThread::start() {
    std::lock_guard lock(mutex_);
    // An object already being destroyed refuses to start.
    return !stopping_ && startLocked();
}

bool JobThread::startLocked() {
    if (started_) {
        return true;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes_);
    // thread_ is written only on success, and only then is started_ set, so the destructor joins a
    // real thread.
    const int error = pthread_create(&thread_, &attributes, &JobThread::threadMain, this);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        // Once: an owner may keep asking, every frame.
        if (!startFailureReported_) {
            startFailureReported_ = true;
            std::fprintf(stderr, "pawnfare: cannot start the %s thread: %s\n", name_.c_str(),
                         std::strerror(error));
        }
        return false;
    }
    started_ = true;
    return true;
}

bool JobThread::submit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_ && startLocked()) {
            jobs_.push_back(std::move(job));
            wake_.notify_one();
            return true;
        }
    }
    job = nullptr; // outside the lock: what it holds may submit work of its own when let go
    return false;
}

void JobThread::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    // Returns at once when the thread never started, because nothing would ever drain the queue.
    idle_.wait(lock, [this] { return (jobs_.empty() && !busy_) || stopping_ || !started_; });
}

double JobThread::busySeconds() const {
    std::lock_guard lock(mutex_);
    auto busy = busyTime_;
    if (busy_) {
        // Includes the job under way: 2 s accumulated plus a job started 0.5 s ago reports 2.5.
        busy += std::chrono::steady_clock::now() - jobStart_;
    }
    return std::chrono::duration<double>(busy).count();
}

void* JobThread::threadMain(void* self) {
    currentJobThread = static_cast<JobThread*>(self);
    static_cast<JobThread*>(self)->runJobs();
    return nullptr;
}

void JobThread::runJobs() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // stopping_ wins over a non-empty queue, so jobs still queued at destruction never run.
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) {
            break;
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        jobStart_ = std::chrono::steady_clock::now();
        // Unlocked so that submit, busySeconds and the job itself, if it submits more work, are
        // not blocked.
        lock.unlock();
        job();
        job = nullptr; // what the job held goes here, off the caller's thread
        lock.lock();
        busy_ = false;
        busyTime_ += std::chrono::steady_clock::now() - jobStart_;
        if (jobs_.empty()) {
            idle_.notify_all();
        }
    }
    // Lets waitUntilIdle callers go: their predicate now holds through stopping_.
    busy_ = false;
    idle_.notify_all();
}

} // namespace pf
