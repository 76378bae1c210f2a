#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include <pthread.h>

namespace pf {

// One thread of its own that runs jobs in the order they came, started with the first job.
// The stack size is the owner's to choose: a page's layout and drawing recurse once per level
// of its nesting. What a job holds is let go on this thread once the job has run; a job that
// never runs (refused by submit, or dropped by the destructor) is let go on the caller's.
class JobThread {
public:
    JobThread(std::string name, size_t stackBytes);
    ~JobThread(); // lets the job under way finish and drops the others
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    // Starts the thread unless it runs already; false when it cannot be started. A later call
    // tries again: the system may have the room by then.
    bool start();
    // Queues a job, starting the thread if need be; false (and the job dropped) when the
    // thread cannot be started or is being destroyed.
    bool submit(std::function<void()> job);
    // Blocks until every job submitted so far has run (tests and benchmarks).
    void waitUntilIdle();
    // Whether the calling thread is this one.
    bool isCurrent() const;
    // Time spent in jobs so far, the one under way included (benchmarks).
    double busySeconds() const;

private:
    static void* threadMain(void* self);
    bool startLocked();
    void runJobs();

    const std::string name_;
    const size_t stackBytes_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    std::chrono::steady_clock::duration busyTime_{};
    std::chrono::steady_clock::time_point jobStart_{};
    bool stopping_ = false;
    bool started_ = false;
    bool startFailureReported_ = false;
    pthread_t thread_{};
};

} // namespace pf
