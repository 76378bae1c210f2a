#pragma once

#include "platform/foundation/JobThread.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace pf {

// A result a web view still waits for. The view cancels it when it starts another load or
// goes away; after cancel() returns nothing more is posted for it.
class HtmlWorkTicket {
public:
    void cancel();
    bool isCancelled() const;
    // Posts work to the main run loop unless cancelled (atomic with cancel()).
    void postToMain(std::function<void()> work);

private:
    mutable std::mutex mutex_;
    bool cancelled_ = false;
};

// The one thread that parses and lays out pages and decodes their images, in the order the
// jobs came, so the main thread never waits for a page. Its stack is large: the layout
// engine recurses once per level of a page's nesting. Jobs may also just let something go
// (a finished layout), so that freeing a large page costs the main thread nothing.
class HtmlLayoutWorker {
public:
    static constexpr size_t kStackBytes = 64u << 20;

    static HtmlLayoutWorker& shared();
    // Lets the shared worker go (the job under way finishes, the others are dropped); the
    // next one gets a thread of the given stack size. A size the system refuses stands for a
    // thread that cannot be started.
    static void resetSharedForTesting(size_t stackBytes = kStackBytes);

    // False when the thread cannot be started: the job is dropped on the caller's thread.
    bool submit(std::function<void()> job) { return thread_.submit(std::move(job)); }
    // Starts the thread unless it runs already; false when it cannot be started.
    bool start() { return thread_.start(); }
    // Frees something on the worker thread, and gives the memory it leaves free back to the
    // system: a page's many small objects otherwise stay with the process for good. Without
    // a thread it is freed here.
    template <typename T> void dispose(std::shared_ptr<T> thing) {
        if (thing) {
            submit([thing = std::move(thing)]() mutable {
                thing.reset();
                returnFreeMemory();
            });
        }
    }
    // Blocks until every job submitted so far has run (tests and benchmarks).
    void waitUntilIdle() { thread_.waitUntilIdle(); }
    // Whether the calling thread is the layout worker's.
    static bool isWorkerThread() { return shared().thread_.isCurrent(); }
    // Time spent in jobs so far, the one under way included (benchmarks).
    double busySeconds() const { return thread_.busySeconds(); }

private:
    template <typename Worker> friend class SharedWorker;
    explicit HtmlLayoutWorker(size_t stackBytes) : thread_("page layout", stackBytes) {}
    static void returnFreeMemory();

    JobThread thread_;
};

} // namespace pf
