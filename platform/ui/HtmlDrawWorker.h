#pragma once

#include "platform/foundation/JobThread.h"

#include <cstddef>
#include <functional>

namespace pf {

// The thread that draws laid-out pages into pictures for their views, one drawing at a time in
// the order asked, so that a page dear to draw never holds up a frame. Its stack is as large
// as the layout thread's: drawing recurses once per level of a page's nesting, as layout does.
class HtmlDrawWorker {
public:
    static constexpr size_t kStackBytes = 64u << 20;

    static HtmlDrawWorker& shared();
    // Lets the shared worker go (the job under way finishes, the others are dropped); the
    // next one gets a thread of the given stack size. A size the system refuses stands for a
    // thread that cannot be started.
    static void resetSharedForTesting(size_t stackBytes = kStackBytes);

    // False when the thread cannot be started: the job is dropped on the caller's thread.
    bool submit(std::function<void()> job) { return thread_.submit(std::move(job)); }
    // Starts the thread unless it runs already; false when it cannot be started.
    bool start() { return thread_.start(); }
    // Blocks until every job submitted so far has run (tests and benchmarks).
    void waitUntilIdle() { thread_.waitUntilIdle(); }
    // Whether the calling thread is the drawing worker's.
    static bool isWorkerThread() { return shared().thread_.isCurrent(); }

private:
    template <typename Worker> friend class SharedWorker;
    explicit HtmlDrawWorker(size_t stackBytes) : thread_("page drawing", stackBytes) {}
    JobThread thread_;
};

} // namespace pf
