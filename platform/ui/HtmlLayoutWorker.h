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

    void submit(std::function<void()> job) { thread_.submit(std::move(job)); }
    // Frees something on the worker thread, and gives the memory it leaves free back to the
    // system: a page's many small objects otherwise stay with the process for good.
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
    static void returnFreeMemory();

    JobThread thread_{"page layout", kStackBytes};
};

} // namespace pf
