#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include <pthread.h>

namespace pf {

// The thread that draws laid-out pages into pictures for their views, one drawing at a time in
// the order asked, so that a page dear to draw never holds up a frame. Its stack is as large
// as the layout thread's: drawing recurses once per level of a page's nesting, as layout does.
class HtmlDrawWorker {
public:
    static constexpr size_t kStackBytes = 64u << 20;

    static HtmlDrawWorker& shared();

    HtmlDrawWorker();
    ~HtmlDrawWorker(); // lets the job under way finish and drops the others
    HtmlDrawWorker(const HtmlDrawWorker&) = delete;
    HtmlDrawWorker& operator=(const HtmlDrawWorker&) = delete;

    void submit(std::function<void()> job);
    // Blocks until every job submitted so far has run (tests and benchmarks).
    void waitUntilIdle();
    // Whether the calling thread is a drawing worker's.
    static bool isWorkerThread();

private:
    static void* threadMain(void* self);
    void runJobs();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    bool started_ = false;
    pthread_t thread_{};
};

} // namespace pf
