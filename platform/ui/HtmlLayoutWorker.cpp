/*
 * Each ticket guards its flag with one mutex, so postToMain checks and posts under the same lock
 * that cancel takes, and once cancel returns nothing more is queued. The shared worker comes from
 * SharedWorker with the large stack.
 */
#include "platform/ui/HtmlLayoutWorker.h"

#include "platform/ui/SharedWorker.h"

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

HtmlLayoutWorker& HtmlLayoutWorker::shared() {
    return SharedWorker<HtmlLayoutWorker>::get(kStackBytes);
}

void HtmlLayoutWorker::resetSharedForTesting(size_t stackBytes) {
    SharedWorker<HtmlLayoutWorker>::replace(stackBytes);
}

void HtmlLayoutWorker::returnFreeMemory() {
    // Asks the allocator to hand free heap memory back to the system, keeping no extra padding.
    malloc_trim(0);
}

} // namespace pf
