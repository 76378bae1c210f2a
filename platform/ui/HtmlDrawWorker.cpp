#include "platform/ui/HtmlDrawWorker.h"

namespace pf {

HtmlDrawWorker& HtmlDrawWorker::shared() {
    // Never destroyed: views freed late in the process's exit still hand it their work.
    static HtmlDrawWorker* worker = new HtmlDrawWorker;
    return *worker;
}

} // namespace pf
