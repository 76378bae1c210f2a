#include "platform/ui/HtmlLayoutWorker.h"

#include "platform/foundation/RunLoop.h"

#include <malloc.h>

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
    // Never destroyed: views freed late in the process's exit still hand it their pages.
    static HtmlLayoutWorker* worker = new HtmlLayoutWorker;
    return *worker;
}

void HtmlLayoutWorker::returnFreeMemory() {
    malloc_trim(0);
}

} // namespace pf
