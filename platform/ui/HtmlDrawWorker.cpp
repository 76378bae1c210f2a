#include "platform/ui/HtmlDrawWorker.h"

#include <cstdio>

namespace pf {

namespace {
thread_local bool onWorkerThread = false;
}

bool HtmlDrawWorker::isWorkerThread() {
    return onWorkerThread;
}

HtmlDrawWorker& HtmlDrawWorker::shared() {
    // Never destroyed: views freed late in the process's exit still hand it their work.
    static HtmlDrawWorker* worker = new HtmlDrawWorker;
    return *worker;
}

HtmlDrawWorker::HtmlDrawWorker() = default;

HtmlDrawWorker::~HtmlDrawWorker() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(jobs_);
    }
    wake_.notify_all();
    if (started_) {
        pthread_join(thread_, nullptr);
    }
}

void HtmlDrawWorker::submit(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (stopping_) {
        return;
    }
    if (!started_) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, kStackBytes);
        const int error = pthread_create(&thread_, &attributes, &HtmlDrawWorker::threadMain, this);
        pthread_attr_destroy(&attributes);
        if (error != 0) {
            std::fprintf(stderr, "pawnfare: cannot start the page drawing thread\n");
            return;
        }
        started_ = true;
    }
    jobs_.push_back(std::move(job));
    wake_.notify_one();
}

void HtmlDrawWorker::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return (jobs_.empty() && !busy_) || stopping_ || !started_; });
}

void* HtmlDrawWorker::threadMain(void* self) {
    onWorkerThread = true;
    static_cast<HtmlDrawWorker*>(self)->runJobs();
    return nullptr;
}

void HtmlDrawWorker::runJobs() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) {
            break;
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        job();
        job = nullptr; // what the job held goes here, off the main thread
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) {
            idle_.notify_all();
        }
    }
    busy_ = false;
    idle_.notify_all();
}

} // namespace pf
