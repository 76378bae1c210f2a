/*
 * Keeps one shared drawing worker through SharedWorker, created with the large stack, and
 * replaceable for tests.
 */
#include "platform/ui/HtmlDrawWorker.h"

#include "platform/ui/SharedWorker.h"

namespace pf {

HtmlDrawWorker& HtmlDrawWorker::shared() {
    return SharedWorker<HtmlDrawWorker>::get(kStackBytes);
}

void HtmlDrawWorker::resetSharedForTesting(size_t stackBytes) {
    SharedWorker<HtmlDrawWorker>::replace(stackBytes);
}

} // namespace pf
