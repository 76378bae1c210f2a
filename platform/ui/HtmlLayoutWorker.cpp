#include "platform/ui/HtmlLayoutWorker.h"

#include "platform/foundation/RunLoop.h"

#include <malloc.h>

#include <memory>
#include <mutex>

namespace pf {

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

namespace {

// Never destroyed: views freed late in the process's exit still hand it their work.
std::mutex& layoutWorkerMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::unique_ptr<HtmlLayoutWorker>& layoutWorkerSlot() {
    static auto* slot = new std::unique_ptr<HtmlLayoutWorker>;
    return *slot;
}

} // namespace

HtmlLayoutWorker& HtmlLayoutWorker::shared() {
    std::lock_guard lock(layoutWorkerMutex());
    auto& slot = layoutWorkerSlot();
    if (!slot) {
        slot.reset(new HtmlLayoutWorker(kStackBytes));
    }
    return *slot;
}

void HtmlLayoutWorker::resetSharedForTesting(size_t stackBytes) {
    std::unique_ptr<HtmlLayoutWorker> old;
    {
        std::lock_guard lock(layoutWorkerMutex());
        old = std::move(layoutWorkerSlot());
        layoutWorkerSlot().reset(new HtmlLayoutWorker(stackBytes));
    }
}

void HtmlLayoutWorker::returnFreeMemory() {
    malloc_trim(0);
}

} // namespace pf
