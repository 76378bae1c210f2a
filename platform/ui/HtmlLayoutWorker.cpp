#include "platform/ui/HtmlLayoutWorker.h"

#include "platform/foundation/RunLoop.h"

#include <cstdio>

#include <malloc.h>

namespace pf {

namespace {
thread_local bool onWorkerThread = false;
}

bool HtmlLayoutWorker::isWorkerThread() {
    return onWorkerThread;
}

void HtmlWorkTicket::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
}

bool HtmlWorkTicket::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void HtmlWorkTicket::postToMain(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (!cancelled_) {
        RunLoop::main().post(std::move(work));
    }
}

HtmlLayoutWorker& HtmlLayoutWorker::shared() {
    // Never destroyed: views freed late in the process's exit still hand it their pages.
    static HtmlLayoutWorker* worker = new HtmlLayoutWorker;
    return *worker;
}

HtmlLayoutWorker::HtmlLayoutWorker() = default;

HtmlLayoutWorker::~HtmlLayoutWorker() {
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

void HtmlLayoutWorker::submit(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (stopping_) {
        return;
    }
    if (!started_) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, kStackBytes);
        if (pthread_create(&thread_, &attributes, &HtmlLayoutWorker::threadMain, this) != 0) {
            pthread_attr_destroy(&attributes);
            std::fprintf(stderr, "pawnfare: cannot start the page layout thread\n");
            return;
        }
        pthread_attr_destroy(&attributes);
        started_ = true;
    }
    jobs_.push_back(std::move(job));
    wake_.notify_one();
}

void HtmlLayoutWorker::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return (jobs_.empty() && !busy_) || stopping_; });
}

void HtmlLayoutWorker::returnFreeMemory() {
    malloc_trim(0);
}

double HtmlLayoutWorker::busySeconds() const {
    std::lock_guard lock(mutex_);
    auto busy = busyTime_;
    if (busy_) {
        busy += std::chrono::steady_clock::now() - jobStart_;
    }
    return std::chrono::duration<double>(busy).count();
}

void* HtmlLayoutWorker::threadMain(void* self) {
    onWorkerThread = true;
    static_cast<HtmlLayoutWorker*>(self)->runJobs();
    return nullptr;
}

void HtmlLayoutWorker::runJobs() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) {
            break;
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        jobStart_ = std::chrono::steady_clock::now();
        lock.unlock();
        job();
        job = nullptr; // what the job held goes here, off the main thread
        lock.lock();
        busy_ = false;
        busyTime_ += std::chrono::steady_clock::now() - jobStart_;
        if (jobs_.empty()) {
            idle_.notify_all();
        }
    }
    busy_ = false;
    idle_.notify_all();
}

} // namespace pf
