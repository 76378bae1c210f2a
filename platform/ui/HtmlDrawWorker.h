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

    void submit(std::function<void()> job) { thread_.submit(std::move(job)); }
    // Blocks until every job submitted so far has run (tests and benchmarks).
    void waitUntilIdle() { thread_.waitUntilIdle(); }
    // Whether the calling thread is the drawing worker's.
    static bool isWorkerThread() { return shared().thread_.isCurrent(); }

private:
    JobThread thread_{"page drawing", kStackBytes};
};

} // namespace pf
