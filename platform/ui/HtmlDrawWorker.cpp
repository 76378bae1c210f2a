#include "platform/ui/HtmlDrawWorker.h"

#include <memory>
#include <mutex>

namespace pf {

namespace {

// Never destroyed: views freed late in the process's exit still hand it their work.
std::mutex& drawWorkerMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::unique_ptr<HtmlDrawWorker>& drawWorkerSlot() {
    static auto* slot = new std::unique_ptr<HtmlDrawWorker>;
    return *slot;
}

} // namespace

HtmlDrawWorker& HtmlDrawWorker::shared() {
    std::lock_guard lock(drawWorkerMutex());
    auto& slot = drawWorkerSlot();
    if (!slot) {
        slot.reset(new HtmlDrawWorker(kStackBytes));
    }
    return *slot;
}

void HtmlDrawWorker::resetSharedForTesting(size_t stackBytes) {
    std::unique_ptr<HtmlDrawWorker> old;
    {
        std::lock_guard lock(drawWorkerMutex());
        old = std::move(drawWorkerSlot());
        drawWorkerSlot().reset(new HtmlDrawWorker(stackBytes));
    }
}

} // namespace pf
